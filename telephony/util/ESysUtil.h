// ESysUtil and ESysAccount: the library's system queries, with their Linux meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A security identifier: revision, six authority bytes, up to 15 sub-authorities.
struct ESid {
    std::uint8_t revision = 1;
    std::uint8_t authority[6] = {0, 0, 0, 0, 0, 0};
    std::vector<std::uint32_t> subAuthorities;

    bool IsValid() const { return revision == 1 && subAuthorities.size() <= 15; }
};

// Account queries; all static. Texts are single-byte, lengths count characters
// and the caller's buffers are sized with their terminating NUL.
class ESysAccount {
public:
    virtual ~ESysAccount() = default;

    // Name, domain and SID text of the account that runs the process. On Linux the
    // domain is this computer's name (as for a local Windows account) and the SID is
    // the one Samba gives a Unix account, S-1-22-1-<uid>. 1 on success, 0 on failure;
    // a SID text that does not fit stays empty and the result is still 1.
    static int GetUserNameDomainSid(char *name, std::uint32_t *nameLength, char *domain,
                                    std::uint32_t *domainLength, char *sidText,
                                    std::uint32_t *sidLength);
    // The desktop's account: on Linux the desktop runs as the process's account.
    static int GetDesktopUserNameDomainSid(char *name, std::uint32_t *nameLength, char *domain,
                                           std::uint32_t *domainLength, char *sidText,
                                           std::uint32_t *sidLength);
    // 1 on success; 0 when the SID is invalid or the buffer too small, in which case
    // the length becomes the size needed and errno ENOSPC stands in for error 122.
    static int GetSidText(const ESid &sid, char *text, std::uint32_t *length);
    static std::optional<ESid> SidFromText(const char *text);
    // S-1-22-1-<uid> and S-1-22-2-<gid> map to the local user or group; 1 when found.
    static int GetAccountFromSidText(const char *sidText, char *name, char *domain);
    static int GetQualifiedUserName(char *buffer, std::uint32_t *length);
    static int GetQualifiedComputerName(char *buffer, std::uint32_t *length);

    // The SID of a Unix user account.
    static ESid SidOfUid(std::uint32_t uid);
};

class ESysUtil {
public:
    ESysUtil();
    explicit ESysUtil(void *instance) : m_hInstance(instance) {}

    void *Instance() const { return m_hInstance; }

    // Windows version tests. Linux is a multi-user system of the NT kind (accounts,
    // SIDs, sessions), newer than every version these tests know; it is no Terminal
    // Server and has no product-suite list.
    bool IsWinNT() const { return true; }
    bool IsWin2000OrLater() const { return true; }
    bool IsWin95() const { return false; }
    bool IsWin98OrMe() const { return false; }
    bool IsWinXPOrLater() const { return true; }
    static bool IsVistaOrLater() { return true; }
    bool IsTerminalServer() const { return false; }
    bool IsProductSuite(const char *) const { return false; }

    // Root stands for the Administrators group; there are no split tokens, so the
    // elevation type is always the default one (1).
    bool IsAdmin() const;
    static bool IsElevated();
    static bool GetElevationType(int *type);
    static bool IsElevationDefault();
    static bool IsElevationFull();
    static bool IsElevationLimited();

    // Primary Windows language id of the user's interface language, from the locale
    // variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); 0 when none is known.
    int GetUILanguage() const;
    // Linux programs carry no version resource: 0.
    int GetFileLanguage(const char *path = nullptr) const;
    int GetSystemLanguage() const { return GetFileLanguage(); }
    const char *GetSystemDir() const;
    static void AddBackslash(std::string &text);

    // No 32-bit view of the registry on Linux.
    static bool IsWow64() { return false; }
    static bool QueryWow64() { return false; }
    static std::uint32_t GetWow64KeyFlag32() { return IsWow64() ? 0x200 : 0; }
    static std::uint32_t GetWow64KeyFlag64() { return IsWow64() ? 0x100 : 0; }
    static int DisableWow64Redirection(void **) { return 1; }
    static int RevertWow64Redirection(void *) { return 1; }

    // There is no remote-session client name to ask for: the buffer is emptied and
    // the result is -1, so callers use the local computer name.
    int GetClientComputerName(char *buffer, std::size_t size) const;

    // Host name up to its first ".", cut to 15 characters.
    static std::string GetComputerName();
    // Account name of the process.
    static std::string GetUserName();

    // First match of the pattern in the text, ASCII letters compared without case.
    static const char *StrStrNoCase(const char *text, const char *pattern);
    static std::size_t StrStrNoCase(std::string_view text, std::string_view pattern,
                                    std::size_t start = 0);
    static long FindNoCase(const char *text, const char *pattern, long start);

    // The debugger output: on Linux written to stderr only when PYLONEX_DEBUG_OUTPUT
    // is set to 1, as nobody reads it otherwise.
    static void OutputDebugString(std::string_view text);

private:
    void *m_hInstance;
};

// Copies a text into a caller's buffer: at most size - 1 characters and a NUL.
void ESysCopyText(char *buffer, std::size_t size, std::string_view text);
