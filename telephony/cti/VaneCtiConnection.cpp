// VaneCtiConnection: the requests; each is REQUEST, its own fields, then ID, sent and waited for.
#include "telephony/cti/VaneCtiConnection.h"

#include "telephony/cti/EMessageUserUser.h"
#include "telephony/cti/EServerSettings.h"
#include "telephony/net/VaneAsyncRequest.h"
#include "telephony/net/VaneCallParams.h"
#include "telephony/util/EDesCipher.h"
#include "telephony/util/ESysUtil.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// A pending request that owns its reply block, so a reply that arrives as the
// waiter gives up never writes into a block that is gone.
class CtiRequest : public VaneAsyncRequest {
public:
    // The base is given m_block's address, and SendAndWait reads the reply back through m_pReply,
    // so the reply block lives exactly as long as this request.
    explicit CtiRequest(std::uint32_t id) : VaneAsyncRequest(id, &m_block) {}

private:
    VaneCallParams m_block;
};

std::string Text(const char *text, std::size_t max)
{
    // Copies at most max bytes and stops at the first NUL, so a buffer without a terminator is not
    // read past max. Null gives an empty string, and npos copies the whole C string.
    return text ? std::string(text, strnlen(text, max)) : std::string();
}

// The line fields that LINEDETAILS and LINEDETAILS2 share; the reply's REPLY.
std::int32_t ReadLineDetails(ETagMessage &reply, std::string *name, std::string *displayName,
                             std::string *pickupNumber, std::int32_t *access)
{
    // Each out-pointer is optional and filled only when given. Absent fields read as 0 or empty,
    // and the texts are cut to 199 characters.
    if (access)
        *access = reply.GetNumberField("ACCESS", 0);
    if (name)
        *name = reply.GetTextField("LINENAME", 199);
    if (displayName)
        *displayName = reply.GetTextField("DISPLAYNAME", 199);
    if (pickupNumber)
        *pickupNumber = reply.GetTextField("PICKUPNUMBER", 199);
    // Missing REPLY reads as 0, so a reply without it counts as success.
    return reply.GetNumberField("REPLY", 0);
}

} // namespace

VaneCtiConnection::VaneCtiConnection()
{
    // Lines go out as text. The built-in client key stays in use until SetClientKey replaces it,
    // as VaneCTIApp does at each Connect.
    SetMode(ModeText);
    std::uint8_t key[16] = {};
    std::memcpy(key, EServerSettings::kDefaultClientKey, 16);
    SetClientKey(key);
}

VaneCtiConnection::~VaneCtiConnection()
{
    // Wipes the key so it does not stay in the object's memory after destruction.
    std::memset(m_clientKey, 0, sizeof m_clientKey);
}

void VaneCtiConnection::SetClientKey(const std::uint8_t key[16])
{
    // Copies exactly 16 bytes, so key must point to at least that many.
    std::memcpy(m_clientKey, key, sizeof m_clientKey);
}

void VaneCtiConnection::OnConnected()
{
    // No "connected" notice for the window.
}

void VaneCtiConnection::SetDeadline(std::chrono::steady_clock::time_point end)
{
    // A new deadline clears the hit flag left by an earlier one.
    m_deadline = end;
    m_bDeadlineHit = false;
}

std::uint32_t VaneCtiConnection::LeftOfDeadline(std::uint32_t limit) const
{
    // With no deadline set, the full limit is returned unchanged.
    if (!m_deadline)
        return limit;
    // Rounds up, so a deadline 0.3 ms away gives 1, and 0 means the time is gone. With 4999.2 ms
    // left and a limit of 30000 the result is 5000; past the deadline the clamp gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline -
                                                                   std::chrono::steady_clock::now());
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(left.count(), 0, limit));
}

std::int32_t VaneCtiConnection::SendAndWait(const std::string &line, ETagMessage &reply,
                                            std::uint32_t id)
{
    // Each wait is the CTI timeout, shortened to whatever the deadline leaves.
    const std::uint32_t waitMs = LeftOfDeadline(m_dwCtiTimeout);
    // Nothing is sent once the deadline is gone, and the flag lets DeadlineHit report that.
    if (waitMs == 0 && m_deadline) {
        m_bDeadlineHit = true;
        return -1;
    }
    auto *request = new (std::nothrow) CtiRequest(id);
    if (!request)
        return -1;
    AddRef(request); // ours, beside the pending list's
    // The request is registered before the line is sent so that a reply arriving at once still
    // finds it.
    AddRequest(request);
    std::int32_t result = SendLine(line.c_str(), 0);
    if (result == 0) {
        // A lost connection wakes the request without a reply: that is a failure,
        // not an empty reply whose REPLY would read as 0.
        if (!request->Wait(waitMs) || request->IsAborted()) {
            // Only a wait cut short by the deadline sets the flag. With a 30000 ms timeout and
            // 5000 ms left, a silent server sets it; a full 30000 ms timeout or an aborted request
            // does not.
            m_bDeadlineHit = m_bDeadlineHit || (waitMs < m_dwCtiTimeout && !request->IsAborted());
            result = -1;
        } else {
            reply.Clear();
            // The reply text is slot 0 of the block. If that slot is empty, the reply stays empty
            // and every field reads as absent.
            const VaneCallParams *block = request->m_pReply;
            if (block->GetLength(0) > 0)
                reply.AppendText(std::string_view(block->GetBytes(0),
                                                  static_cast<std::size_t>(block->GetLength(0))));
        }
    }
    // Taken off the pending list before our reference goes, so a late reply no longer finds it;
    // Release then drops the hold taken above.
    RemoveRequest(request);
    Release(request);
    return result;
}

ETagMessage VaneCtiConnection::Begin(const char *name)
{
    ETagMessage request;
    // REQUEST comes first in every line. Callers then add their own fields, and Transact adds ID
    // last.
    request.AddTextField("REQUEST", name);
    return request;
}

std::int32_t VaneCtiConnection::Transact(ETagMessage &request, ETagMessage &reply)
{
    // The same ID is passed to SendAndWait to match the reply. FormatNumber prints all 32 bits, so
    // counter values above INT_MAX survive the cast.
    const std::uint32_t id = m_dwRequestCounter++;
    request.AddNumberField("ID", static_cast<std::int32_t>(id));
    return SendAndWait(request.Finish("CTICMD"), reply, id);
}

std::int32_t VaneCtiConnection::Simple(ETagMessage &request)
{
    ETagMessage reply;
    // Gives -1 when sending or waiting fails; otherwise the result is the server's REPLY.
    if (Transact(request, reply) != 0)
        return -1;
    return reply.GetNumberField("REPLY", 0);
}

std::int32_t VaneCtiConnection::GetServerVersion(std::int32_t version, std::int32_t *serverVersion,
                                                 std::uint8_t *challenge)
{
    ETagMessage request = Begin("GETSERVERVERSION");
    request.AddNumberField("VERSION", version);
    ETagMessage reply;
    if (Transact(request, reply) != 0)
        return -1;
    if (serverVersion)
        *serverVersion = reply.GetNumberField("VERSION", 0);
    // A short challenge must not leave bytes of an earlier one behind.
    std::memset(m_serverChallenge, 0, sizeof m_serverChallenge);
    // The member's size is the capacity, so a longer challenge keeps only its first bytes.
    std::size_t length = sizeof m_serverChallenge;
    reply.GetBytesField("SERVERAUTH", m_serverChallenge, length);
    // challenge must have room for sizeof m_serverChallenge bytes.
    if (challenge)
        std::memcpy(challenge, m_serverChallenge, sizeof m_serverChallenge);
    // A nonzero REPLY maps to -33, kept apart from the -1 of a transport failure.
    return reply.GetNumberField("REPLY", 0) == 0 ? 0 : -33;
}

std::int32_t VaneCtiConnection::SetClientAuth(std::int32_t clientApp, const std::uint8_t *challenge)
{
    EDesCipher cipher(2);
    // The client key becomes the cipher key. The challenge stored by GetServerVersion is used
    // unless the caller passes one, so GetServerVersion must run first, as ConnectWithinDeadline
    // does.
    std::memcpy(cipher.KeyBuffer(), m_clientKey, 16);
    std::size_t length = kChallengeLength;
    const std::uint8_t *answer = cipher.Encrypt(challenge ? challenge : m_serverChallenge, length);
    ETagMessage request = Begin("SETCLIENTAUTH");
    request.AddNumberField("CLIENTAPP", clientApp);
    // The encrypted answer goes out as upper-case hex pairs.
    request.AddBytesField("CLIENTAUTH", answer, length);
    ETagMessage reply;
    if (Transact(request, reply) != 0)
        return -1;
    return reply.GetNumberField("REPLY", 0) == 0 ? 0 : -33;
}

std::int32_t VaneCtiConnection::Login(const char *user, const char *password, std::int32_t version,
                                      std::int32_t ctiApp, const char *clientVersion,
                                      const char *computerName, const char *userName,
                                      const char *userDomain, const char *userSid,
                                      const char *customComputerName,
                                      std::int32_t userLoginOption,
                                      std::int32_t computerLoginOption)
{
    std::string computer = Text(computerName, 199);
    // With no name given, the client computer name is queried; if that call returns nonzero, the
    // buffer is filled from GetComputerName instead.
    if (!computerName) {
        char buffer[200] = {};
        if (ESysUtil().GetClientComputerName(buffer, sizeof buffer) != 0)
            ESysCopyText(buffer, sizeof buffer, ESysUtil::GetComputerName());
        computer = buffer;
    }
    std::string name, domain, sid;
    // The account lookup runs only when at least one of name, domain and SID is missing. Values
    // the caller did give then replace what it found.
    if (!userName || !userDomain || !userSid) {
        char n[200] = {}, d[200] = {}, s[200] = {};
        std::uint32_t nl = 200, dl = 200, sl = 200;
        ESysAccount::GetUserNameDomainSid(n, &nl, d, &dl, s, &sl);
        name = n;
        domain = d;
        sid = s;
    }
    if (userName)
        name = Text(userName, 199);
    if (userDomain)
        domain = Text(userDomain, 199);
    if (userSid)
        sid = Text(userSid, 199);

    // Texts are cut before escaping, to 199 characters, or 99 for the client version, so an
    // escaped field can still be up to three times that length.
    ETagMessage request = Begin("LOGIN");
    request.AddTextField("USER", Text(user, 199));
    request.AddTextField("PASSWORD", Text(password, 199));
    request.AddNumberField("VERSION", version);
    request.AddNumberField("CTIAPP", ctiApp);
    request.AddTextField("CLIENTVERSION", Text(clientVersion, 99));
    request.AddTextField("CLIENTCOMPUTERNAME", computer);
    request.AddTextField("CLIENTCOMPUTERUSERNAME", name);
    request.AddTextField("CLIENTCOMPUTERUSERDOMAIN", domain);
    request.AddTextField("CLIENTCOMPUTERUSERSID", sid);
    request.AddTextField("CLIENTCUSTCOMPUTERNAME", Text(customComputerName, 199));
    request.AddNumberField("USERLOGINOPTION", userLoginOption);
    request.AddNumberField("COMPUTERLOGINOPTION", computerLoginOption);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineOpen(std::int32_t lineId)
{
    ETagMessage request = Begin("LINEOPEN");
    request.AddNumberField("LINEID", lineId);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineClose(std::int32_t lineId)
{
    ETagMessage request = Begin("LINECLOSE");
    request.AddNumberField("LINEID", lineId);
    return Simple(request);
}

std::int32_t VaneCtiConnection::NumLines()
{
    ETagMessage request = Begin("NUMLINES");
    ETagMessage reply;
    // A failed request reads as zero lines rather than -1, so OpenLines then opens none.
    if (Transact(request, reply) != 0)
        return 0;
    return reply.GetNumberField("NUMLINES", 0);
}

std::int32_t VaneCtiConnection::LineDetails(std::int32_t index, std::int32_t *lineId,
                                            std::string *name, std::string *displayName,
                                            std::string *pickupNumber, std::int32_t *access)
{
    ETagMessage request = Begin("LINEDETAILS");
    request.AddNumberField("INDEX", index);
    ETagMessage reply;
    if (Transact(request, reply) != 0)
        return -1;
    // LINEID is read only when asked for; the shared fields and the REPLY status come from
    // ReadLineDetails.
    if (lineId)
        *lineId = reply.GetNumberField("LINEID", 0);
    return ReadLineDetails(reply, name, displayName, pickupNumber, access);
}

std::int32_t VaneCtiConnection::LineDetails2(std::int32_t lineId, std::string *name,
                                             std::string *displayName, std::string *pickupNumber,
                                             std::int32_t *access)
{
    ETagMessage request = Begin("LINEDETAILS2");
    request.AddNumberField("LINEID", lineId);
    ETagMessage reply;
    if (Transact(request, reply) != 0)
        return -1;
    return ReadLineDetails(reply, name, displayName, pickupNumber, access);
}

std::int32_t VaneCtiConnection::LineDropCall(std::int32_t lineId, std::int32_t callId)
{
    ETagMessage request = Begin("LINEDROPCALL");
    request.AddNumberField("LINEID", lineId);
    request.AddNumberField("CALLID", callId);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineAnswerCall(std::int32_t lineId, std::int32_t callId)
{
    ETagMessage request = Begin("LINEANSWERCALL");
    request.AddNumberField("LINEID", lineId);
    request.AddNumberField("CALLID", callId);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineConference(std::int32_t lineId, const char *number,
                                               std::int32_t numberFormat)
{
    ETagMessage request = Begin("LINECONFERENCE");
    request.AddNumberField("LINEID", lineId);
    // Text with npos leaves the number uncut.
    request.AddTextField("NUMBER", Text(number, std::string::npos));
    request.AddNumberField("NUMBERFORMAT", numberFormat);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineRedirectCall(std::int32_t lineId, std::int32_t callId,
                                                 const char *number, std::int32_t numberFormat)
{
    ETagMessage request = Begin("LINEREDIRECTCALL");
    request.AddNumberField("LINEID", lineId);
    request.AddNumberField("CALLID", callId);
    request.AddTextField("NUMBER", Text(number, std::string::npos));
    request.AddNumberField("NUMBERFORMAT", numberFormat);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineMergeCalls(std::int32_t lineId, std::int32_t callId1,
                                               std::int32_t callId2)
{
    ETagMessage request = Begin("LINEMERGECALLS");
    request.AddNumberField("LINEID", lineId);
    request.AddNumberField("CALLID1", callId1);
    request.AddNumberField("CALLID2", callId2);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineSwapHold(std::int32_t lineId, std::int32_t callId1)
{
    ETagMessage request = Begin("LINESWAPHOLD");
    request.AddNumberField("LINEID", lineId);
    request.AddNumberField("CALLID1", callId1);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineGetActiveCall(std::int32_t lineId)
{
    ETagMessage request = Begin("LINEGETACTIVECALL");
    request.AddNumberField("LINEID", lineId);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineMakeCall(std::int32_t lineId, const char *number,
                                             std::int32_t numberFormat)
{
    ETagMessage request = Begin("LINEMAKECALL");
    request.AddNumberField("LINEID", lineId);
    request.AddTextField("NUMBER", Text(number, std::string::npos));
    request.AddNumberField("NUMBERFORMAT", numberFormat);
    return Simple(request);
}

std::int32_t VaneCtiConnection::LineNewCalls(std::int32_t lineId)
{
    ETagMessage request = Begin("LINENEWCALLS");
    request.AddNumberField("LINEID", lineId);
    // ID comes from the same counter as in Transact, so later IDs stay unique.
    request.AddNumberField("ID", static_cast<std::int32_t>(m_dwRequestCounter++));
    // Sent without registering a request or waiting, so the result only tells whether SendLine
    // succeeded.
    return SendLine(request.Finish("CTICMD").c_str(), 0) == 0 ? 0 : -1;
}

std::int32_t VaneCtiConnection::GetNumUserMessages(std::int32_t *count)
{
    ETagMessage request = Begin("GETNUMUSERMESSAGES");
    ETagMessage reply;
    if (Transact(request, reply) != 0)
        return -1;
    if (count)
        *count = reply.GetNumberField("NUMMESSAGES", 0);
    return reply.GetNumberField("REPLY", 0);
}

std::int32_t VaneCtiConnection::DeleteUserMessage(std::int32_t messageId)
{
    ETagMessage request = Begin("DELETEUSERMESSAGE");
    request.AddNumberField("MESSAGEID", messageId);
    return Simple(request);
}

std::int32_t VaneCtiConnection::GetNextUserMessage(EMessageUserUser *message)
{
    // A null message gives -1 without sending anything.
    if (!message)
        return -1;
    ETagMessage request = Begin("GETNEXTUSERMESSAGE");
    // messageId is both input and output: the current ID is sent, then replaced by the reply's, or
    // 0 when absent.
    request.AddNumberField("MESSAGEID", message->messageId);
    ETagMessage reply;
    if (Transact(request, reply) != 0)
        return -1;
    message->messageId = reply.GetNumberField("MESSAGEID", 0);
    // DATESENT reads as 0.0 when absent or invalid.
    message->dateSent = reply.GetDateField("DATESENT");
    message->userTo = reply.GetTextField("USERNAMETO", 99);
    message->userNameFrom = reply.GetTextField("USERNAMEFROM", 99);
    message->messageText = reply.GetTextField("USERMESSAGE", 511);
    message->phoneTo = reply.GetTextField("PHONETO", 99);
    message->nameFrom = reply.GetTextField("NAMEFROM", 99);
    message->phoneFrom = reply.GetTextField("PHONEFROM", 99);
    message->nameTo = reply.GetTextField("NAMETO", 99);
    return reply.GetNumberField("REPLY", 0);
}

std::int32_t VaneCtiConnection::SendUserMessage(const EMessageUserUser *message)
{
    if (!message)
        return -1;
    ETagMessage request = Begin("SENDUSERMESSAGE");
    // Texts are cut before sending: 511 characters for the message, 99 for the phone and user.
    request.AddTextField("USERMESSAGE", message->messageText.substr(0, 511));
    request.AddTextField("PHONETO", message->phoneTo.substr(0, 99));
    request.AddTextField("USERTO", message->userTo.substr(0, 99));
    request.AddNumberField("MSGTYPE", message->messageType);
    // Option fields are sent only when set. Unset means 0 for both notification options, a
    // negative value for delivery type, -1 for message class, and -1.0 for the two dates.
    if (message->notificationOption != 0)
        request.AddNumberField("OPTIONSNOTIFICATION", message->notificationOption);
    if (message->deliveryNotificationOption != 0)
        request.AddNumberField("OPTIONSDNOTIFICATION", message->deliveryNotificationOption);
    if (message->deliveryTypeOption >= 0)
        request.AddNumberField("OPTIONSDELIVERYTYPE", message->deliveryTypeOption);
    // The comparison with -1.0 is exact; any other value goes through FormatDate, which prints
    // zeros for a value out of range.
    if (message->validityPeriodOption != -1.0)
        request.AddDateField("OPTIONSVALIDPERIOD", message->validityPeriodOption);
    if (message->deliveryDateOption != -1.0)
        request.AddDateField("OPTIONSDELIVERYDATE", message->deliveryDateOption);
    if (message->messageClassOption != -1)
        request.AddNumberField("OPTIONSMESSAGECLASS", message->messageClassOption);
    // The result is the server's REPLY, or -1 when no reply came.
    return Simple(request);
}
