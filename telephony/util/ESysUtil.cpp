// ESysUtil and ESysAccount: system queries answered from the Linux process and host.
#include "telephony/util/ESysUtil.h"

#include "platform/ComputerName.h"
#include "platform/UserName.h"
#include "telephony/util/AnsiText.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <grp.h>
#include <unistd.h>

namespace {

// The sub-authority Samba uses for Unix users (1) and groups (2) under authority 22.
constexpr std::uint8_t kUnixAuthority = 22;

// Strict comparison leaves room for the NUL: a 5-character text fits a length of 6 but not a
// length of 5.
bool FitsInto(std::string_view text, std::uint32_t *length)
{
    return length && text.size() < *length;
}

// Stores a text whole when it fits the buffer with its NUL; sets the length to the
// characters written (or needed, with the NUL) as the Windows account calls do.
bool StoreText(std::string_view text, char *buffer, std::uint32_t *length)
{
    // Nothing is written on failure. Example: "bob" with a length of 3 fails and the length
    // becomes 4. With a length of 4 it writes "bob" plus the NUL and sets the length to 3.
    if (!buffer || !FitsInto(text, length)) {
        if (length)
            *length = static_cast<std::uint32_t>(text.size() + 1);
        return false;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    *length = static_cast<std::uint32_t>(text.size());
    return true;
}

void Empty(char *buffer)
{
    if (buffer)
        *buffer = '\0';
}

// The account name of a user id in the code page; nothing without an account.
std::optional<std::string> AnsiAccountName(uid_t uid)
{
    // Only the account name is converted, and an id without an account never reaches the code-page
    // conversion.
    const auto account = AccountName(uid);
    if (!account)
        return std::nullopt;
    return AnsiText::FromQString(*account);
}

int LanguageOfCode(std::string_view code)
{
    // Several codes can share one id: the three Norwegian codes give 20, and "C" and "POSIX" give
    // the English id 9.
    static const struct { const char *code; int id; } table[] = {
        {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},
        {"el", 8},  {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"hu", 14},
        {"is", 15}, {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"no", 20}, {"nb", 20},
        {"nn", 20}, {"pl", 21}, {"pt", 22}, {"ro", 24}, {"ru", 25}, {"hr", 26}, {"sk", 27},
        {"sq", 28}, {"sv", 29}, {"th", 30}, {"tr", 31}, {"C", 9},   {"POSIX", 9},
    };
    // Only the part before the first "_", ".", "@" or ":" is compared. "de_DE.UTF-8" becomes "de"
    // and gives 7. "fr:en" gives 12. An empty or unknown code gives 0.
    const std::string_view lang = code.substr(0, code.find_first_of("_.@:"));
    for (const auto &row : table)
        if (lang == row.code)
            return row.id;
    return 0;
}

} // namespace

void ESysCopyText(char *buffer, std::size_t size, std::string_view text)
{
    // A null buffer or a zero size writes nothing, which also keeps size - 1 from wrapping around.
    if (!buffer || size == 0)
        return;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// ---- ESysAccount ----

ESid ESysAccount::SidOfUid(std::uint32_t uid)
{
    ESid sid;
    // SidOfUid(1000) turns into the text "S-1-22-1-1000" through GetSidText.
    sid.authority[5] = kUnixAuthority;
    sid.subAuthorities = {1, uid};
    return sid;
}

int ESysAccount::GetUserNameDomainSid(char *name, std::uint32_t *nameLength, char *domain,
                                      std::uint32_t *domainLength, char *sidText,
                                      std::uint32_t *sidLength)
{
    // All three outputs are emptied first, so a failure leaves empty texts behind. The exception
    // is a failure at the domain step: by then the name has already been stored.
    Empty(name);
    Empty(domain);
    Empty(sidText);
    const auto account = AnsiAccountName(geteuid());
    if (!account || !StoreText(*account, name, nameLength))
        return 0;
    if (!StoreText(ESysUtil::GetComputerName(), domain, domainLength)) {
        Empty(domain);
        return 0;
    }
    // GetSidText sets sidLength to the size it needs when the buffer is too small, so the caller
    // can still learn it while the result stays 1.
    if (!GetSidText(SidOfUid(geteuid()), sidText, sidLength))
        Empty(sidText);
    return 1;
}

int ESysAccount::GetDesktopUserNameDomainSid(char *name, std::uint32_t *nameLength, char *domain,
                                             std::uint32_t *domainLength, char *sidText,
                                             std::uint32_t *sidLength)
{
    return GetUserNameDomainSid(name, nameLength, domain, domainLength, sidText, sidLength);
}

int ESysAccount::GetSidText(const ESid &sid, char *text, std::uint32_t *length)
{
    if (!sid.IsValid() || !length)
        return 0;
    // The size is checked before anything is formatted. Two sub-authorities need 28 + 24 = 52
    // characters.
    const std::uint32_t needed = 28 + 12 * static_cast<std::uint32_t>(sid.subAuthorities.size());
    // A null text with a large enough length is handled like a buffer that is too small: the
    // needed size is returned and ENOSPC is set.
    if (*length < needed || !text) {
        *length = needed;
        errno = ENOSPC;
        return 0;
    }
    const std::uint8_t *a = sid.authority;
    // The revision field is not read; every text starts "S-1-".
    int n = std::snprintf(text, *length, "S-%lu-", 1UL);
    // The authority is written as twelve hex digits only when one of its two top bytes is set.
    // Otherwise the low four bytes are joined big-endian and written in decimal, so {0,0,0,0,0,22}
    // gives "22".
    if (a[0] != 0 || a[1] != 0) {
        n += std::snprintf(text + n, *length - n, "0x%02hx%02hx%02hx%02hx%02hx%02hx",
                           static_cast<unsigned short>(a[0]), static_cast<unsigned short>(a[1]),
                           static_cast<unsigned short>(a[2]), static_cast<unsigned short>(a[3]),
                           static_cast<unsigned short>(a[4]), static_cast<unsigned short>(a[5]));
    } else {
        const unsigned long value = (static_cast<unsigned long>(a[2]) << 24) |
                                    (static_cast<unsigned long>(a[3]) << 16) |
                                    (static_cast<unsigned long>(a[4]) << 8) | a[5];
        n += std::snprintf(text + n, *length - n, "%lu", value);
    }
    for (const std::uint32_t sub : sid.subAuthorities)
        n += std::snprintf(text + n, *length - n, "-%lu", static_cast<unsigned long>(sub));
    return 1;
}

std::optional<ESid> ESysAccount::SidFromText(const char *text)
{
    // At least three dashes are needed, so "S-1-22" is refused, while "S-1-22-1" passes with one
    // sub-authority.
    if (!text || !*text || std::count(text, text + std::strlen(text), '-') < 3)
        return std::nullopt;
    // The three-dash check guarantees that both strchr calls find a dash; p then points just after
    // "S-x-".
    const char *p = std::strchr(std::strchr(text, '-') + 1, '-') + 1;
    ESid sid;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (int i = 0; i < 6; ++i) {
            unsigned byte = 0;
            // Each authority byte comes from two hex digits after "0x"; a missing or non-hex pair
            // refuses the whole text.
            if (std::sscanf(p + 2 + 2 * i, "%2x", &byte) != 1)
                return std::nullopt;
            sid.authority[i] = static_cast<std::uint8_t>(byte);
        }
    } else {
        // In decimal form, bytes 2 to 5 are filled big-endian and bytes 0 and 1 stay 0. "22" gives
        // {0,0,0,0,0,22}.
        const unsigned long value = std::strtoul(p, nullptr, 10);
        for (int i = 0; i < 4; ++i)
            sid.authority[2 + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
    // Each later dash starts one sub-authority, up to 8. "S-1-22-1-1000" yields {1, 1000}.
    for (p = std::strchr(p, '-'); p && sid.subAuthorities.size() < 8; p = std::strchr(p + 1, '-'))
        sid.subAuthorities.push_back(static_cast<std::uint32_t>(std::strtoul(p + 1, nullptr, 10)));
    return sid;
}

int ESysAccount::GetAccountFromSidText(const char *sidText, char *name, char *domain)
{
    const auto sid = SidFromText(sidText);
    // Only authority byte 5 is checked, together with exactly two sub-authorities. The first
    // sub-authority picks user (1) or group (2), and the second is the id.
    if (!sid || sid->authority[5] != kUnixAuthority || sid->subAuthorities.size() != 2)
        return 0;
    const std::uint32_t id = sid->subAuthorities[1];
    std::string found;
    if (sid->subAuthorities[0] == 1) {
        const auto account = AnsiAccountName(id);
        if (!account)
            return 0;
        found = *account;
    } else if (sid->subAuthorities[0] == 2) {
        // getgrgid_r keeps the group's strings in this buffer; an entry that needs more makes it
        // fail and the call return 0.
        std::vector<char> buf(16384);
        group gr{};
        group *g = nullptr;
        if (getgrgid_r(id, &gr, buf.data(), buf.size(), &g) != 0 || !g)
            return 0;
        found = g->gr_name;
    } else {
        return 0;
    }
    // The caller's name and domain buffers are taken to hold 200 bytes; longer texts are cut to
    // 199 characters.
    ESysCopyText(name, 200, found);
    ESysCopyText(domain, 200, ESysUtil::GetComputerName());
    return 1;
}

int ESysAccount::GetQualifiedUserName(char *buffer, std::uint32_t *length)
{
    const auto account = AnsiAccountName(geteuid());
    // The qualified name is the bare account name, without a domain part.
    return account && StoreText(*account, buffer, length) ? 1 : 0;
}

int ESysAccount::GetQualifiedComputerName(char *buffer, std::uint32_t *length)
{
    // The zeroed array and the size - 1 passed to gethostname keep the last byte a NUL even when
    // the name is cut.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return 0;
    return StoreText(host, buffer, length) ? 1 : 0;
}

// ---- ESysUtil ----

ESysUtil::ESysUtil() : m_hInstance(dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD))
{
    // The handle of the main program stays valid for the process; nothing to close.
}

bool ESysUtil::IsAdmin() const
{
    return geteuid() == 0;
}

bool ESysUtil::IsElevated()
{
    return geteuid() == 0;
}

bool ESysUtil::GetElevationType(int *type)
{
    // Only a null pointer fails; the type is always 1. IsElevationFull and IsElevationLimited are
    // therefore always false, and IsElevationDefault is always true.
    if (!type)
        return false;
    *type = 1;
    return true;
}

bool ESysUtil::IsElevationDefault()
{
    int type = 0;
    return GetElevationType(&type) && type == 1;
}

bool ESysUtil::IsElevationFull()
{
    int type = 0;
    return GetElevationType(&type) && type == 2;
}

bool ESysUtil::IsElevationLimited()
{
    int type = 0;
    return GetElevationType(&type) && type == 3;
}

int ESysUtil::GetUILanguage() const
{
    // The first non-empty variable decides, even when its code is unknown. LANGUAGE="xx" gives 0
    // even if LANG is "de_DE".
    for (const char *var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *value = std::getenv(var);
        if (value && *value)
            return LanguageOfCode(value);
    }
    // With none of the variables set, the "C" locale is used and the result is the English id 9.
    return LanguageOfCode("C");
}

int ESysUtil::GetFileLanguage(const char *) const
{
    return 0;
}

const char *ESysUtil::GetSystemDir() const
{
    return "/usr/lib/";
}

void ESysUtil::AddBackslash(std::string &text)
{
    // An empty text stays empty; the separator added is a backslash, not "/".
    if (!text.empty() && text.back() != '\\')
        text += '\\';
}

int ESysUtil::GetClientComputerName(char *buffer, std::size_t size) const
{
    // The buffer is emptied before -1 is returned, so callers never read stale text.
    ESysCopyText(buffer, size, "");
    return -1;
}

std::string ESysUtil::GetComputerName()
{
    return AnsiText::FromQString(GetPlatformComputerName());
}

std::optional<std::string> ESysUtil::GetComputerNameExact()
{
    return AnsiText::FromQStringExact(GetPlatformComputerName());
}

std::string ESysUtil::GetUserName()
{
    return AnsiText::FromQString(::GetUserName());
}

std::optional<std::string> ESysUtil::GetUserNameExact()
{
    return AnsiText::FromQStringExact(::GetUserName());
}

const char *ESysUtil::StrStrNoCase(const char *text, const char *pattern)
{
    // A null text or pattern finds nothing.
    if (!text || !pattern)
        return nullptr;
    const std::size_t at = StrStrNoCase(std::string_view(text), std::string_view(pattern));
    return at == std::string_view::npos ? nullptr : text + at;
}

std::size_t ESysUtil::StrStrNoCase(std::string_view text, std::string_view pattern,
                                   std::size_t start)
{
    // A start at the very end is allowed: an empty pattern then returns that start, and any other
    // pattern finds nothing.
    if (start > text.size())
        return std::string_view::npos;
    if (pattern.empty())
        return start;
    // ASCII letters only: the result must not depend on the process's locale.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    // std::search compares the two texts after folding each character. Finding "LL" in "Hello"
    // gives 2.
    const auto it = std::search(text.begin() + start, text.end(), pattern.begin(), pattern.end(),
                                [&](char a, char b) { return upper(a) == upper(b); });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

long ESysUtil::FindNoCase(const char *text, const char *pattern, long start)
{
    // The start is checked against the text's length before the size_t conversion, so a negative
    // start or one past the NUL gives -1.
    if (!text || !pattern || start < 0 || static_cast<std::size_t>(start) > std::strlen(text))
        return -1;
    const std::size_t at = StrStrNoCase(std::string_view(text), std::string_view(pattern),
                                        static_cast<std::size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<long>(at);
}

void ESysUtil::OutputDebugString(std::string_view text)
{
    // Only the exact value "1" turns output on; the text is written as given, with no newline
    // added.
    const char *enabled = std::getenv("PYLONEX_DEBUG_OUTPUT");
    if (enabled && std::strcmp(enabled, "1") == 0)
        std::fprintf(stderr, "%.*s", static_cast<int>(text.size()), text.data());
}
