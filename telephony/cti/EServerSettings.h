// EServerSettings: the library's server, logon and computer settings from the registry.
#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reloaded at every Connect. Texts are in the system code page, cut to their buffer
// sizes (which count the terminating NUL). Passwords may be stored protected: "#"
// and the hex text of Crypto++'s legacy encrypted-with-MAC format. Neither the
// passwords, the decrypted values, the pass phrase nor the client key are ever logged.
class EServerSettings {
public:
    static constexpr const char *kServerKey = "Software\\Orvex\\TAPI Server";
    static constexpr const char *kClientKey = "Software\\Orvex\\TAPI Server\\Client";
    static constexpr const char *kAdminKey = "Software\\Orvex\\TAPI Server\\Admin";
    static constexpr const char *kMultilineKey = "Software\\Orvex\\TAPI Server\\Multiline";
    static constexpr const char *kInstallKey = "Software\\Orvex\\Install";
    // Built-in defaults of the two secrets; a machine value of the client key
    // ("PassPhrase", "ClientKey") replaces them.
    static constexpr const char *kDefaultPassPhrase = "Quolbermitax";
    static constexpr const char *kDefaultClientKey = "PylonexClientKey01";

    EServerSettings();
    virtual ~EServerSettings();

    // The one instance of the library.
    static EServerSettings &Instance();

    int Reload();

    // The i-th non-empty entry of the ";"-separated server list, the empty text when
    // there are fewer, the whole list for -1.
    std::string GetServerEntry(int index) const;
    std::string GetLogonUserName() const;
    std::string GetLogonComputerName() const;
    static std::string GetAutoComputerName(std::size_t size);
    // A process holds the telephony server's mutex on this computer.
    static bool IsServerRunningHere();

    // Registry routines. A key that cannot be opened: -1 (ReadDword: the default).
    // ReadString keeps the buffer when the value is missing, not a text, or longer
    // than size - 1 bytes; a text with characters the code page lacks is read
    // with "?" for them and answers kOutsideCodePage.
    static constexpr int kOutsideCodePage = 1;
    static std::uint32_t ReadDword(const char *name, std::uint32_t defaultValue,
                                   platform::Hive hive, const char *key);
    static int ReadString(const char *name, std::string &buffer, std::size_t size,
                          platform::Hive hive, const char *key);
    static int WriteDword(const char *name, std::uint32_t value, platform::Hive hive,
                          const char *key);
    static int WriteString(const char *name, std::string_view text, platform::Hive hive,
                           const char *key);
    // Plain values are taken as they are; "#..." values are decrypted with the pass
    // phrase, and a value that cannot be decrypted leaves the buffer as it was.
    int ReadProtectedValue(const char *name, std::string &buffer, std::size_t size,
                           platform::Hive hive, const char *key) const;

    // The 16-byte key of the client authentication: the first 16 bytes of the
    // client key text, zero-padded.
    void GetClientAuthKey(std::uint8_t key[16]) const;

    // ---- what Connect uses ----
    std::string serverList;                   // Server, 1024
    std::uint32_t ctiPort = 7202;             // client's CtiPort
    std::string customUserName;               // 100
    std::string customPassword;               // 100, protected
    std::uint32_t customUserLoginOption = 0;
    std::uint32_t customComputerLoginOption = 0;
    std::string customComputerName;           // 100
    // Which of the three custom logon values above hold characters that the
    // code page lacks: they cannot be sent as they are.
    std::vector<std::string> outsideCodePage;

    // ---- loaded and kept ----
    std::uint8_t serverLanguage = 0;
    std::string serverLogin = "Administrator"; // 100
    std::string serverPassword;               // 100, protected
    std::uint32_t serverClientPort = 7200;
    std::uint32_t serverAdminPort = 7201;
    std::uint32_t serverCtiPort = 7202;
    std::string clientBindAddress;            // 50
    std::string adminBindAddress;             // 50
    std::string ctiBindAddress;               // 50
    std::uint32_t transferAnnouncementSecondsTimeout = 5;
    std::uint32_t clientPort = 7200;
    std::uint32_t adminPort = 7201;
    std::uint32_t hostLocation = 0;
    std::uint8_t clientLanguage = 0;
    std::uint32_t debug = 0;
    std::uint32_t useIcons = 1;
    std::uint32_t netTimeOut = 20000;
    std::uint32_t overrideMediamode = 1;
    std::uint32_t ignoreConnectFailed = 0, userIgnoreConnectFailed = 0;
    std::uint32_t autoStart = 1, userAutoStart = 1;
    std::uint32_t dorimaxAutoStart = 1, userDorimaxAutoStart = 1;
    std::uint32_t multilineDebug = 0;
    std::uint32_t multilineUseIcons = 1;
    std::uint32_t multilineNetTimeOut = 20000;
    std::uint32_t multilineOverrideMediamode = 1;
    std::string multilineServer;              // 1024
    std::uint32_t multilineClientPort = 7200;
    std::uint32_t multilineCustomComputerLoginOption = 0;
    std::string multilineCustomComputerName;  // 100
    std::string adminServer;                  // 255
    std::string adminLogin;                   // 255
    std::string adminPassword;                // 255, protected
    std::uint32_t adminAdminPort = 7201;
    std::uint32_t rememberPassword = 0;
    std::int32_t connectionType = -1;
    bool machineReadOnly = false;

private:
    void ReadServerKey();
    void ReadAdminKey();
    void WriteRegCheck();
    void CompleteAdminSettings();
    void WriteAdmin(const std::string &server, std::uint32_t port, std::int32_t type);

    std::string m_passPhrase = kDefaultPassPhrase;
    std::string m_clientKey = kDefaultClientKey;
    bool m_machineLockHeld = false; // the last RegCheck waited for the lock in vain
};
