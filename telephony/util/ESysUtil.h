// ESysUtil and ESysAccount: the library's system queries, with their Linux meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
enum class Hive;
}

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

// A rectangle of the screen: right and bottom lie just outside it.
struct ERect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// A top-level window: its X11 window id.
using EWindow = std::uintptr_t;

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

    // Host name up to its first ".", cut to 15 characters. Both names are in
    // the code page, characters it lacks as "?"; the Exact forms give nothing
    // instead, for a logon that must not send an altered name.
    static std::string GetComputerName();
    static std::optional<std::string> GetComputerNameExact();
    // Account name of the process ("" without an account).
    static std::string GetUserName();
    static std::optional<std::string> GetUserNameExact();

    // First match of the pattern in the text, ASCII letters compared without case.
    static const char *StrStrNoCase(const char *text, const char *pattern);
    static std::size_t StrStrNoCase(std::string_view text, std::string_view pattern,
                                    std::size_t start = 0);
    static long FindNoCase(const char *text, const char *pattern, long start);

    // The debugger output: on Linux written to stderr only when PYLONEX_DEBUG_OUTPUT
    // is set to 1, as nobody reads it otherwise.
    static void OutputDebugString(std::string_view text);

    // ---- Registry values; the registry stand-in's two hives are the roots.
    // Key paths use "\" between parts; texts are in the system code page.
    static int DeleteRegValue(platform::Hive root, const char *key, const char *name);
    static std::uint32_t ReadRegDword(platform::Hive root, const char *key, const char *name,
                                      std::uint32_t defaultValue);
    static int WriteRegDword(platform::Hive root, const char *key, const char *name, std::uint32_t value);
    static int WriteRegString(platform::Hive root, const char *key, const char *name, const char *text);
    // The text's length; the stand-in has no expandable strings.
    static int ReadRegString(platform::Hive root, const char *key, const char *name, char *buffer,
                             std::size_t size);
    static int DeleteRegKeyTree(platform::Hive root, const char *parent, const char *keyName);

    // ---- Windows, monitors and screens: built in pylonex_sysgui (Qt Gui and the
    // X11 window manager), which a program links to use them. A window's
    // rectangle includes the frame its window manager gives it.
    static void CenterWindowOver(EWindow parent, EWindow window);
    // 1 when the move was asked for.
    static int CenterWindowOnScreen(EWindow window);
    static bool IsPointOverWindow(EWindow window, EWindow other, int x, int y);
    static int GetMonitorWorkArea(int x, int y, ERect *rect);
    static int GetMonitorRect(int x, int y, ERect *rect);
    static int GetVirtualScreenRect(ERect *rect);
    static void FitRectToScreen(ERect *rect);
    // By X11 class (WM_CLASS) and title, each compared without regard to case;
    // a null or empty one matches any. 1 when there is no such window, else 0.
    static int ActivateExistingWindow(const char *className, const char *title);

    // ---- Paths and files. Linux paths: "/" takes the place of "\".
    // Directory of the held module (the program, or the library it names) with a trailing "/".
    std::string GetModuleDir() const;
    static std::string GetCurrentDir();
    // No 32-bit system directory on Linux: empty.
    static std::string GetSystemWow64Dir() { return {}; }
    int GetShellFolder(char *buffer, std::size_t size, const char *folderName) const;
    // "./name" is taken beside the module; a path below the module's directory becomes "./...".
    std::string MakeAbsolutePath(const char *path) const;
    std::string MakeRelativePath(const char *path) const;
    // Path or wildcard pattern (glob): 1 when something matches.
    static int FileExists(const char *pattern);
    static int DeleteFilesMatching(const char *pattern);
    static bool FilesEqual(const char *first, const char *second);
    // 0 copied; 2 when the copy failed and the target is replaced through a temporary file.
    static int CopyFileOrSchedule(const char *source, const char *target);
    static int CopyFileIfChanged(const char *source, const char *target);
    // Linux replaces a file in use at once: the source goes to a temporary file
    // beside the target, which is renamed over it. 1, or 0 when that failed.
    static int ReplaceFileAtRestart(const char *source, const char *target, bool copyFirst);
    static int AddFirewallException(const char *program, const char *displayName);
    int SetMuiCacheName(const char *displayText) const;

    // ---- Language-dependent files, help and strings.
    static const char *GetLanguageCode(int language);
    // Empty when no file of any language exists.
    std::string FindLanguageFile(const char *name, const char *extension, int language,
                                 const char *directory = nullptr) const;
    // There is no help viewer of that format on Linux: nothing is shown, 0.
    int ShowLanguageHelp(void *window, const char *basePath, int language, unsigned command,
                         std::uintptr_t data) const;
    // Linux programs carry no string tables: empty texts.
    std::string LoadLanguageString(int language, unsigned id) const;
    int LoadStringInLanguageTo(int language, unsigned id, char *buffer, std::size_t size) const;
    std::string LoadStringInLanguage(int language, unsigned id) const;
    // The device context is the function that measures a text's width; 0 when it cannot.
    static int CompactPathToWidth(const std::function<int(std::string_view)> &measure, char *path,
                                  int width);

    // ---- Programs and messages. Programs start without a shell: the arguments
    // are split at blanks, double quotes keeping blanks together.
    static int StartProgram(const char *program, const char *arguments);
    static int RunProgramAndWait(const char *program, const char *arguments, bool pump);
    // A named mutex is an abstract socket name on this host (as the server's mutex).
    int RunProgramAndWaitForMutex(const char *program, const char *arguments, bool pump,
                                  const char *mutexName, std::uint32_t timeoutMs) const;
    enum class MutexState { Free, Held, Unknown };
    // Whether a process holds the named mutex; Unknown when no probe could be made.
    static MutexState ProbeMutex(const std::string &name);
    // Only a mutex that is known to exist counts.
    static bool MutexExists(const std::string &name);
    // Runs the thread's pending Qt events; there is no WM_CLOSE to see: 0.
    static int PumpMessages();

    // ---- Versions. Linux files carry no version resource.
    static int GetFileVersionText(char *buffer, std::size_t size, const char *path);
    int GetSystemFileVersion(char *buffer, std::size_t size, const char *name) const;
    static int CompareFileVersion(const char *path, int v1, int v2, int v3, int v4);
    bool IsIEVersionAtLeast(int v1, int v2, int v3, int v4) const;
    // The release name of a version of the table; no match leaves the last result.
    static const char *GetIEReleaseName(int v1, int v2, int v3, int v4);
    static std::int32_t GetCommonControlsVersion(std::uint32_t *major, std::uint32_t *minor);

    // ---- Text filters and parsers: in place on NUL-terminated texts.
    static char *TrimBlanks(char *text);
    static int KeepDigits(char *text);
    static int KeepDialDigits(char *text);
    static int KeepDialDigitsPlus(char *text);
    static int KeepDialAlnum(char *text);
    static int IsDialString(const char *text);
    static int VanityToDigits(char *text);
    // Pointer to the new terminating NUL.
    static char *RemoveChar(char *text, char character);
    static int GetCsvField(const char *line, int field, char delimiter, char *buffer, int maxLength);
    // The file name stays as it is when it holds a "/", otherwise it is looked for in /etc.
    static int ScanIniValue(const char *section, const char *key, const char *defaultValue, char *buffer,
                            std::size_t size, const char *file);
    static std::string PercentEncodeText(const std::string &text);
    // Full file name of the held module.
    std::string GetModulePath() const;

private:
    void *m_hInstance;
};

// Copies a text into a caller's buffer: at most size - 1 characters and a NUL.
void ESysCopyText(char *buffer, std::size_t size, std::string_view text);
