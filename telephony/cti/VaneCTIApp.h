// VaneCTIApp: the connection manager and the CTI connection joined: server choice, logon, lines.
#pragma once

#include "telephony/cti/VaneCtiConnection.h"
#include "telephony/net/Vane.h"

#include <algorithm>
#include <cstdint>
#include <string>

class EServerSettings;

// Connect results: 0 logged on with at least one line opened, -1 no server or the
// handshake failed, -2 the logon was refused, -3 logged on without a line. A
// failed Connect closes the connection it opened before it returns, so that
// none is left behind. Connect takes at most ConnectLimitMs in all (each of
// its requests may take 30 s, and a slow server answers each in time): past
// it, it ends with -1. Constructed on the thread that owns it: its events are
// parsed there.
class VaneCTIApp : public Vane, public VaneCtiConnection {
public:
    static constexpr std::int32_t kLoginVersion = 5;
    static constexpr int kConnectLimitMs = 60000;
    // Tests shorten the whole-time limit of Connect; kConnectLimitMs otherwise.
    static void SetConnectLimit(int ms);

    // settings: reloaded at every Connect; the library's one instance by default.
    explicit VaneCTIApp(EServerSettings *settings = nullptr);
    ~VaneCTIApp() override;

    // Vane: every connection of this manager talks to this CTI connection.
    VaneNotify *NewNotify() override;
    // Vane: a connection whose TCP handshake ends with what is left of Connect's time.
    VaneCon *CreateCon() override;

    void SetServer(const char *host, std::int32_t port);
    void SetLogin(const char *user, const char *password);
    // keepClock: the whole-time limit goes on after a successful Connect and
    // covers the caller's next requests too, until EndConnect.
    std::int32_t Connect(std::int32_t clientApp, bool keepClock = false);
    // Ends the limit kept running by Connect; true when it ran out meanwhile:
    // the connection is then closed and forgotten, as after a failed Connect.
    bool EndConnect();

    std::int32_t FirstLineId();
    std::int32_t NextLineId();

    // The Serial of the connection that the last successful Connect made, 0 after
    // a failed one or once forgotten. Only its loss counts as losing the server.
    std::uint64_t CurrentConnection() const { return m_currentConnection; }
    void ForgetCurrentConnection() { m_currentConnection = 0; }

    // False when the event window could not be made (no QCoreApplication):
    // then no event of this object would ever arrive.
    bool HasEventWindow() const { return m_bEventWindow; }
    std::int32_t LastLoginResult() const { return m_lLastLoginResult; }
    const std::string &Server() const { return m_server; }
    std::int32_t Port() const { return m_lPort; }
    std::uint32_t LineCount() const { return m_dwLineCount; }

    // Why the last Connect did not log on without sending anything: a logon
    // value the code page cannot carry (UTF-8 text); empty otherwise.
    const std::string &LogonProblem() const { return m_logonProblem; }

private:
    struct LogonIdentity {
        std::string user;
        std::string password;
        std::string computer;
        std::int32_t userOption = 0;
        std::int32_t computerOption = 0;
        ~LogonIdentity() { std::fill(password.begin(), password.end(), '\0'); }
    };
    std::int32_t ConnectWithinDeadline(std::int32_t clientApp);
    bool ChooseIdentity(LogonIdentity &id);
    bool OpenConnection();
    std::int32_t LogOn(LogonIdentity &id);
    std::int32_t OpenLines();
    void CloseConnection();

    EServerSettings &m_settings;
    std::uint32_t m_dwLineCount = 0;
    std::uint32_t m_dwEnumIndex = 0;
    std::string m_server;
    bool m_bServerSet = false;
    std::int32_t m_lPort = 0;
    std::string m_loginUser;
    std::string m_loginPassword;
    std::int32_t m_lLastLoginResult = -1;
    std::uint64_t m_currentConnection = 0;
    bool m_bEventWindow = false;
    std::string m_logonProblem;
};
