// ESysUtil: module and working directories, relative paths, wildcard look-ups and file copies.
#include "telephony/util/ESysUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <glob.h>
#include <link.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

// A null path gives an empty File, and unique_ptr does not call fclose for a null pointer.
File Open(const char *path, const char *mode)
{
    return File(path ? std::fopen(path, mode) : nullptr, std::fclose);
}

// Every name the pattern matches; a pattern without wildcards matches itself when it exists.
std::vector<std::string> Matches(const char *pattern)
{
    std::vector<std::string> names;
    glob_t found{};
    // glob is called without GLOB_NOCHECK, so a pattern that matches nothing, like a null or empty
    // one, gives an empty list.
    if (pattern && *pattern && glob(pattern, 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i)
            names.emplace_back(found.gl_pathv[i]);
    }
    // globfree runs on every path, including when glob was skipped, because found starts
    // zero-initialised.
    globfree(&found);
    return names;
}

bool CopyContents(const char *source, const char *target)
{
    // The source is opened first, so a missing source leaves the target untouched rather than
    // truncated.
    File in = Open(source, "rb");
    if (!in)
        return false;
    File out = Open(target, "wb");
    // Opening with "wb" has already emptied the target; a later write failure leaves it partly
    // written.
    if (!out)
        return false;
    char block[8192];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, in.get())) > 0) {
        if (std::fwrite(block, 1, n, out.get()) != n)
            return false;
    }
    // A read error or a failed flush counts as failure even when every write succeeded.
    return !std::ferror(in.get()) && std::fflush(out.get()) == 0;
}

} // namespace

std::string ESysUtil::GetModulePath() const
{
    link_map *map = nullptr;
    // The held handle's link-map name is used when it is non-empty; otherwise the running
    // executable from /proc/self/exe is used.
    if (m_hInstance && dlinfo(m_hInstance, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        return map->l_name;
    char path[4096];
    // readlink writes no NUL, so only the returned count is used; longer paths are cut to 4095
    // bytes.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    return std::string(path, static_cast<std::size_t>(n));
}

std::string ESysUtil::GetModuleDir() const
{
    const std::string path = GetModulePath();
    // The trailing slash is kept: "/opt/app/bin/prog" gives "/opt/app/bin/". A path without a
    // slash gives an empty directory.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ESysUtil::GetCurrentDir()
{
    char path[4096];
    if (!getcwd(path, sizeof path))
        return {};
    std::string dir = path;
    if (dir.back() != '/')
        dir += '/';
    return dir;
}

std::string ESysUtil::MakeAbsolutePath(const char *path) const
{
    const std::string text = path ? path : "";
    // rfind at position 0 tests for a "./" prefix. "./data.ini" becomes "/opt/app/bin/./data.ini",
    // keeping the "./".
    return text.rfind("./", 0) == 0 ? GetModuleDir() + text : text;
}

std::string ESysUtil::MakeRelativePath(const char *path) const
{
    const std::string text = path ? path : "";
    const std::string dir = GetModuleDir();
    // The prefix is compared without case. "/opt/app/bin/x.ini" becomes "./x.ini"; with an empty
    // module directory nothing changes.
    if (!dir.empty() && text.size() >= dir.size() && strncasecmp(text.c_str(), dir.c_str(), dir.size()) == 0)
        return "./" + text.substr(dir.size());
    return text;
}

int ESysUtil::FileExists(const char *pattern)
{
    return Matches(pattern).empty() ? 0 : 1;
}

int ESysUtil::DeleteFilesMatching(const char *pattern)
{
    int deleted = 0;
    for (const std::string &name : Matches(pattern)) {
        struct stat info {};
        // lstat keeps directories out of the deletion, while a symbolic link is removed as a link;
        // the result is how many were deleted.
        if (lstat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && unlink(name.c_str()) == 0)
            ++deleted;
    }
    return deleted;
}

bool ESysUtil::FilesEqual(const char *first, const char *second)
{
    File a = Open(first, "rb");
    File b = Open(second, "rb");
    if (!a || !b)
        return false;
    char blockA[1024], blockB[1024];
    for (;;) {
        const std::size_t na = std::fread(blockA, 1, sizeof blockA, a.get());
        const std::size_t nb = std::fread(blockB, 1, sizeof blockB, b.get());
        // Both files are read in lockstep, so different lengths show up as different block sizes.
        if (na != nb || std::memcmp(blockA, blockB, na) != 0)
            return false;
        // Zero bytes from both means both ended together with every block equal.
        if (na == 0)
            return true;
    }
}

int ESysUtil::CopyFileOrSchedule(const char *source, const char *target)
{
    // The chmod result is not checked; a missing target simply stays missing.
    if (target)
        chmod(target, 0644); // "normal" attributes: writable again
    if (CopyContents(source, target))
        return 0;
    // The result of ReplaceFileAtRestart is ignored; 2 is returned whether or not it succeeded.
    ReplaceFileAtRestart(source, target, false);
    return 2;
}

int ESysUtil::CopyFileIfChanged(const char *source, const char *target)
{
    // A missing or unreadable target never counts as equal, so it is copied; 1 means no copy was
    // needed.
    return FilesEqual(source, target) ? 1 : CopyFileOrSchedule(source, target);
}

int ESysUtil::ReplaceFileAtRestart(const char *source, const char *target, bool copyFirst)
{
    if (!source || !target)
        return 0;
    // mkstemp needs the "XXXXXX" suffix and creates a unique file beside the target, so the final
    // rename stays within one directory.
    std::string temp = std::string(target) + ".kruXXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return 0;
    // Only the name is kept. The empty file holds the name until the source is moved or copied
    // over it.
    close(fd);
    // Without the copy the source itself is moved, as the delayed move would.
    const bool staged = copyFirst || rename(source, temp.c_str()) != 0 ? CopyContents(source, temp.c_str()) : true;
    // On any failure the temporary file is removed, and the target keeps its old contents.
    if (!staged || rename(temp.c_str(), target) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    return 1;
}
