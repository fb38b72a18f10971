// libFuzzer target: one received CTI line through the reader, the event fields and the records.
#include "telephony/cti/ECtiCallInfo.h"
#include "telephony/cti/ECtiLineProps.h"
#include "telephony/cti/ECtiUserProps.h"
#include "telephony/cti/ETagMessage.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The whole input is taken as one received line. An input that yields no complete element returns
// at once; otherwise every reader runs on the extracted element.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char *>(data), size);
    ETagMessage message;
    message.AppendText(line);
    ETagMessage inner;
    if (!message.ExtractElement(inner))
        return 0;
    // Results are stored into a volatile so the optimizer cannot drop the reads.
    volatile std::int32_t sink = 0;
    sink = inner.GetNumberField("ID", 0);
    sink = inner.GetNumberField("REPLY", 0);
    sink = static_cast<std::int32_t>(inner.GetDateField("DATESENT"));
    inner.GetTextField("RESPONSE", 198);
    inner.GetTextField("EVENT", 198);
    std::uint8_t challenge[16];
    // The buffer capacity is passed in length.
    std::size_t length = sizeof challenge;
    sink = inner.GetBytesField("SERVERAUTH", challenge, length);
    ECtiCallInfo call;
    call.ReadCallInfo(inner);
    sink = call.remoteContact.HasName();
    ERemoteContactData contact;
    contact.ReadRemoteContact(inner.FindField("CONNECTEDIDCONTACT", true));
    ECtiLineProps lineProps;
    lineProps.Read(inner);
    ECtiUserProps userProps;
    userProps.Read(inner);
    // Whatever was read must survive a write and read back.
    ETagMessage out;
    // Writes three read values back through the writer, then parses the written text again.
    out.AddTextField("T", call.remoteContact[ERemoteContactData::DisplayName]);
    out.AddNumberField("N", call.callId);
    out.AddDateField("D", inner.GetDateField("DATEFROM"));
    out.Finish("CTICMD");
    ETagMessage back;
    back.AppendText(out.MessageText());
    // A mismatch traps, so libFuzzer reports the input as a crash.
    if (back.FindField("T", true) != call.remoteContact[ERemoteContactData::DisplayName])
        __builtin_trap();
    // -7 as the default makes a missing N field show up as a mismatch whenever callId is not -7.
    if (back.GetNumberField("N", -7) != call.callId)
        __builtin_trap();
    (void)sink;
    return 0;
}
