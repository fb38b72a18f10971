// VaneCtiConnection: reply matching on the receiving thread and the event table on the window thread.
#include "telephony/cti/VaneCtiConnection.h"

#include "telephony/cti/ECtiAbsentState.h"
#include "telephony/cti/ECtiCallInfo.h"
#include "telephony/cti/ECtiLineProps.h"
#include "telephony/cti/ECtiUserProps.h"
#include "telephony/net/VaneAsyncRequest.h"
#include "telephony/net/VaneCallParams.h"

#include <strings.h>

#include <thread>

namespace {

// True only when an element was extracted and its name is CTICMD in any letter case; when nothing
// could be extracted, the line counts as not a command.
bool IsCtiCommand(const std::optional<std::string> &element)
{
    return element && strcasecmp(element->c_str(), "CTICMD") == 0;
}

using Handler = void (*)(VaneCtiConnection &, ETagMessage &);

// Reads a call record from the event fields into a local and passes it to the given slot. The cast
// picks the VaneCtiCallNotify base, so the call through the member pointer stays virtual and
// reaches any override.
void CallEvent(ETagMessage &e, VaneCtiConnection &c,
               void (VaneCtiCallNotify::*slot)(const ECtiCallInfo &))
{
    ECtiCallInfo info;
    info.ReadCallInfo(e);
    (static_cast<VaneCtiCallNotify &>(c).*slot)(info);
}

// Works the same way as CallEvent, but reads line properties and calls a VaneCtiLineNotify slot.
void LineEvent(ETagMessage &e, VaneCtiConnection &c,
               void (VaneCtiLineNotify::*slot)(const ECtiLineProps &))
{
    ECtiLineProps props;
    props.Read(e);
    (static_cast<VaneCtiLineNotify &>(c).*slot)(props);
}

std::int32_t N(ETagMessage &e, const char *tag)
{
    return e.GetNumberField(tag, 0);
}

// Copies every text field into a local string before the call, so each c_str pointer stays valid
// while the handler runs. The arguments follow the handler's parameter order, not the read order;
// for example, the MSN link comes before the PAN link.
void LineCallInfo(VaneCtiConnection &c, ETagMessage &e)
{
    const std::int32_t lineId = N(e, "LINEID"), callId = N(e, "CALLID");
    const std::int32_t origin = N(e, "ORIGIN"), reason = N(e, "REASON");
    const std::int32_t state = N(e, "CALLSTATE"), detail = N(e, "CALLSTATEDETAIL");
    const std::string pan = e.GetTextField("PAN", 198), panName = e.GetTextField("PANNAME", 198);
    const std::string msn = e.GetTextField("MSN", 198), msnName = e.GetTextField("MSNNAME", 198);
    const std::string connected = e.GetTextField("CONNECTEDID", 198);
    const std::string connectedName = e.GetTextField("CONNECTEDIDNAME", 198);
    const std::string redirecting = e.GetTextField("REDIRECTINGID", 198);
    const std::string redirectingName = e.GetTextField("REDIRECTINGIDNAME", 198);
    const std::string redirection = e.GetTextField("REDIRECTIONID", 198);
    const std::string redirectionName = e.GetTextField("REDIRECTIONIDNAME", 198);
    const std::string charging = e.GetTextField("CHARGING", 198);
    const std::string panLink = e.GetTextField("PANLINK", 998);
    const std::string msnLink = e.GetTextField("MSNLINK", 998);
    const std::string connectedLink = e.GetTextField("CONNECTEDIDLINK", 998);
    ERemoteContactData contact;
    // The contact record is read from the CONNECTEDIDCONTACT field that FindField looks up, not
    // from the flat text fields.
    contact.ReadRemoteContact(e.FindField("CONNECTEDIDCONTACT", true));
    c.OnLineCallInfo(lineId, callId, origin, reason, pan.c_str(), msn.c_str(), connected.c_str(),
                     redirecting.c_str(), redirection.c_str(), charging.c_str(), state, detail,
                     panName.c_str(), msnName.c_str(), connectedName.c_str(),
                     redirectingName.c_str(), redirectionName.c_str(), msnLink.c_str(),
                     panLink.c_str(), connectedLink.c_str(), contact);
}

// The state object is built on the heap and given to the handler as a raw pointer. Release follows
// as soon as the handler returns, so the handler can count on the pointer only during the call.
void AbsentState(VaneCtiConnection &c, ETagMessage &e)
{
    const std::int32_t lineId = N(e, "LINEID");
    auto *state = new ECtiAbsentState;
    state->Read(e);
    c.OnNewAbsentState(lineId, state);
    Release(state);
}

// The user name and display text are copied into strings first, so the pointers passed to the
// handler stay valid during the call.
void OnlineState(VaneCtiConnection &c, ETagMessage &e)
{
    const std::int32_t lineId = N(e, "LINEID");
    const std::string user = e.GetTextField("USERNAME", 198);
    const std::string display = e.GetTextField("USERDISPLAY", 198);
    c.OnNewOnlineState(lineId, N(e, "ONLINESTATE"), user.c_str(), display.c_str());
}

// Captureless lambdas convert to the plain Handler function pointer, which lets the table be a
// constant array.
struct EventRow {
    const char *name;
    Handler handler;
};

// In the order the names are compared; the first match is handled.
const EventRow kEvents[] = {
    {"LINECREATE", [](VaneCtiConnection &c, ETagMessage &e) { c.OnLineCreate(N(e, "LINEID")); }},
    {"LNLINECREATE", [](VaneCtiConnection &c, ETagMessage &e) { LineEvent(e, c, &VaneCtiLineNotify::LineCreated); }},
    {"LNLINEREMOVE", [](VaneCtiConnection &c, ETagMessage &e) { LineEvent(e, c, &VaneCtiLineNotify::LineRemoved); }},
    {"LNLINEPROPSCHANGED", [](VaneCtiConnection &c, ETagMessage &e) { LineEvent(e, c, &VaneCtiLineNotify::LinePropsChanged); }},
    {"LNLINESTATECHANGED", [](VaneCtiConnection &c, ETagMessage &e) { LineEvent(e, c, &VaneCtiLineNotify::LineStateChanged); }},
    {"UNUSERPROPSCHANGED",
     [](VaneCtiConnection &c, ETagMessage &e) {
         // User properties go to the single VaneCtiUserNotify slot.
         ECtiUserProps props;
         props.Read(e);
         c.UserPropsChanged(props);
     }},
    {"LINEREQUESTCOMPLETE",
     [](VaneCtiConnection &c, ETagMessage &e) {
         c.OnLineRequestComplete(N(e, "LINEID"), N(e, "CALLID"), N(e, "REQUESTIDCLIENT"),
                                 N(e, "RESULT"), N(e, "CALLIDCLIENT"), N(e, "CALLID2"),
                                 N(e, "CALLIDCLIENT2"));
     }},
    {"LINEREMOVE", [](VaneCtiConnection &c, ETagMessage &e) { c.OnLineRemove(N(e, "LINEID")); }},
    {"LINEDEVSPECIFIC",
     [](VaneCtiConnection &c, ETagMessage &e) {
         c.OnLineDevSpecific(N(e, "LINEID"), N(e, "COMMAND"), N(e, "PARAM2"), N(e, "PARAM3"));
     }},
    {"LINENEWCALL", [](VaneCtiConnection &c, ETagMessage &e) { c.OnLineNewCall(N(e, "LINEID"), N(e, "CALLID")); }},
    {"LINECALLDESTROY", [](VaneCtiConnection &c, ETagMessage &e) { c.OnLineCallDestroy(N(e, "LINEID"), N(e, "CALLID")); }},
    {"LINECALLSTATE",
     [](VaneCtiConnection &c, ETagMessage &e) {
         c.OnLineCallState(N(e, "LINEID"), N(e, "CALLID"), N(e, "CALLSTATE"),
                           N(e, "CALLSTATEDETAIL"), N(e, "CALLFEATURES"));
     }},
    {"LINECALLINFO", LineCallInfo},
    {"LINEDEVSTATE",
     [](VaneCtiConnection &c, ETagMessage &e) {
         c.OnLineDevState(N(e, "LINEID"), N(e, "DEVSTATE"), N(e, "DEVSTATEDETAIL1"),
                          N(e, "DEVSTATEDETAIL2"));
     }},
    {"NEWUSERMESSAGE", [](VaneCtiConnection &c, ETagMessage &) { c.OnNewUserMessageEvent(); }},
    {"NEWABSENTSTATE", AbsentState},
    {"NEWONLINESTATE", OnlineState},
    {"CNCALLOFFERING", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::CallOffering); }},
    {"CNCALLDIALING", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::CallDialing); }},
    {"CNCALLRINGBACK", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::CallRingback); }},
    {"CNCALLCONNECTED", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::CallConnected); }},
    {"CNCALLCONFERENCED",
     [](VaneCtiConnection &c, ETagMessage &e) {
         // A conference event goes to the connection's own OnCallConferenced, because
         // VaneCtiCallNotify has no conference slot.
         ECtiCallInfo info;
         info.ReadCallInfo(e);
         c.OnCallConferenced(info);
     }},
    {"CNCALLHOLD", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::CallHold); }},
    {"CNREMOTEPARTYCHANGED", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::RemotePartyChanged); }},
    {"CNCALLBUSY", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::CallBusy); }},
    {"CNCALLDISCONNECT", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::CallDisconnect); }},
    {"CNCALLDESTROYED", [](VaneCtiConnection &c, ETagMessage &e) { CallEvent(e, c, &VaneCtiCallNotify::CallDestroyed); }},
};

} // namespace

// LineClose sends a request and blocks this thread until the reply arrives or the time-out passes;
// its result is dropped. That reply can only be matched by FilterTextLine.
void VaneCtiConnection::OnLineRemove(std::int32_t lineId)
{
    LineClose(lineId);
}

// Returns 1 when the line is used up and 0 when it should be handled as an event. For example, a
// CTICMD line with a RESPONSE and ID 7 that a request is waiting on is copied to that request,
// which is then completed, and the result is 1. With an unknown ID, or with no RESPONSE, the
// result is 0.
std::int32_t VaneCtiConnection::FilterTextLine(const char *text, std::uint32_t length)
{
    ETagMessage line;
    line.AppendText(std::string_view(text, length));
    ETagMessage inner;
    // A line that is not a CTICMD element is reported as handled, so it never reaches the event
    // table.
    if (!IsCtiCommand(line.ExtractElement(inner)))
        return 1;
    if (inner.GetTextField("RESPONSE", 198).empty())
        return 0;
    const auto id = static_cast<std::uint32_t>(inner.GetNumberField("ID", 0));
    VaneAsyncRequest *request = FindRequest(id);
    if (!request)
        return 0;
    // The whole raw line is copied into the reply before Complete wakes the waiter, so the reply
    // is in place once the waiter runs.
    request->m_pReply->SetBytes(0, text, static_cast<std::int32_t>(length));
    request->Complete();
    Release(request);
    // Yielding gives the woken requester a chance to run before the next line is read.
    std::this_thread::yield();
    return 1;
}

// Only lines the filter does not use up (result 0) go on to event handling.
void VaneCtiConnection::OnTextLine(const char *text, std::uint32_t length)
{
    if (FilterTextLine(text, length) == 0)
        OnWindowTextLine(text, length);
}

void VaneCtiConnection::OnWindowTextLine(const char *text, std::uint32_t length)
{
    // The shared reader is cleared first so text from the previous line is not parsed again.
    // Because it is a member, two lines must not go through here at the same time.
    m_eventReader.Clear();
    m_eventReader.AppendText(std::string_view(text, length));
    ETagMessage event;
    if (!IsCtiCommand(m_eventReader.ExtractElement(event)))
        return;
    // The table is searched from the top, comparing names without regard to case, and only the
    // first match runs. An event with a missing or unknown name is ignored.
    const std::string name = event.GetTextField("EVENT", 198);
    for (const EventRow &row : kEvents) {
        if (strcasecmp(name.c_str(), row.name) == 0) {
            row.handler(*this, event);
            return;
        }
    }
}
