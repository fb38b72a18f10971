// VaneCTIApp: GETSERVERVERSION, SETCLIENTAUTH, LOGIN, NUMLINES, then LINEDETAILS and LINEOPEN per line.
#include "telephony/cti/VaneCTIApp.h"

#include "platform/ComputerName.h"
#include "platform/UserName.h"
#include "telephony/cti/EServerSettings.h"
#include "telephony/net/VaneCon.h"
#include "telephony/util/ESysUtil.h"

#include <algorithm>
#include <atomic>
#include <chrono>

VaneCTIApp::VaneCTIApp(EServerSettings *settings)
    : m_settings(settings ? *settings : EServerSettings::Instance())
{
    StartWinsock();
    m_bEventWindow = SetWindowMode() == 0;
}

// Owners disconnect before destroying (a connection thread must not call into an
// object whose destruction has begun); this is the last resort.
VaneCTIApp::~VaneCTIApp()
{
    Disconnect(nullptr, 1, nullptr);
    std::fill(m_loginPassword.begin(), m_loginPassword.end(), '\0');
}

namespace {

std::atomic<int> connectLimit{VaneCTIApp::kConnectLimitMs};

} // namespace

void VaneCTIApp::SetConnectLimit(int ms) { connectLimit = ms > 0 ? ms : kConnectLimitMs; }

VaneCon *VaneCTIApp::CreateCon()
{
    VaneCon *con = Vane::CreateCon();
    if (con)
        con->LimitConnectWait(LeftOfDeadline(VaneCon::kConnectWaitMs));
    return con;
}

VaneNotify *VaneCTIApp::NewNotify()
{
    VaneCtiConnection *connection = this;
    AddRef(connection);
    return connection;
}

void VaneCTIApp::SetServer(const char *host, std::int32_t port)
{
    m_server = host ? host : "";
    m_lPort = port;
    m_bServerSet = !m_server.empty();
}

void VaneCTIApp::SetLogin(const char *user, const char *password)
{
    m_loginUser = user ? user : "";
    std::fill(m_loginPassword.begin(), m_loginPassword.end(), '\0');
    m_loginPassword = password ? password : "";
}

namespace {

// A port that does not fit the 16 bits of a TCP port would reach another one.
bool IsTcpPort(std::int64_t port) { return port >= 0 && port <= 65535; }

} // namespace

// A port outside 0-65535 is never tried: Connect fails naming it.
bool VaneCTIApp::OpenConnection()
{
    if (m_bServerSet)
        return IsTcpPort(m_lPort) && Vane::Connect(m_server.c_str(), m_lPort, nullptr, nullptr, 0, 0) == 0;
    m_lPort = static_cast<std::int32_t>(m_settings.ctiPort);
    if (!IsTcpPort(m_settings.ctiPort)) {
        if (!m_settings.GetServerEntry(0).empty())
            m_server = m_settings.GetServerEntry(0);
        return false;
    }
    for (int i = 0;; ++i) {
        const std::string entry = m_settings.GetServerEntry(i);
        if (entry.empty() || (i > 0 && LeftOfDeadline(1) == 0))
            return false;
        m_server = entry;
        if (Vane::Connect(m_server.c_str(), m_lPort, nullptr, nullptr, 0, 0) == 0)
            return true;
    }
}

void VaneCTIApp::CloseConnection()
{
    if (VaneCon *con = GetSafeVaneCon()) {
        Disconnect(con, 1, nullptr);
        Release(con);
    }
}

namespace {

bool OutsideCodePage(const EServerSettings &settings, const char *name)
{
    const auto &names = settings.outsideCodePage;
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string SettingProblem(const char *name)
{
    return std::string("The setting ") + name + " holds characters that the code page cannot carry.";
}

} // namespace

// A value that the code page cannot carry would reach the server altered:
// the logon is not tried at all, and the problem names the value.
bool VaneCTIApp::ChooseIdentity(LogonIdentity &id)
{
    m_logonProblem.clear();
    id.userOption = static_cast<std::int32_t>(m_settings.customUserLoginOption);
    if (!m_loginUser.empty()) {
        id.userOption = 2;
        id.user = m_loginUser;
        id.password = m_loginPassword;
    } else {
        if (id.userOption != 0 && OutsideCodePage(m_settings, "CustomUserName"))
            m_logonProblem = SettingProblem("CustomUserName");
        else if (id.userOption != 0)
            id.user = m_settings.customUserName;
        else if (const auto account = ESysUtil::GetUserNameExact())
            id.user = account->substr(0, 1023);
        else
            m_logonProblem = "The account name " + ::GetUserName().toStdString() +
                             " holds characters that the code page cannot carry; set CustomUserName.";
        if (m_logonProblem.empty() && OutsideCodePage(m_settings, "CustomPassword"))
            m_logonProblem = SettingProblem("CustomPassword");
        id.password = m_settings.customPassword;
    }
    id.computerOption = static_cast<std::int32_t>(m_settings.customComputerLoginOption);
    if (!m_logonProblem.empty())
        return false;
    if (id.computerOption != 0 && OutsideCodePage(m_settings, "CustomComputerName"))
        m_logonProblem = SettingProblem("CustomComputerName");
    else if (id.computerOption != 0)
        id.computer = m_settings.customComputerName;
    else if (ESysUtil::GetComputerNameExact())
        id.computer = EServerSettings::GetAutoComputerName(254);
    else
        m_logonProblem = "The computer name " + GetPlatformComputerName().toStdString() +
                         " holds characters that the code page cannot carry; set CustomComputerName.";
    return m_logonProblem.empty();
}

std::int32_t VaneCTIApp::LogOn(LogonIdentity &id)
{
    m_lLastLoginResult = Login(id.user.c_str(), id.password.c_str(), kLoginVersion, 1, "", nullptr,
                               nullptr, nullptr, nullptr, id.computer.c_str(), id.userOption,
                               id.computerOption);
    return m_lLastLoginResult;
}

std::int32_t VaneCTIApp::Connect(std::int32_t clientApp, bool keepClock)
{
    SetDeadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(connectLimit.load()));
    const std::int32_t result = ConnectWithinDeadline(clientApp);
    if (result != 0 || !keepClock)
        ClearDeadline();
    return result;
}

bool VaneCTIApp::EndConnect()
{
    const bool late = DeadlineHit();
    ClearDeadline();
    if (late) {
        m_currentConnection = 0; // its end is no loss of the server
        CloseConnection();
    }
    return late;
}

std::int32_t VaneCTIApp::ConnectWithinDeadline(std::int32_t clientApp)
{
    m_currentConnection = 0;
    EnsureShutdownEvent();
    m_settings.Reload();
    std::uint8_t key[16];
    m_settings.GetClientAuthKey(key);
    SetClientKey(key);
    std::fill(std::begin(key), std::end(key), 0);

    LogonIdentity identity;
    if (!ChooseIdentity(identity))
        return -2;
    if (!OpenConnection())
        return -1;
    // Taken now: the connection may end on its own before Connect returns, and
    // its loss must still be known as the loss of this one.
    VaneCon *con = GetSafeVaneCon();
    if (!con)
        return -1;
    const std::uint64_t serial = con->Serial();
    Release(con);

    std::int32_t result = 0;
    if (GetServerVersion(kLoginVersion) != 0 || SetClientAuth(clientApp) != 0)
        result = -1;
    else if (LogOn(identity) != 0)
        result = -2;
    else
        result = OpenLines();
    // Out of time: the server is too slow to count as reached, whatever the
    // step it was at.
    if (DeadlineHit())
        result = -1;
    if (result != 0)
        CloseConnection();
    else
        m_currentConnection = serial;
    return result;
}

// Opens every line that LINEDETAILS answers; 0 when one was taken, else -3.
std::int32_t VaneCTIApp::OpenLines()
{
    m_dwLineCount = static_cast<std::uint32_t>(std::max(NumLines(), 0));
    bool taken = false;
    for (std::uint32_t index = 0; index < m_dwLineCount; ++index) {
        std::int32_t lineId = 0;
        if (LineDetails(static_cast<std::int32_t>(index), &lineId, nullptr, nullptr, nullptr,
                        nullptr) != 0)
            continue;
        LineOpen(lineId);
        taken = true;
    }
    return taken ? 0 : -3;
}

std::int32_t VaneCTIApp::FirstLineId()
{
    m_dwEnumIndex = 0;
    return NextLineId();
}

std::int32_t VaneCTIApp::NextLineId()
{
    if (m_dwEnumIndex >= m_dwLineCount)
        return -1;
    std::int32_t lineId = 0;
    const std::int32_t result = LineDetails(static_cast<std::int32_t>(m_dwEnumIndex++), &lineId,
                                            nullptr, nullptr, nullptr, nullptr);
    return result == 0 ? lineId : -1;
}
