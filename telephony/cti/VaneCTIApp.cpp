// VaneCTIApp: GETSERVERVERSION, SETCLIENTAUTH, LOGIN, NUMLINES, then LINEDETAILS and LINEOPEN per line.
#include "telephony/cti/VaneCTIApp.h"

#include "telephony/cti/EServerSettings.h"
#include "telephony/net/VaneCon.h"
#include "telephony/util/ESysUtil.h"

#include <algorithm>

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

bool VaneCTIApp::OpenConnection()
{
    if (m_bServerSet)
        return Vane::Connect(m_server.c_str(), m_lPort, nullptr, nullptr, 0, 0) == 0;
    m_lPort = static_cast<std::int32_t>(m_settings.ctiPort);
    for (int i = 0;; ++i) {
        const std::string entry = m_settings.GetServerEntry(i);
        if (entry.empty())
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

std::int32_t VaneCTIApp::LogOn()
{
    std::int32_t userOption = static_cast<std::int32_t>(m_settings.customUserLoginOption);
    std::string user = userOption != 0 ? m_settings.customUserName
                                       : ESysUtil::GetUserName().substr(0, 1023);
    std::string password = m_settings.customPassword;
    if (!m_loginUser.empty()) {
        userOption = 2;
        user = m_loginUser;
        password = m_loginPassword;
    }
    const auto computerOption = static_cast<std::int32_t>(m_settings.customComputerLoginOption);
    const std::string customComputer = computerOption != 0
                                           ? m_settings.customComputerName
                                           : EServerSettings::GetAutoComputerName(254);
    m_lLastLoginResult = Login(user.c_str(), password.c_str(), kLoginVersion, 1, "", nullptr,
                               nullptr, nullptr, nullptr, customComputer.c_str(), userOption,
                               computerOption);
    std::fill(password.begin(), password.end(), '\0');
    return m_lLastLoginResult;
}

std::int32_t VaneCTIApp::Connect(std::int32_t clientApp)
{
    m_currentConnection = 0;
    EnsureShutdownEvent();
    m_settings.Reload();
    std::uint8_t key[16];
    m_settings.GetClientAuthKey(key);
    SetClientKey(key);
    std::fill(std::begin(key), std::end(key), 0);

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
    else if (LogOn() != 0)
        result = -2;
    else
        result = OpenLines();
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
