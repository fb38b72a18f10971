// VaneCtiConnection: the CTI text protocol over the framing: requests, reply matching, events.
#pragma once

#include "telephony/cti/ETagMessage.h"
#include "telephony/cti/VaneCtiNotify.h"
#include "telephony/net/VaneFraming.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class ECtiAbsentState;
class EMessageUserUser;
class ERemoteContactData;

// Requests run on the owner's thread and block it (without an event loop) until
// the reply or the time-out; replies are matched on the receiving thread by ID;
// events are parsed on the window thread and passed to the handler slots.
// Results: 0 success, -1 no reply or no connection, else the server's REPLY.
class VaneCtiConnection : public VaneFraming,
                          public VaneCtiCallNotify,
                          public VaneCtiLineNotify,
                          public VaneCtiUserNotify {
public:
    static constexpr std::uint32_t kRequestTimeoutMs = 30000;
    static constexpr std::size_t kChallengeLength = 16;

    VaneCtiConnection();
    ~VaneCtiConnection() override;

    // ---- framing hooks ----
    void OnConnected() override;
    void OnTextLine(const char *text, std::uint32_t length) override;
    std::int32_t FilterTextLine(const char *text, std::uint32_t length) override;
    void OnWindowTextLine(const char *text, std::uint32_t length) override;

    // ---- event handlers, in slot order ----
    virtual void OnCallConferenced(const ECtiCallInfo &) {}
    // Closes the removed line (a request from the window thread).
    virtual void OnLineRemove(std::int32_t lineId);
    virtual void OnLineCreate(std::int32_t) {}
    virtual void OnLineDevSpecific(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual void OnLineRequestComplete(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                       std::int32_t, std::int32_t, std::int32_t) {}
    virtual void OnLineNewCall(std::int32_t, std::int32_t) {}
    virtual void OnLineCallDestroy(std::int32_t, std::int32_t) {}
    // (line id, call id, origin, reason, pan, msn, connected id, redirecting id,
    //  redirection id, charging, call state, call state detail, pan name, msn name,
    //  connected id name, redirecting id name, redirection id name, msn link,
    //  pan link, connected id link, connected id contact)
    virtual void OnLineCallInfo(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                const char *, const char *, const char *, const char *,
                                const char *, const char *, std::int32_t, std::int32_t,
                                const char *, const char *, const char *, const char *,
                                const char *, const char *, const char *, const char *,
                                const ERemoteContactData &) {}
    virtual void OnLineDevState(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
    virtual void OnLineCallState(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t) {}
    virtual void OnNewUserMessageEvent() {}
    virtual void OnNewAbsentState(std::int32_t, ECtiAbsentState *) {}
    // (line id, online state, user name, user display)
    virtual void OnNewOnlineState(std::int32_t, std::int32_t, const char *, const char *) {}

    // ---- requests ----
    // Sends the line and waits for the reply with this ID: 0 with the reply line in
    // the reader, -1 on time-out or when the connection was lost meanwhile, or the
    // send's nonzero result.
    std::int32_t SendAndWait(const std::string &line, ETagMessage &reply, std::uint32_t id);

    std::int32_t GetServerVersion(std::int32_t version, std::int32_t *serverVersion = nullptr,
                                  std::uint8_t *challenge = nullptr);
    std::int32_t SetClientAuth(std::int32_t clientApp, const std::uint8_t *challenge = nullptr);
    // Null texts are sent empty; a null computer name, user name, domain or SID is
    // determined from this process and computer.
    std::int32_t Login(const char *user, const char *password, std::int32_t version,
                       std::int32_t ctiApp, const char *clientVersion, const char *computerName,
                       const char *userName, const char *userDomain, const char *userSid,
                       const char *customComputerName, std::int32_t userLoginOption,
                       std::int32_t computerLoginOption);
    std::int32_t LineOpen(std::int32_t lineId);
    std::int32_t LineClose(std::int32_t lineId);
    // The number of lines; 0 without reply.
    std::int32_t NumLines();
    std::int32_t LineDetails(std::int32_t index, std::int32_t *lineId, std::string *name,
                             std::string *displayName, std::string *pickupNumber,
                             std::int32_t *access);
    std::int32_t LineDetails2(std::int32_t lineId, std::string *name, std::string *displayName,
                              std::string *pickupNumber, std::int32_t *access);
    std::int32_t LineDropCall(std::int32_t lineId, std::int32_t callId);
    std::int32_t LineAnswerCall(std::int32_t lineId, std::int32_t callId);
    std::int32_t LineConference(std::int32_t lineId, const char *number, std::int32_t numberFormat);
    std::int32_t LineRedirectCall(std::int32_t lineId, std::int32_t callId, const char *number,
                                  std::int32_t numberFormat);
    std::int32_t LineMergeCalls(std::int32_t lineId, std::int32_t callId1, std::int32_t callId2);
    std::int32_t LineSwapHold(std::int32_t lineId, std::int32_t callId1);
    std::int32_t LineGetActiveCall(std::int32_t lineId);
    std::int32_t LineMakeCall(std::int32_t lineId, const char *number, std::int32_t numberFormat);
    // Sent without waiting: 0 when handed to the connection, -1 otherwise.
    std::int32_t LineNewCalls(std::int32_t lineId);
    std::int32_t GetNumUserMessages(std::int32_t *count);
    std::int32_t DeleteUserMessage(std::int32_t messageId);
    std::int32_t GetNextUserMessage(EMessageUserUser *message);
    std::int32_t SendUserMessage(const EMessageUserUser *message);

    // The 16-byte key that enciphers the server's challenge.
    void SetClientKey(const std::uint8_t key[16]);
    const std::uint8_t *ServerChallenge() const { return m_serverChallenge; }
    std::uint32_t NextRequestId() const { return m_dwRequestCounter.load(); }

    std::uint32_t m_dwCtiTimeout = kRequestTimeoutMs;

protected:
    // Requests from now on wait only until 'end' (no request is sent once it
    // has passed); DeadlineHit tells whether one was cut short by it.
    void SetDeadline(std::chrono::steady_clock::time_point end);
    void ClearDeadline()
    {
        m_deadline.reset();
        m_bDeadlineHit = false;
    }
    bool DeadlineHit() const { return m_bDeadlineHit; }
    // What is left of the deadline in milliseconds, or 'limit' without one.
    std::uint32_t LeftOfDeadline(std::uint32_t limit) const;

private:
    // A request with REQUEST first; Transact adds ID last, sends and waits.
    static ETagMessage Begin(const char *name);
    std::int32_t Transact(ETagMessage &request, ETagMessage &reply);
    // The REPLY of a plain request, -1 without reply.
    std::int32_t Simple(ETagMessage &request);

    ETagMessage m_eventReader;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    bool m_bDeadlineHit = false;
    std::atomic<std::uint32_t> m_dwRequestCounter{0};
    std::uint8_t m_serverChallenge[kChallengeLength] = {};
    std::uint8_t m_clientKey[16] = {};
};
