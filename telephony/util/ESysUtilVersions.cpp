// ESysUtil: file versions, the browser version table and language codes, files and strings.
#include "telephony/util/ESysUtil.h"

#include <cstdio>
#include <cstring>

namespace {

struct Release {
    const char *version;
    const char *name;
};

// First equal version wins.
const Release kReleases[] = {
    {"4.70.1155.0", "Internet Explorer 3.0"},
    {"4.70.1158.0", "Internet Explorer 3.0 (OSR2)"},
    {"4.70.1215.0", "Internet Explorer 3.01"},
    {"4.70.1300.0", "Internet Explorer 3.02 and 3.02a"},
    {"4.71.1008.3", "Internet Explorer 4.0 PP2"},
    {"4.71.1712.5", "Internet Explorer 4.0"},
    {"4.72.2106.7", "Internet Explorer 4.01"},
    {"4.72.3110.3", "Internet Explorer 4.01 Service Pack 1"},
    {"4.72.3612.1707", "Internet Explorer 4.01 SP2"},
    {"4.72.3711.2900", "Internet Explorer 4.x with Update for Server-side Page Reference Redirect Issue installed."},
    {"5.0.518.5", "Internet Explorer 5 Developer Preview (Beta 1)"},
    {"5.0.910.1308", "Internet Explorer 5 Beta (Beta 2)"},
    {"5.0.2014.21", "Internet Explorer 5"},
    {"5.0.2314.1000", "Internet Explorer 5 (Office 2000)"},
    {"5.0.2516.1900", "Internet Explorer 5.01 (Windows 2000 Beta 3, build 5.00.2031)"},
    {"5.0.2614.3500", "Internet Explorer 5 (Windows 98 Second Edition)"},
    {"5.0.2717.2000", "Internet Explorer 5 with Update for Malformed Favorites Icon Security Issue installed"},
    {"5.0.2721.1400", "Internet Explorer 5 with Update for ImportExport Favorites() Security Issue installed"},
    {"5.0.2723.2900", "Internet Explorer 5.0 with Update for Server-side Page Reference Redirect Issue installed."},
    {"5.0.2919.800", "Internet Explorer 5.01 (Windows 2000 RC1, build 5.00.2072)"},
    {"5.0.2919.3800", "Internet Explorer 5.01 (Windows 2000 RC2, build 5.00.2128)"},
    {"5.0.2919.6307", "Internet Explorer 5.01"},
    {"5.0.2919.6400", "Internet Explorer 5.01 with Update for Server-side Page Reference Redirect Issue installed."},
    {"5.0.2920.0", "Internet Explorer 5.01 (Windows 2000, build 5.00.2195)"},
    {"5.0.3103.1000", "Internet Explorer 5.01 SP1 (Windows 2000)"},
    {"5.0.3105.106", "Internet Explorer 5.01 SP1 (Windows 95/98 and  Windows NT 4.0) "},
    {"5.50.3825.1300", "Internet Explorer 5.5 Developer Preview (Beta)"},
    {"5.50.4030.2400", "Internet Explorer 5.5 & Internet Tools Beta"},
    {"5.50.4134.600", "Internet Explorer 5.5"},
};

struct LanguageRow {
    int language;
    const char *code;
    const char *suffix; // none: the file of the fallback order
};

// A row's code feeds GetLanguageCode and its suffix feeds FindLanguageFile; a null suffix makes
// "_uk." the first file tried.
const LanguageRow kLanguages[] = {
    {7, "de", "_de."},  {10, "sp", "_sp."}, {11, "fi", nullptr}, {12, "fr", "_fr."}, {14, "hu", "_hu."},
    {16, "it", "_it."}, {19, "nl", "_nl."}, {20, "no", nullptr}, {21, "pl", "_pl."}, {22, "pt", "_pg."},
};

const LanguageRow *RowOf(int language)
{
    // Linear search: the first row with the number wins, and null comes back when there is none.
    for (const LanguageRow &row : kLanguages) {
        if (row.language == language)
            return &row;
    }
    return nullptr;
}

} // namespace

int ESysUtil::GetFileVersionText(char *buffer, std::size_t size, const char *)
{
    // Whatever the file, the buffer gets "not available" and the result is 1.
    ESysCopyText(buffer, size, "not available");
    return 1;
}

int ESysUtil::GetSystemFileVersion(char *buffer, std::size_t size, const char *name) const
{
    // The name is appended to the system directory with no separator added.
    return GetFileVersionText(buffer, size, (std::string(GetSystemDir()) + (name ? name : "")).c_str());
}

int ESysUtil::CompareFileVersion(const char *, int, int, int, int)
{
    return 2;
}

bool ESysUtil::IsIEVersionAtLeast(int v1, int v2, int v3, int v4) const
{
    const int result = CompareFileVersion((std::string(GetSystemDir()) + "Shdocvw.dll").c_str(), v1, v2, v3, v4);
    // Both -1 and 2 from the comparison count as not reaching the version.
    return result != -1 && result != 2;
}

const char *ESysUtil::GetIEReleaseName(int v1, int v2, int v3, int v4)
{
    static thread_local const char *last = "";
    char version[64];
    // Example: 5, 50, 4134, 600 formats as "5.50.4134.600" and matches the table's last row.
    std::snprintf(version, sizeof version, "%d.%d.%d.%d", v1, v2, v3, v4);
    for (const Release &row : kReleases) {
        if (std::strcmp(row.version, version) == 0) {
            last = row.name;
            break;
        }
    }
    // The result is kept per thread: a version missing from the table returns the name of this
    // thread's previous match, or "" if there has been none.
    return last;
}

std::int32_t ESysUtil::GetCommonControlsVersion(std::uint32_t *major, std::uint32_t *minor)
{
    if (!major || !minor)
        return static_cast<std::int32_t>(0x80070057); // E_INVALIDARG
    return static_cast<std::int32_t>(0x80004005);     // E_FAIL: there is no comctl32 to ask
}

const char *ESysUtil::GetLanguageCode(int language)
{
    const LanguageRow *row = RowOf(language);
    // Any number not in the table gives "uk".
    return row ? row->code : "uk";
}

std::string ESysUtil::FindLanguageFile(const char *name, const char *extension, int language,
                                       const char *directory) const
{
    std::string dir = directory ? directory : GetModuleDir();
    // A '/' is added only to a given directory; the module directory is used as returned.
    if (directory && !dir.empty() && dir.back() != '/')
        dir += '/';
    const LanguageRow *row = RowOf(language);
    const char *first = row && row->suffix ? row->suffix : "_uk.";
    // The preferred suffix comes first, then a fixed order, so it may be tried twice. Example:
    // language 12, name "help", extension "txt" and directory "/opt/app" try
    // "/opt/app/help_fr.txt", then "_de.", "_uk." and so on; the first file that exists is
    // returned, else an empty string.
    for (const char *suffix : {first, "_de.", "_uk.", "_nl.", "_sp.", "_fr.", "_it.", "_pl.", "_hu.", "_pg."}) {
        const std::string path = dir + (name ? name : "") + suffix + (extension ? extension : "");
        if (FileExists(path.c_str()))
            return path;
    }
    return {};
}

int ESysUtil::ShowLanguageHelp(void *, const char *, int, unsigned, std::uintptr_t) const
{
    return 0;
}

std::string ESysUtil::LoadLanguageString(int, unsigned) const
{
    return {};
}

int ESysUtil::LoadStringInLanguageTo(int, unsigned, char *buffer, std::size_t size) const
{
    ESysCopyText(buffer, size, "");
    return 0;
}

std::string ESysUtil::LoadStringInLanguage(int language, unsigned id) const
{
    char buffer[1000];
    // As shown, the callee only empties the buffer, so this returns an empty string.
    LoadStringInLanguageTo(language, id, buffer, sizeof buffer);
    return buffer;
}

int ESysUtil::CompactPathToWidth(const std::function<int(std::string_view)> &measure, char *path, int width)
{
    if (!measure || !path)
        return 0;
    // A negative measure gives 0 with the path unchanged, and a path narrower than width gives 1
    // unchanged.
    const int full = measure(path);
    if (full < 0)
        return 0;
    if (full < width)
        return 1;
    const std::string text = path;
    const std::size_t slash = text.rfind('/');
    // The tail is "..." plus the last separator and name; the head is the text before that
    // separator, less its final character.
    std::string tail = slash == std::string::npos ? ".../" + text : "..." + text.substr(slash);
    std::string head = slash == std::string::npos || slash == 0 ? std::string() : text.substr(0, slash - 1);
    // Leading characters leave the tail until it fits, then trailing characters leave the head
    // until head plus tail is narrower than width. Example with length as measure and width 20:
    // "/home/user/docs/report.txt" gives tail ".../report.txt" and head "/home/user/doc", trimmed
    // to "/home", so the result has 19 characters.
    while (!tail.empty() && measure(tail) > width)
        tail.erase(0, 1);
    while (!head.empty() && measure(head + tail) >= width)
        head.pop_back();
    // The path buffer must hold 256 bytes, whatever the input's length.
    ESysCopyText(path, 256, head + tail);
    return 1;
}
