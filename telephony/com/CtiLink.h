// What the COM objects ask of the CTI application: logon, line enumeration and requests.
#pragma once

#include <cstdint>
#include <string>

// Texts are single-byte in the ANSI code page; results follow the CTI layer:
// 0 or more for success, -1 without reply, otherwise the server's code.
class CtiLink {
public:
    virtual ~CtiLink() = default;

    virtual void SetServer(const std::string &host, int port) = 0;
    virtual void SetLogin(const std::string &user, const std::string &password) = 0;
    // 0, -1 (no server or handshake failed), -2 (logon refused), -3 (no line).
    // Its limit on its whole time goes on after a success until EndConnect,
    // over the requests that complete the connection.
    virtual int Connect(int clientApplication) = 0;
    // True when that time ran out: the connection is closed, as after a failed Connect.
    virtual bool EndConnect() { return false; }
    virtual std::string Server() const = 0;
    virtual int Port() const = 0;
    virtual int LastLoginResult() const = 0;
    // After Connect gave -2 without asking the server: why (UTF-8); else empty.
    virtual std::string LogonProblem() const { return {}; }
    // Why the link could never deliver events; empty when it can.
    virtual std::string StartError() const { return {}; }

    virtual int FirstLineId() = 0;
    virtual int NextLineId() = 0;
    virtual int LineDetails2(int lineId, std::string &name, std::string &displayName, std::string &pickupNumber,
                             std::uint32_t &access) = 0;

    virtual int LineOpen(int lineId) = 0;
    virtual int LineClose(int lineId) = 0;
    virtual int LineNewCalls(int lineId) = 0;
    virtual int LineMakeCall(int lineId, const std::string &number, int numberFormat) = 0;
    virtual int LineSwapHold(int lineId, int callId1) = 0;
    virtual int LineMergeCalls(int lineId, int callId1, int callId2) = 0;
    virtual int LineGetActiveCall(int lineId) = 0;
    virtual int LineAnswerCall(int lineId, int callId) = 0;
    virtual int LineDropCall(int lineId, int callId) = 0;
    virtual int LineRedirectCall(int lineId, int callId, const std::string &number, int numberFormat) = 0;
    virtual int LineConference(int lineId, const std::string &number, int numberFormat) = 0;

    virtual int GetNumUserMessages(int &count) = 0;
    // Fills id and text of the next message; the request's result.
    virtual int GetNextUserMessage(int &messageId, std::string &text) = 0;
    virtual int DeleteUserMessage(int messageId) = 0;
    // The text (cut to 512 bytes) to the phone given.
    virtual int SendUserMessage(const std::string &text, const std::string &phoneTo) = 0;

    // No further events or reconnects: the application is going.
    virtual void Stop() = 0;
    // Closes every server connection and waits until they are gone.
    virtual void DisconnectAll() = 0;
};
