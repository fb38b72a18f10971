// ESysUtil: registry values, files and paths, programs, versions and language files on Linux.
#include "telephony/util/ESysUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Registry.h"

namespace {

using platform::Hive;

// Binary mode writes the bytes unchanged. The temporary stream is closed at the end of the
// statement, so the file is complete before the next call.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Returns the whole file; a file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points both registry hives at files in a fresh temporary directory through environment
// variables, so each test starts from empty hives. SetUp runs before any registry call in the test
// body.
class ESysUtilRegistry : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("ARDENA_MACHINE_HIVE", qPrintable(dir.filePath("machine.reg")), 1);
        setenv("ARDENA_USER_HIVE", qPrintable(dir.filePath("user.reg")), 1);
    }
    QTemporaryDir dir;
};

// A missing value, or a value of another type, reads as the default, and a number read as text
// gives an empty string and 0. Text reads return the number of characters copied: a size of 3
// keeps two plus the terminator. A second delete of the same value fails with -1.
TEST_F(ESysUtilRegistry, ValuesKeepTheirTypes)
{
    const char* key = "Software\\Orvex\\Tools";
    EXPECT_EQ(ESysUtil::ReadRegDword(Hive::User, key, "Count", 42), 42u);
    EXPECT_EQ(ESysUtil::WriteRegDword(Hive::User, key, "Count", 7), 0);
    EXPECT_EQ(ESysUtil::WriteRegString(Hive::User, key, "Name", "Kr\xfc"), 0);
    EXPECT_EQ(ESysUtil::ReadRegDword(Hive::User, key, "Count", 42), 7u);
    EXPECT_EQ(ESysUtil::ReadRegDword(Hive::User, key, "Name", 42), 42u) << "a text is no number";
    char text[8] = "x";
    EXPECT_EQ(ESysUtil::ReadRegString(Hive::User, key, "Count", text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(ESysUtil::ReadRegString(Hive::User, key, "Name", text, 3), 2);
    EXPECT_STREQ(text, "Kr");
    EXPECT_EQ(ESysUtil::ReadRegString(Hive::User, key, "Name", text, sizeof text), 3);
    EXPECT_STREQ(text, "Kr\xfc");
    EXPECT_EQ(ESysUtil::DeleteRegValue(Hive::User, key, "Count"), 0);
    EXPECT_EQ(ESysUtil::DeleteRegValue(Hive::User, key, "Count"), -1);
    EXPECT_EQ(ESysUtil::WriteRegDword(Hive::User, "Software\\Orvex\\Tools\\Sub\\Deeper", "x", 1), 0);
    // The tree delete removes the named subkey with all keys below it and keeps its parent.
    EXPECT_EQ(ESysUtil::DeleteRegKeyTree(Hive::User, "Software\\Orvex", "Tools"), 0);
    EXPECT_FALSE(platform::Registry::keyExists(Hive::User, "Software\\Orvex\\Tools\\Sub"));
    EXPECT_FALSE(platform::Registry::keyExists(Hive::User, "Software\\Orvex\\Tools"));
    EXPECT_TRUE(platform::Registry::keyExists(Hive::User, "Software\\Orvex"));
}

TEST_F(ESysUtilRegistry, ShellFolderAndProgramEntries)
{
    ESysUtil util;
    char folder[261];
    // Without a Shell Folders entry the folder is the module directory. Once the machine hive has
    // an entry, it is returned with a '/' added.
    EXPECT_EQ(util.GetShellFolder(folder, sizeof folder, "Personal"), 1);
    EXPECT_EQ(std::string(folder), util.GetModuleDir());
    ESysUtil::WriteRegString(Hive::Machine, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                             "Personal", "/home/operator/Documents");
    EXPECT_EQ(util.GetShellFolder(folder, sizeof folder, "Personal"), 1);
    EXPECT_STREQ(folder, "/home/operator/Documents/");

    // The firewall entry is a machine value named by the program path, holding the path,
    // ":*:Enabled:" and the description.
    EXPECT_EQ(ESysUtil::AddFirewallException("/opt/ardena/ar-caller", "Call bridge"), 0);
    char entry[128];
    ESysUtil::ReadRegString(Hive::Machine,
                            "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"
                            "StandardProfile\\AuthorizedApplications\\List",
                            "/opt/ardena/ar-caller", entry, sizeof entry);
    EXPECT_STREQ(entry, "/opt/ardena/ar-caller:*:Enabled:Call bridge");
}

TEST(ESysUtilFiles, WildcardsCopiesAndComparisons)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    // The common 1024-byte block puts each difference after the first kilobyte. "short.txt" is a
    // prefix of "a.log", so equal leading bytes alone must not make two files equal.
    const std::string block(1024, 'x');
    WriteFile(base + "a.log", block + "1");
    WriteFile(base + "b.log", block + "2");
    WriteFile(base + "c.txt", block + "1");
    EXPECT_EQ(ESysUtil::FileExists((base + "*.log").c_str()), 1);
    EXPECT_EQ(ESysUtil::FileExists((base + "*.ini").c_str()), 0);
    EXPECT_TRUE(ESysUtil::FilesEqual((base + "a.log").c_str(), (base + "c.txt").c_str()));
    EXPECT_FALSE(ESysUtil::FilesEqual((base + "a.log").c_str(), (base + "b.log").c_str()));
    EXPECT_FALSE(ESysUtil::FilesEqual((base + "a.log").c_str(), (base + "missing").c_str()));
    WriteFile(base + "short.txt", block);
    EXPECT_FALSE(ESysUtil::FilesEqual((base + "a.log").c_str(), (base + "short.txt").c_str()));

    // CopyFileIfChanged returns 1 when the contents already match and 0 after copying the
    // differing source over the target. ReplaceFileAtRestart with true copies at once and returns
    // 1.
    EXPECT_EQ(ESysUtil::CopyFileIfChanged((base + "a.log").c_str(), (base + "c.txt").c_str()), 1);
    EXPECT_EQ(ESysUtil::CopyFileIfChanged((base + "b.log").c_str(), (base + "c.txt").c_str()), 0);
    EXPECT_EQ(ReadFile(base + "c.txt"), block + "2");
    EXPECT_EQ(ESysUtil::ReplaceFileAtRestart((base + "a.log").c_str(), (base + "c.txt").c_str(), true), 1);
    EXPECT_EQ(ReadFile(base + "c.txt"), block + "1");
    EXPECT_EQ(ESysUtil::FileExists((base + "a.log").c_str()), 1) << "a copy first keeps the source";

    // Returns the number of files removed; the pattern leaves "c.txt" in place.
    EXPECT_EQ(ESysUtil::DeleteFilesMatching((base + "*.log").c_str()), 2);
    EXPECT_EQ(ESysUtil::FileExists((base + "*.log").c_str()), 0);
    EXPECT_EQ(ESysUtil::FileExists((base + "c.txt").c_str()), 1);
}

TEST(ESysUtilFiles, ModuleRelativePaths)
{
    ESysUtil util;
    const std::string dir = util.GetModuleDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // Only a path beginning with "./" is joined to the module directory, and the "./" is kept.
    // Other relative paths, and paths outside that directory, come back unchanged.
    EXPECT_EQ(util.MakeAbsolutePath("./lang/de.txt"), dir + "./lang/de.txt");
    EXPECT_EQ(util.MakeAbsolutePath("lang/de.txt"), "lang/de.txt");
    EXPECT_EQ(util.MakeRelativePath((dir + "lang/de.txt").c_str()), "./lang/de.txt");
    EXPECT_EQ(util.MakeRelativePath("/elsewhere/x"), "/elsewhere/x");
    EXPECT_EQ(ESysUtil::GetCurrentDir().back(), '/');
}

TEST(ESysUtilLanguage, CodesAndFiles)
{
    // Language 0 gives "uk", the same code as 9.
    const std::pair<int, const char*> codes[] = {{7, "de"},  {9, "uk"},  {10, "sp"}, {11, "fi"}, {12, "fr"},
                                                 {14, "hu"}, {16, "it"}, {19, "nl"}, {20, "no"}, {21, "pl"},
                                                 {22, "pt"}, {0, "uk"}};
    for (auto [language, code] : codes)
        EXPECT_STREQ(ESysUtil::GetLanguageCode(language), code) << language;

    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ESysUtil util;
    // With no files the result is empty. Language 22 maps to "pt" above, but its file carries
    // "_pg". A base with or without a trailing '/' gives a single '/' in the result.
    EXPECT_EQ(util.FindLanguageFile("help", "txt", 22, base.c_str()), "");
    WriteFile(base + "/help_uk.txt", "");
    WriteFile(base + "/help_nl.txt", "");
    // Portuguese files carry "_pg."; without one the fixed order decides.
    EXPECT_EQ(util.FindLanguageFile("help", "txt", 22, base.c_str()), base + "/help_uk.txt");
    WriteFile(base + "/help_pg.txt", "");
    EXPECT_EQ(util.FindLanguageFile("help", "txt", 22, base.c_str()), base + "/help_pg.txt");
    EXPECT_EQ(util.FindLanguageFile("help", "txt", 19, (base + "/").c_str()), base + "/help_nl.txt");
    EXPECT_EQ(util.LoadStringInLanguage(7, 100), "");
}

TEST(ESysUtilLanguage, CompactPathToWidth)
{
    // The width function counts one unit per character, so every width here is a character count.
    const auto chars = [](std::string_view text) { return int(text.size()); };
    char path[256] = "/home/operator/messages/today.txt";
    EXPECT_EQ(ESysUtil::CompactPathToWidth(chars, path, 100), 1);
    EXPECT_STREQ(path, "/home/operator/messages/today.txt");
    // At width 20 the middle directories become "...", giving the 19-character
    // "/home/.../today.txt". This shortened text is also the input to the last call.
    EXPECT_EQ(ESysUtil::CompactPathToWidth(chars, path, 20), 1);
    EXPECT_STREQ(path, "/home/.../today.txt");
    char shortPath[256] = "/a/averyveryverylongname.txt";
    // Here the result is the last 10 characters of the path.
    EXPECT_EQ(ESysUtil::CompactPathToWidth(chars, shortPath, 10), 1);
    EXPECT_STREQ(shortPath, "ngname.txt");
    // A width function that returns -1 makes the call fail with 0.
    EXPECT_EQ(ESysUtil::CompactPathToWidth([](std::string_view) { return -1; }, path, 10), 0);
}

TEST(ESysUtilPrograms, StartAndWait)
{
    QTemporaryDir dir;
    const std::string marker = dir.filePath("ran").toStdString();
    // The arguments are one string that passes "-c" and a quoted command to /bin/sh; the command
    // writes the marker file. Success returns 0 and a missing program returns -1.
    const std::string args = "-c \"echo started > '" + marker + "'\"";
    EXPECT_EQ(ESysUtil::RunProgramAndWait("/bin/sh", args.c_str(), false), 0);
    EXPECT_EQ(ReadFile(marker), "started\n");
    EXPECT_EQ(ESysUtil::StartProgram("/nonexistent/program", ""), -1);
    EXPECT_EQ(ESysUtil::RunProgramAndWait("/nonexistent/program", "", false), -1);
}

TEST(ESysUtilPrograms, WaitForMutex)
{
    ESysUtil util;
    const std::string name = "pylonex-test-" + std::to_string(getpid());
    // While nothing holds the name, both a zero wait and a 250 ms wait return -3.
    EXPECT_EQ(util.RunProgramAndWaitForMutex("/bin/true", "", false, name.c_str(), 0), -3);
    EXPECT_EQ(util.RunProgramAndWaitForMutex("/bin/true", "", false, name.c_str(), 250), -3);
    // Held by this process under the "Global\" name the program would take.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The leading zero byte of sun_path makes this an abstract Linux socket name. The length
    // covers the family field, that byte and the name, with no terminator.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string global = "Global\\" + name;
    std::memcpy(address.sun_path + 1, global.data(), global.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address),
                   socklen_t(offsetof(sockaddr_un, sun_path) + 1 + global.size())),
              0);
    // While the socket is bound the call returns 0. After close the name is free again, and a
    // missing program gives -1.
    EXPECT_EQ(util.RunProgramAndWaitForMutex("/bin/true", "", false, name.c_str(), 5000), 0);
    close(fd);
    EXPECT_EQ(util.RunProgramAndWaitForMutex("/nonexistent/program", "", false, name.c_str(), 100), -1);
}

TEST(ESysUtilVersions, NoVersionResourcesOnLinux)
{
    char text[32];
    EXPECT_EQ(ESysUtil::GetFileVersionText(text, sizeof text, "/bin/sh"), 1);
    EXPECT_STREQ(text, "not available");
    EXPECT_EQ(ESysUtil::CompareFileVersion("/bin/sh", 1, 0, 0, 0), 2);
    EXPECT_FALSE(ESysUtil().IsIEVersionAtLeast(4, 0, 0, 0));
    EXPECT_STREQ(ESysUtil::GetIEReleaseName(5, 50, 4134, 600), "Internet Explorer 5.5");
    EXPECT_STREQ(ESysUtil::GetIEReleaseName(9, 9, 9, 9), "Internet Explorer 5.5") << "no match keeps the last";
    EXPECT_STREQ(ESysUtil::GetIEReleaseName(4, 70, 1155, 0), "Internet Explorer 3.0");
    std::uint32_t major = 0, minor = 0;
    // A null first pointer and a call with both pointers return two different error values.
    EXPECT_EQ(ESysUtil::GetCommonControlsVersion(nullptr, &minor), std::int32_t(0x80070057));
    EXPECT_EQ(ESysUtil::GetCommonControlsVersion(&major, &minor), std::int32_t(0x80004005));
}

} // namespace
