// EServerSettings: Reload reads the server, client, multiline and admin keys in a fixed order.
#include "telephony/cti/EServerSettings.h"

#include "telephony/util/AnsiText.h"
#include "telephony/util/ESysUtil.h"

#include <cryptopp/default.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>

#include <algorithm>
#include <cstring>
#include <optional>

using platform::Hive;
using platform::Registry;

namespace {

// Cut at the first NUL and to size - 1 bytes, as a C buffer of that size holds it.
std::string Cut(std::string_view text, std::size_t size)
{
    // npos is the largest size_t, so without a NUL it never wins the min.
    const std::size_t nul = text.find('\0');
    // "ab\0cd" with size 10 keeps "ab", and "abcdef" with size 4 keeps "abc". A size of 0 gives
    // the empty text, since size - 1 would wrap around.
    return std::string(text.substr(0, std::min({nul, size > 0 ? size - 1 : 0, text.size()})));
}

std::uint8_t LanguageByte(std::uint32_t value)
{
    // Only the low byte of the stored DWORD counts: 0x0107 keeps 0x07. A low byte of 0 is replaced
    // by the UI language ESysUtil reports, also cut to one byte.
    const auto language = static_cast<std::uint8_t>(value);
    return language != 0 ? language : static_cast<std::uint8_t>(ESysUtil().GetUILanguage());
}

} // namespace

EServerSettings::EServerSettings()
{
    // This overrides the member initializers of 1, so both icon flags start as 0 off NT; registry
    // values read by Reload then replace them.
    useIcons = multilineUseIcons = ESysUtil().IsWinNT() ? 1 : 0;
}

EServerSettings::~EServerSettings()
{
    // The secrets are zeroed before their storage goes. The singleton in Instance is destroyed at
    // program exit, so this runs then.
    std::fill(m_passPhrase.begin(), m_passPhrase.end(), '\0');
    std::fill(m_clientKey.begin(), m_clientKey.end(), '\0');
}

EServerSettings &EServerSettings::Instance()
{
    // A function-local static is built once, on the first call; C++ guarantees that initialisation
    // happens only once even across threads.
    static EServerSettings settings;
    return settings;
}

// ---- registry routines ----

std::uint32_t EServerSettings::ReadDword(const char *name, std::uint32_t defaultValue, Hive hive,
                                         const char *key)
{
    // The 32-bit view flag (ESysUtil::GetWow64KeyFlag32) is 0 here: one view only.
    if (!Registry::keyExists(hive, key))
        return defaultValue;
    // A present key without this value also gives defaultValue, through value_or.
    return Registry::readDword(hive, key, name).value_or(defaultValue);
}

int EServerSettings::ReadString(const char *name, std::string &buffer, std::size_t size, Hive hive,
                                const char *key)
{
    if (!Registry::keyExists(hive, key))
        return -1;
    int result = 0;
    // A missing value leaves buffer untouched and result 0; only a missing key gives -1.
    if (const auto value = Registry::readString(hive, key, name)) {
        const std::string text = AnsiText::FromQString(*value);
        // A text that does not fit is refused, as the registry refuses it.
        if (text.size() < size)
            buffer = Cut(text, size);
        // The code-page check runs even for a text refused for its length, so kOutsideCodePage can
        // come back with buffer unchanged.
        if (!AnsiText::FromQStringExact(*value))
            result = kOutsideCodePage;
    }
    return result;
}

int EServerSettings::WriteDword(const char *name, std::uint32_t value, Hive hive, const char *key)
{
    // Failure is only -1 here; WriteRegCheck and WriteAdmin read the cause from
    // Registry::lastWriteError right after.
    return Registry::writeDword(hive, key, name, value) ? 0 : -1;
}

int EServerSettings::WriteString(const char *name, std::string_view text, Hive hive,
                                 const char *key)
{
    return Registry::writeString(hive, key, name, AnsiText::ToQString(text)) ? 0 : -1;
}

int EServerSettings::ReadProtectedValue(const char *name, std::string &buffer, std::size_t size,
                                        Hive hive, const char *key) const
{
    std::string work;
    // The stored value goes into a 2047-byte work buffer first, because hex text takes two
    // characters per byte and needs more room than the 100 or 255 of the target.
    const int result = ReadString(name, work, 2047, hive, key);
    if (result == -1)
        return -1;
    // Plain values, including the empty text, take this path. When the key exists but the value is
    // missing, work stays empty and buffer is cleared, unlike ReadString, which keeps it.
    if (work.empty() || work[0] != '#') {
        buffer = Cut(work, size);
        return result;
    }
    try {
        std::string plain;
        // The "#" is dropped, the rest is hex-decoded and decrypted with m_passPhrase, so Reload
        // must have read the pass phrase before any protected value.
        CryptoPP::StringSource source(
            work.substr(1), true,
            new CryptoPP::HexDecoder(new CryptoPP::LegacyDecryptorWithMAC(
                m_passPhrase.c_str(), new CryptoPP::StringSink(plain))));
        buffer = Cut(plain, size);
        std::fill(plain.begin(), plain.end(), '\0');
    } catch (const CryptoPP::Exception &) {
        // Wrong pass phrase, failed MAC or malformed text: keep what the buffer held.
    }
    // Only the "#" path reaches here; the encrypted text is zeroed as the decrypted one was.
    std::fill(work.begin(), work.end(), '\0');
    // The result reflects only the registry read; whether decryption succeeded shows only in
    // buffer.
    return result;
}

void EServerSettings::GetClientAuthKey(std::uint8_t key[16]) const
{
    // Zero-filled first: a 10-byte key leaves bytes 10 to 15 at 0, and a longer key is cut to 16
    // bytes.
    std::memset(key, 0, 16);
    std::memcpy(key, m_clientKey.data(), std::min<std::size_t>(16, m_clientKey.size()));
}

// ---- Reload ----

void EServerSettings::ReadServerKey()
{
    const Hive m = Hive::Machine;
    // Each value passes its current member as the default, so a missing value keeps what the
    // initializer or an earlier Reload set.
    serverLanguage = LanguageByte(ReadDword("Language", serverLanguage, m, kServerKey));
    ReadString("Login", serverLogin, 100, m, kServerKey);
    ReadProtectedValue("Password", serverPassword, 100, m, kServerKey);
    serverClientPort = ReadDword("ClientPort", serverClientPort, m, kServerKey);
    serverAdminPort = ReadDword("AdminPort", serverAdminPort, m, kServerKey);
    serverCtiPort = ReadDword("CtiPort", serverCtiPort, m, kServerKey);
    ReadString("ClientBindAddress", clientBindAddress, 50, m, kServerKey);
    ReadString("AdminBindAddress", adminBindAddress, 50, m, kServerKey);
    ReadString("CtiBindAddress", ctiBindAddress, 50, m, kServerKey);
    transferAnnouncementSecondsTimeout = ReadDword("TransferAnnouncementSecondsTimeout",
                                                   transferAnnouncementSecondsTimeout, m, kServerKey);
}

int EServerSettings::Reload()
{
    const Hive m = Hive::Machine;
    const Hive u = Hive::User;
    // The secrets first: the protected values below need the pass phrase.
    m_passPhrase = kDefaultPassPhrase;
    m_clientKey = kDefaultClientKey;
    ReadString("PassPhrase", m_passPhrase, 256, m, kClientKey);
    ReadString("ClientKey", m_clientKey, 256, m, kClientKey);

    // ReadServerKey runs here and again in CompleteAdminSettings when the server is local.
    ReadServerKey();
    WriteRegCheck();

    // The client key is read after the server key, so a Server or port under kClientKey overrides
    // the same value under kServerKey.
    ReadString("Server", serverList, 1024, m, kServerKey);
    clientPort = ReadDword("ClientPort", clientPort, m, kServerKey);
    adminPort = ReadDword("AdminPort", adminPort, m, kServerKey);
    ctiPort = ReadDword("CtiPort", ctiPort, m, kServerKey);

    hostLocation = ReadDword("HostLocation", hostLocation, m, kClientKey);
    ReadString("Server", serverList, 1024, m, kClientKey);
    clientPort = ReadDword("ClientPort", clientPort, m, kClientKey);
    adminPort = ReadDword("AdminPort", adminPort, m, kClientKey);
    ctiPort = ReadDword("CtiPort", ctiPort, m, kClientKey);
    clientLanguage = LanguageByte(ReadDword("Language", clientLanguage, m, kClientKey));
    // The user hive overrides the machine hive. Each step passes through LanguageByte, so a 0 at
    // either step becomes the UI language.
    clientLanguage = LanguageByte(ReadDword("Language", clientLanguage, u, kClientKey));

    // The logon values go to the server as they are or not at all.
    outsideCodePage.clear();
    const auto note = [this](const char *name, int result) {
        if (result == kOutsideCodePage)
            outsideCodePage.push_back(name);
    };
    // note records a name only for kOutsideCodePage; results of 0 and -1 are ignored.
    note("CustomUserName", ReadString("CustomUserName", customUserName, 100, u, kClientKey));
    note("CustomPassword", ReadProtectedValue("CustomPassword", customPassword, 100, u, kClientKey));
    customUserLoginOption = ReadDword("CustomUserLoginOption", customUserLoginOption, u, kClientKey);

    customComputerLoginOption =
        ReadDword("CustomComputerLoginOption", customComputerLoginOption, m, kClientKey);
    note("CustomComputerName", ReadString("CustomComputerName", customComputerName, 100, m, kClientKey));
    debug = ReadDword("Debug", debug, m, kClientKey);
    useIcons = ReadDword("UseIcons", useIcons, m, kClientKey);
    netTimeOut = ReadDword("NetTimeOut", netTimeOut, m, kClientKey);
    overrideMediamode = ReadDword("OverrideMediamode", overrideMediamode, m, kClientKey);
    ignoreConnectFailed = ReadDword("IgnoreConnectFailed", ignoreConnectFailed, m, kClientKey);
    // The user value's default is the machine value just read, so a missing user value inherits
    // it. AutoStart and DorimaxAutoStart below follow the same rule.
    userIgnoreConnectFailed = ReadDword("IgnoreConnectFailed", ignoreConnectFailed, u, kClientKey);
    autoStart = ReadDword("AutoStart", autoStart, m, kClientKey);
    userAutoStart = ReadDword("AutoStart", autoStart, u, kClientKey);
    dorimaxAutoStart = ReadDword("DorimaxAutoStart", dorimaxAutoStart, m, kClientKey);
    userDorimaxAutoStart = ReadDword("DorimaxAutoStart", dorimaxAutoStart, u, kClientKey);

    multilineDebug = ReadDword("Debug", multilineDebug, m, kMultilineKey);
    multilineUseIcons = ReadDword("UseIcons", multilineUseIcons, m, kMultilineKey);
    multilineNetTimeOut = ReadDword("NetTimeOut", multilineNetTimeOut, m, kMultilineKey);
    multilineOverrideMediamode =
        ReadDword("OverrideMediamode", multilineOverrideMediamode, m, kMultilineKey);
    ReadString("Server", multilineServer, 1024, m, kMultilineKey);
    multilineClientPort = ReadDword("ClientPort", multilineClientPort, m, kMultilineKey);
    multilineCustomComputerLoginOption = ReadDword(
        "CustomComputerLoginOption", multilineCustomComputerLoginOption, m, kMultilineKey);
    ReadString("CustomComputerName", multilineCustomComputerName, 100, m, kMultilineKey);

    ReadAdminKey();
    // ReadAdminKey passes fixed defaults, so a missing ConnectionType is always -1 here and
    // triggers completion.
    if (adminServer.empty() || connectionType == -1)
        CompleteAdminSettings();
    if (adminLogin.empty())
        adminLogin = "Administrator";
    return 0;
}

// The probe waits for the machine hive's lock only while the last one did
// not wait for it in vain: a lock held for long (a stopped process) would
// cost that wait at every Connect and every reconnect tick, on the
// application's thread. Once the lock is free again, the probe waits again.
void EServerSettings::WriteRegCheck()
{
    // noWait lives only for this function, so only the RegCheck write below runs while it is
    // engaged.
    std::optional<platform::HiveWriteWithoutWaiting> noWait;
    if (m_machineLockHeld)
        noWait.emplace();
    machineReadOnly = WriteDword("RegCheck", 1, Hive::Machine, kServerKey) != 0;
    // Only a Locked failure sets the flag; any other failure lets the next probe wait again.
    m_machineLockHeld = machineReadOnly && Registry::lastWriteError() == Registry::WriteError::Locked;
}

void EServerSettings::ReadAdminKey()
{
    const Hive u = Hive::User;
    ReadString("Server", adminServer, 255, u, kAdminKey);
    ReadString("AdminLogin", adminLogin, 255, u, kAdminKey);
    ReadProtectedValue("AdminPassword", adminPassword, 255, u, kAdminKey);
    // These defaults are fixed, not the current members, so a removed value reverts to 7201, 0 or
    // -1.
    adminAdminPort = ReadDword("AdminPort", 7201, u, kAdminKey);
    rememberPassword = ReadDword("RememberPassword", 0, u, kAdminKey);
    // -1 is passed as its unsigned bit pattern and cast back, so a missing value reads as -1.
    connectionType = static_cast<std::int32_t>(
        ReadDword("ConnectionType", static_cast<std::uint32_t>(-1), u, kAdminKey));
}

void EServerSettings::CompleteAdminSettings()
{
    // A complete server install or a running local server gives "localhost", the server key's
    // admin port and type 1; otherwise the first server entry, the client's admin port and type 2.
    if (ReadDword("InstallCompleteServer", 0, Hive::Machine, kInstallKey) != 0 ||
        IsServerRunningHere()) {
        ReadServerKey();
        WriteAdmin("localhost", serverAdminPort, 1);
    } else {
        // GetServerEntry(0) is empty when the list has no non-empty entry, and then adminServer
        // stays empty.
        WriteAdmin(GetServerEntry(0), adminPort, 2);
    }
}

// A value already stored as it would be written is not written again, and
// once a write has waited in vain for the user hive's lock the other writes
// of this Reload give up at once: each would wait as long on the caller's
// thread.
void EServerSettings::WriteAdmin(const std::string &server, std::uint32_t port, std::int32_t type)
{
    const Hive u = Hive::User;
    adminServer = server;
    // A port of 0 keeps the previous adminAdminPort. The members change even when the registry
    // writes below fail.
    if (port != 0)
        adminAdminPort = port;
    connectionType = type;
    bool locked = false;
    // A missing stored value (nullopt) never equals the new one, so it is written. store returns 0
    // on success.
    const auto write = [&locked](auto stored, auto value, auto store) {
        if (locked || stored == value)
            return;
        if (store() != 0 && Registry::lastWriteError() == Registry::WriteError::Locked)
            locked = true;
    };
    const QString server16 = AnsiText::ToQString(adminServer);
    // The comparison is made on the QString the registry holds, not on the code-page text.
    write(Registry::readString(u, kAdminKey, "Server"), std::optional<QString>(server16),
          [&] { return WriteString("Server", adminServer, u, kAdminKey); });
    write(Registry::readDword(u, kAdminKey, "AdminPort"), std::optional<std::uint32_t>(adminAdminPort),
          [&] { return WriteDword("AdminPort", adminAdminPort, u, kAdminKey); });
    const auto typeDword = static_cast<std::uint32_t>(type);
    write(Registry::readDword(u, kAdminKey, "ConnectionType"), std::optional<std::uint32_t>(typeDword),
          [&] { return WriteDword("ConnectionType", typeDword, u, kAdminKey); });
}

// ---- accessors ----

std::string EServerSettings::GetServerEntry(int index) const
{
    if (index == -1)
        return serverList;
    int n = 0;
    std::size_t from = 0;
    // "a;;b;": index 0 gives "a"; the empty run between the semicolons is skipped, so 1 gives "b"
    // and 2 gives the empty text. Any index below -1 also gives the empty text.
    while (from <= serverList.size()) {
        std::size_t to = serverList.find(';', from);
        if (to == std::string::npos)
            to = serverList.size();
        if (to > from && n++ == index)
            return serverList.substr(from, to - from);
        from = to + 1;
    }
    return {};
}

std::string EServerSettings::GetLogonUserName() const
{
    if (customUserLoginOption != 0)
        return customUserName;
    // A nonzero option returns customUserName even when it is empty; otherwise the system user
    // name is cut to 1022 bytes.
    return Cut(ESysUtil::GetUserName(), 1023);
}

std::string EServerSettings::GetLogonComputerName() const
{
    if (customComputerLoginOption != 0)
        return customComputerName;
    // A size of 254 yields at most 253 bytes.
    return GetAutoComputerName(254);
}

std::string EServerSettings::GetAutoComputerName(std::size_t size)
{
    std::string client(size, '\0');
    // The buffer starts as size NULs, so Cut trims at the end of what the call wrote. A nonzero
    // return falls back to the computer name.
    if (ESysUtil().GetClientComputerName(client.data(), size) == 0)
        return Cut(client, size);
    return Cut(ESysUtil::GetComputerName(), size);
}

// A mutex that could not be probed counts as held: the server may run.
bool EServerSettings::IsServerRunningHere()
{
    // The "Global\\" prefix names the mutex in the namespace shared by all sessions.
    const std::string name =
        ESysUtil().IsWin2000OrLater() || ESysUtil().IsTerminalServer() ? "Global\\KruSrvMutex"
                                                                       : "KruSrvMutex";
    return ESysUtil::ProbeMutex(name) != ESysUtil::MutexState::Free;
}
