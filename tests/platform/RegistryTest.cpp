// Registry stand-in: values across processes, enumeration, deletion, machine-hive ownership,
// hand-made hive files, a full disk and a lock that is never given back.
#include "platform/Registry.h"
#include "tests/support/FullDisk.h"
#include "tests/support/StoppedLockHolder.h"
#include "tests/support/TimeBounds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::Hive;
using platform::Registry;

namespace {

// Each test gets a fresh temporary directory with no hive files; the user hive's path lies in a
// subdirectory that does not exist yet, so a user-hive write must create it.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        machine_ = dir_.filePath("machine.reg");
        // Overwrite flag 1, so a path left behind by an earlier test is replaced.
        setenv("ARDENA_MACHINE_HIVE", machine_.toLocal8Bit().constData(), 1);
        setenv("ARDENA_USER_HIVE", dir_.filePath("user/user.reg").toLocal8Bit().constData(), 1);
    }
    // Replaces the machine hive with raw bytes, so a test can start from a hand-written file.
    void put(const QByteArray &bytes) const
    {
        QFile f(machine_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Gives an empty array when the hive cannot be opened, for example when it has not been
    // written yet.
    QByteArray contents() const
    {
        QFile f(machine_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString machine_;
};

// kServer is a QString for building paths by concatenation; kKey and kSub are plain char arrays
// because the case structs below hold const char pointers.
const QString kServer = "Software\\Orvex\\TAPI Server";
const char kKey[] = "Software\\Orvex\\TAPI Server";
const char kSub[] = "Software\\Orvex\\TAPI Server\\Client";

// The child writes and exits before the parent reads anything, so the values can reach the parent
// only through the hive files.
TEST_F(RegistryTest, ValuesWrittenByAnotherProcessAreRead)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The strings hold a quote, a backslash and a line break, so the stored form must escape
        // them and read them back unchanged.
        const bool ok = Registry::writeString(Hive::Machine, kServer, "Server", "cti.example \"one\"\\two") &&
                        Registry::writeDword(Hive::Machine, kServer + "\\Client", "Port", 7202) &&
                        Registry::writeString(Hive::User, kServer + "\\Client", "User", "line\nbreak");
        // _exit ends the child without returning into gtest, so the child's copy of the fixture is
        // never torn down and no test result is reported from it.
        _exit(ok ? 0 : 1);
    }
    // The exit status proves that all three writes succeeded in the child.
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Key path and value name are both matched regardless of case.
    EXPECT_EQ(Registry::readString(Hive::Machine, "software\\orvex\\tapi server", "SERVER"),
              QString("cti.example \"one\"\\two"));
    EXPECT_EQ(Registry::readDword(Hive::Machine, kServer + "\\Client", "Port"), 7202u);
    EXPECT_EQ(Registry::readString(Hive::User, kServer + "\\Client", "User"), QString("line\nbreak"));
    // Types do not mix, and hives are apart.
    EXPECT_FALSE(Registry::readString(Hive::Machine, kServer + "\\Client", "Port"));
    EXPECT_FALSE(Registry::readDword(Hive::Machine, kServer, "Server"));
    // The value exists in the machine hive only, so the user hive has none.
    EXPECT_FALSE(Registry::readString(Hive::User, kServer, "Server"));
}

TEST_F(RegistryTest, EnumeratesAndDeletes)
{
    ASSERT_TRUE(Registry::writeString(Hive::User, "Software\\A\\One", "x", "1"));
    ASSERT_TRUE(Registry::writeString(Hive::User, "Software\\A\\Two", "y", "2"));
    ASSERT_TRUE(Registry::writeDword(Hive::User, "Software\\A", "n", 5));
    ASSERT_TRUE(Registry::writeString(Hive::User, "Software\\A", "m", ""));
    ASSERT_TRUE(Registry::createKey(Hive::User, "Software\\A\\Empty"));

    // Subkeys are listed in the order they were made, not sorted; the key made by createKey with
    // no values is listed too.
    EXPECT_EQ(Registry::subKeys(Hive::User, "Software\\A"), QStringList({"One", "Two", "Empty"}));
    // An empty path stands for the top of the hive.
    EXPECT_EQ(Registry::subKeys(Hive::User, ""), QStringList({"Software"}));
    // The key is looked up in lower case, yet the names come back as they were written and in
    // write order.
    EXPECT_EQ(Registry::valueNames(Hive::User, "software\\a"), QStringList({"n", "m"}));
    EXPECT_EQ(Registry::readString(Hive::User, "Software\\A", "m"), QString(""));

    // Writing a name that already exists replaces its value, so there are still two names.
    ASSERT_TRUE(Registry::writeDword(Hive::User, "Software\\A", "n", 6)); // overwrite keeps one value
    EXPECT_EQ(Registry::valueNames(Hive::User, "Software\\A").size(), 2);
    // Deletion also ignores case, so "N" removes "n"; deleting it again returns false because
    // nothing is left to remove.
    EXPECT_TRUE(Registry::deleteValue(Hive::User, "Software\\A", "N"));
    EXPECT_FALSE(Registry::deleteValue(Hive::User, "Software\\A", "n"));
    EXPECT_EQ(Registry::valueNames(Hive::User, "Software\\A"), QStringList({"m"}));

    // Deleting a key removes its whole subtree and leaves its parent.
    EXPECT_TRUE(Registry::deleteKey(Hive::User, "Software\\A"));
    EXPECT_FALSE(Registry::keyExists(Hive::User, "Software\\A\\One"));
    EXPECT_TRUE(Registry::keyExists(Hive::User, "Software"));
    EXPECT_FALSE(Registry::readString(Hive::User, "Software\\A\\Two", "y"));
}

// Root writes any file, so the refusal can only come from the hive's owner not matching the
// writer.
TEST_F(RegistryTest, MachineHiveRefusesWritesFromOtherUsers)
{
    ASSERT_TRUE(Registry::writeString(Hive::Machine, kServer, "Server", "mine"));
    struct stat st {};
    ASSERT_EQ(stat(machine_.toLocal8Bit().constData(), &st), 0);
    // The hive file is created with mode 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // Giving the file to another owner needs root, so without root only the mode check above is
    // done.
    if (geteuid() != 0)
        GTEST_SKIP() << "handing the hive to another owner needs root";
    // After this the file belongs to a user other than the one running the test.
    ASSERT_EQ(chown(machine_.toLocal8Bit().constData(), 4242, 4242), 0);
    EXPECT_FALSE(Registry::writeString(Hive::Machine, kServer, "Server", "theirs"));
    EXPECT_FALSE(Registry::deleteValue(Hive::Machine, kServer, "Server"));
    EXPECT_FALSE(Registry::deleteKey(Hive::Machine, kServer));
    // Each refused change left the value in place.
    EXPECT_EQ(Registry::readString(Hive::Machine, kServer, "Server"), QString("mine"));
    // The user hive is not affected.
    EXPECT_TRUE(Registry::writeString(Hive::User, kServer, "Server", "user"));
}

// ---- hand-made hives ----

// What a person reads in a hive written by hand.
struct ReadCase {
    // Test-name suffix; also the only thing PrintTo shows.
    const char *name;
    // Raw bytes of the hand-written hive.
    const char *file;
    const char *key;
    const char *value;
    // Expected string read; nullopt means no string value is found.
    std::optional<QString> text;
    // Expected dword read; nullopt means no dword value is found.
    std::optional<std::uint32_t> number;
};

// Shows only the case name, so gtest does not print the raw hive bytes when a case fails.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

// Combines the fixture's temporary hives with one ReadCase per run.
class HandMadeRead : public RegistryTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(HandMadeRead, ReadsWhatAPersonWouldRead)
{
    const ReadCase &c = GetParam();
    put(c.file);
    // Both typed reads are checked, so a string case must also give no number and a dword case no
    // text.
    EXPECT_EQ(Registry::readString(Hive::Machine, c.key, c.value), c.text);
    EXPECT_EQ(Registry::readDword(Hive::Machine, c.key, c.value), c.number);
}

// For example, "dword: 1c22" reads as hex 1c22 = 7202; nine hex digits do not fit 32 bits and are
// refused; a line ending in a backslash carries data onto the next line, yet a header or a quoted
// name there starts afresh; a header missing its closing bracket leaves the following values under
// no key; "@" names the value read with an empty name.
INSTANTIATE_TEST_SUITE_P(
    Forms, HandMadeRead,
    ::testing::Values(
        ReadCase{"blanks_around_equals", "[Software\\Orvex\\TAPI Server]\n\"Login\" = \"boss\"\n", kKey, "Login",
                 "boss", {}},
        ReadCase{"indented_value", "[Software\\Orvex\\TAPI Server]\n\t  \"Login\"=\"boss\"  \n", kKey, "login",
                 "boss", {}},
        ReadCase{"header_with_trailing_blanks", "[Software\\Orvex\\TAPI Server\\Client ]  \n\"Server\"=\"pbx\"\n",
                 kSub, "Server", "pbx", {}},
        ReadCase{"value_after_header_with_blank_is_not_the_parents",
                 "[Software\\Orvex\\TAPI Server]\n[Software\\Orvex\\TAPI Server\\Client] \n\"Server\"=\"pbx\"\n", kKey,
                 "Server", {}, {}},
        ReadCase{"type_name_in_capitals", "[Software\\Orvex\\TAPI Server]\n\"CtiPort\"=DWORD:00001C22\n", kKey,
                 "CtiPort", {}, 7202u},
        ReadCase{"short_dword", "[Software\\Orvex\\TAPI Server]\n\"CtiPort\" = dword: 1c22\n", kKey, "CtiPort", {},
                 7202u},
        ReadCase{"dword_not_hex", "[Software\\Orvex\\TAPI Server]\n\"CtiPort\"=dword:zz\n", kKey, "CtiPort", {}, {}},
        ReadCase{"dword_of_nine_digits", "[Software\\Orvex\\TAPI Server]\n\"CtiPort\"=dword:100001c22\n", kKey,
                 "CtiPort", {}, {}},
        ReadCase{"dword_empty", "[Software\\Orvex\\TAPI Server]\n\"CtiPort\"=dword:\n", kKey, "CtiPort", {}, {}},
        ReadCase{"unknown_type", "[Software\\Orvex\\TAPI Server]\n\"Blob\"=hex:01,02,03\n", kKey, "Blob", {}, {}},
        ReadCase{"text_with_trailing_junk", "[Software\\Orvex\\TAPI Server]\n\"Login\"=\"boss\" x\n", kKey, "Login",
                 {}, {}},
        ReadCase{"unclosed_text", "[Software\\Orvex\\TAPI Server]\n\"Login\"=\"boss\n", kKey, "Login", {}, {}},
        ReadCase{"comment_is_no_value", "[Software\\Orvex\\TAPI Server]\n; \"Login\"=\"boss\"\n", kKey, "Login", {},
                 {}},
        ReadCase{"value_after_broken_header_belongs_nowhere",
                 "[Software\\Orvex\\TAPI Server]\n[Software\\Orvex\\TAPI Server\\Client\n\"Server\"=\"pbx\"\n", kKey,
                 "Server", {}, {}},
        ReadCase{"header_after_data_ending_in_backslash",
                 "[Software\\Orvex\\TAPI Server]\n\"Blob\"=hex:01,\\\n[Software\\Orvex\\TAPI Server\\Client]\n"
                 "\"Server\"=\"pbx\"\n",
                 kSub, "Server", "pbx", {}},
        ReadCase{"value_after_data_ending_in_backslash",
                 "[Software\\Orvex\\TAPI Server]\n\"Blob\"=hex:01,\\\n\"Login\"=\"boss\"\n", kKey, "Login", "boss",
                 {}},
        ReadCase{"default_value_at", "[Software\\Orvex\\TAPI Server]\n@ = \"dflt\"\n", kKey, "", "dflt", {}},
        ReadCase{"later_line_wins", "[Software\\Orvex\\TAPI Server]\n\"Login\"=\"a\"\n\"LOGIN\"=\"b\"\n", kKey, "Login",
                 "b", {}},
        ReadCase{"mark_and_cr_lf", "\xEF\xBB\xBFREGEDIT4\r\n\r\n[Software\\Orvex\\TAPI Server]\r\n\"Login\"=\"Z\xC3\xBC\"\r\n",
                 kKey, "Login", QString::fromUtf8("Z\xC3\xBC"), {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A change touches only its own lines; every other line stays, in its place.
struct RewriteCase {
    // Test-name suffix; also the only thing PrintTo shows.
    const char *name;
    const char *before;
    // A plain function pointer: the captureless lambdas in the cases convert to it.
    bool (*change)();
    const char *after;
};

// Shows only the case name, so a failure does not dump whole hives.
void PrintTo(const RewriteCase &c, std::ostream *os) { *os << c.name; }

class HandMadeRewrite : public RegistryTest, public ::testing::WithParamInterface<RewriteCase> {};

// The file after the change must equal the expected bytes exactly, so every untouched line, blank
// and spelling is checked.
TEST_P(HandMadeRewrite, KeepsEveryOtherLine)
{
    const RewriteCase &c = GetParam();
    put(c.before);
    EXPECT_TRUE(c.change());
    EXPECT_EQ(contents(), QByteArray(c.after));
}

// Holds comment lines starting with ';' and with '#', an indented value with a broken dword, a
// value spread over two lines, a blank line, a header with a trailing blank and an unrelated key.
const char kHandMade[] = "REGEDIT4\n"
                         "; set up by hand\n"
                         "[Software\\Orvex\\TAPI Server]\n"
                         "\"Login\" = \"boss\"\n"
                         "  \"CtiPort\"=DWORD:zz\n"
                         "\"Wide\"=hex(2):41,00,\\\n"
                         "  42,00\n"
                         "\n"
                         "[Software\\Orvex\\TAPI Server\\Client] \n"
                         "\t\"Server\" = \"pbx\"\n"
                         "# a note\n"
                         "[Software\\Other]\n"
                         "\"Keep\"=\"me\"\n";

// Traced: a new value goes after the key's last value line, past the continued line and before the
// blank line; a replaced value gets a single line in plain form, 7300 = hex 1c84 and no indent,
// under the name as first spelt; deleting a key removes everything up to a header outside it,
// including the subkey and its "# a note"; a later duplicate name is dropped; a hive with CR LF
// and no final newline gets CR LF endings; a new key gets an empty header for each missing
// ancestor, each after a blank line.
INSTANTIATE_TEST_SUITE_P(
    Changes, HandMadeRewrite,
    ::testing::Values(
        RewriteCase{"new_value_after_the_keys_last",
                    kHandMade, [] { return Registry::writeDword(Hive::Machine, kKey, "RegCheck", 1); },
                    "REGEDIT4\n; set up by hand\n[Software\\Orvex\\TAPI Server]\n\"Login\" = \"boss\"\n"
                    "  \"CtiPort\"=DWORD:zz\n\"Wide\"=hex(2):41,00,\\\n  42,00\n\"RegCheck\"=dword:00000001\n\n"
                    "[Software\\Orvex\\TAPI Server\\Client] \n\t\"Server\" = \"pbx\"\n# a note\n"
                    "[Software\\Other]\n\"Keep\"=\"me\"\n"},
        RewriteCase{"value_replaced_whatever_its_form",
                    kHandMade, [] { return Registry::writeDword(Hive::Machine, kKey, "ctiport", 7300); },
                    "REGEDIT4\n; set up by hand\n[Software\\Orvex\\TAPI Server]\n\"Login\" = \"boss\"\n"
                    "\"CtiPort\"=dword:00001c84\n\"Wide\"=hex(2):41,00,\\\n  42,00\n\n"
                    "[Software\\Orvex\\TAPI Server\\Client] \n\t\"Server\" = \"pbx\"\n# a note\n"
                    "[Software\\Other]\n\"Keep\"=\"me\"\n"},
        RewriteCase{"value_of_the_subkey_under_its_header",
                    kHandMade, [] { return Registry::writeString(Hive::Machine, kSub, "Server", "pbx2"); },
                    "REGEDIT4\n; set up by hand\n[Software\\Orvex\\TAPI Server]\n\"Login\" = \"boss\"\n"
                    "  \"CtiPort\"=DWORD:zz\n\"Wide\"=hex(2):41,00,\\\n  42,00\n\n"
                    "[Software\\Orvex\\TAPI Server\\Client] \n\"Server\"=\"pbx2\"\n# a note\n"
                    "[Software\\Other]\n\"Keep\"=\"me\"\n"},
        RewriteCase{"value_over_lines_deleted_whole",
                    kHandMade, [] { return Registry::deleteValue(Hive::Machine, kKey, "Wide"); },
                    "REGEDIT4\n; set up by hand\n[Software\\Orvex\\TAPI Server]\n\"Login\" = \"boss\"\n"
                    "  \"CtiPort\"=DWORD:zz\n\n"
                    "[Software\\Orvex\\TAPI Server\\Client] \n\t\"Server\" = \"pbx\"\n# a note\n"
                    "[Software\\Other]\n\"Keep\"=\"me\"\n"},
        RewriteCase{"key_deleted_with_every_line_under_it",
                    kHandMade, [] { return Registry::deleteKey(Hive::Machine, kKey); },
                    "REGEDIT4\n; set up by hand\n[Software\\Other]\n\"Keep\"=\"me\"\n"},
        RewriteCase{"second_line_of_a_name_dropped",
                    "[Software\\Orvex\\TAPI Server]\n\"Login\"=\"a\"\n\"Port\"=dword:1\n\"LOGIN\" = \"b\"\n",
                    [] { return Registry::writeString(Hive::Machine, kKey, "Login", "c"); },
                    "[Software\\Orvex\\TAPI Server]\n\"Login\"=\"c\"\n\"Port\"=dword:1\n"},
        RewriteCase{"mark_and_cr_lf_kept",
                    "\xEF\xBB\xBFREGEDIT4\r\n\r\n[Software\\Orvex\\TAPI Server]\r\n\"Login\"=\"a\"",
                    [] { return Registry::writeString(Hive::Machine, kKey, "Server", "b"); },
                    "\xEF\xBB\xBFREGEDIT4\r\n\r\n[Software\\Orvex\\TAPI Server]\r\n\"Login\"=\"a\"\r\n"
                    "\"Server\"=\"b\"\r\n"},
        RewriteCase{"new_key_at_the_end",
                    "; only a comment", [] { return Registry::writeString(Hive::Machine, kSub, "Server", "b"); },
                    "; only a comment\n\n[Software]\n\n[Software\\Orvex]\n\n[Software\\Orvex\\TAPI Server]\n\n"
                    "[Software\\Orvex\\TAPI Server\\Client]\n\"Server\"=\"b\"\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// "Software\\Orvex" has no header of its own, but the headers under it are enough for keyExists
// and subKeys to report it.
TEST_F(RegistryTest, KeysOfAHandMadeHive)
{
    put(kHandMade);
    EXPECT_TRUE(Registry::keyExists(Hive::Machine, "Software\\Orvex"));
    EXPECT_EQ(Registry::subKeys(Hive::Machine, ""), QStringList({"Software"}));
    EXPECT_EQ(Registry::subKeys(Hive::Machine, "Software"), QStringList({"Orvex", "Other"}));
    EXPECT_EQ(Registry::subKeys(Hive::Machine, kKey), QStringList({"Client"}));
    // Names are listed even when their data is broken, as with the bad dword, or spread over two
    // lines.
    EXPECT_EQ(Registry::valueNames(Hive::Machine, kKey), QStringList({"Login", "CtiPort", "Wide"}));
    EXPECT_FALSE(Registry::writeString(Hive::Machine, " \\ /", "x", "1")) << "a key without a name holds no value";
    // The refused write above changed nothing in the file.
    EXPECT_EQ(contents(), QByteArray(kHandMade));
}

// Headers with blank and padded parts: each part is read trimmed, and a
// part left empty is dropped, wherever a path comes from.
const char kPadded[] = "REGEDIT4\n"
                       "[A\\ \\B]\n"
                       "\"One\"=\"1\"\n"
                       "[ A \\  \\B\\C ]\n"
                       "\"Two\"=\"2\"\n"
                       "; kept\n"
                       "[a\\b]\n"
                       "\"Three\"=\"3\"\n"
                       "[A\\\t\\ B \\D]\n"
                       "\"Four\"=\"4\"\n";

// Every key reached from the top by subKeys, with its values; a key reached
// twice, or a 21st key (more than these hives hold), ends it instead of looping.
QStringList WalkFromTheTop(Hive hive)
{
    // Lines of the form "key name=text", in the order the walk reaches them.
    QStringList reached;
    // Keys already visited; compared without case, matching how the registry looks keys up.
    QStringList seen;
    std::function<void(const QString &)> walk = [&](const QString &key) {
        // The bound is checked before the key is added to seen.
        if (seen.contains(key, Qt::CaseInsensitive) || seen.size() > 20) {
            reached << "again: " + key;
            return;
        }
        seen << key;
        for (const QString &name : Registry::valueNames(hive, key))
            reached << key + " " + name + "=" + Registry::readString(hive, key, name).value_or("?");
        for (const QString &sub : Registry::subKeys(hive, key))
            walk(key.isEmpty() ? sub : key + '\\' + sub);
    };
    walk(QString());
    return reached;
}

TEST_F(RegistryTest, BlankPartsOfAPathCountForNothing)
{
    put(kPadded);
    // Both headers for A\\B add to a single key, which the walk visits once.
    EXPECT_EQ(WalkFromTheTop(Hive::Machine),
              QStringList({"A\\B One=1", "A\\B Three=3", "A\\B\\C Two=2", "A\\B\\D Four=4"}));
    EXPECT_EQ(Registry::subKeys(Hive::Machine, "A\\ "), QStringList({"B"}));

    // Every spelling names A\\B: a different case, padding, a blank or tab part, a doubled
    // separator, a forward slash, or separators at either end.
    for (const char *spelling : {"A\\B", "a\\b", " A \\ B ", "A\\ \\B", "A\\\\B", "A/B", "\\A\\B\\", "A\\\t\\B"}) {
        SCOPED_TRACE(spelling);
        EXPECT_TRUE(Registry::keyExists(Hive::Machine, spelling));
        EXPECT_EQ(Registry::readString(Hive::Machine, spelling, "One"), "1");
        EXPECT_EQ(Registry::readString(Hive::Machine, spelling, "Three"), "3");
        EXPECT_EQ(Registry::readString(Hive::Machine, QString(spelling) + "\\ C", "Two"), "2");
        EXPECT_EQ(Registry::valueNames(Hive::Machine, spelling), QStringList({"One", "Three"}));
        EXPECT_EQ(Registry::subKeys(Hive::Machine, spelling), QStringList({"C", "D"}));
    }
    // A blank inside a part is kept, so "B C" is a key of its own that does not exist.
    EXPECT_FALSE(Registry::keyExists(Hive::Machine, "A\\B C"));
    EXPECT_EQ(contents(), QByteArray(kPadded)) << "reading writes nothing";
}

// Writes made through other spellings change only their own lines, and every header keeps the
// spelling it had in the file.
TEST_F(RegistryTest, WritesUnderPaddedHeadersKeepTheOtherLines)
{
    put(kPadded);
    // A\\B's values sit under two headers; the new value goes after "Three", the last value under
    // the later header "[a\\b]".
    ASSERT_TRUE(Registry::writeString(Hive::Machine, " a\\ \\b ", "Five", "5"));
    // The line is rewritten under the name as it is spelt in the file, "Two", not "two".
    ASSERT_TRUE(Registry::writeString(Hive::Machine, "A\\B\\C", "two", "22"));
    // D already exists, so createKey adds nothing to the file.
    ASSERT_TRUE(Registry::createKey(Hive::Machine, "A \\ B\\D"));
    // Each change in its own line; the headers stay as they were spelt.
    QByteArray after = QByteArray(kPadded)
                           .replace("\"Two\"=\"2\"", "\"Two\"=\"22\"")
                           .replace("\"Three\"=\"3\"\n", "\"Three\"=\"3\"\n\"Five\"=\"5\"\n");
    EXPECT_EQ(contents(), after);
    EXPECT_EQ(WalkFromTheTop(Hive::Machine),
              QStringList({"A\\B One=1", "A\\B Three=3", "A\\B Five=5", "A\\B\\C Two=22", "A\\B\\D Four=4"}));

    // Removes the padded C header, its value and the comment after it, up to the next header,
    // which belongs to another key.
    ASSERT_TRUE(Registry::deleteKey(Hive::Machine, "a\\ b \\ \\c"));
    EXPECT_EQ(contents(), after.replace("[ A \\  \\B\\C ]\n\"Two\"=\"22\"\n; kept\n", ""));
}

// A header is one line: a key path with a line break in it would write a
// header of another key (or one that no look-up finds), so it is refused.
TEST_F(RegistryTest, AKeyPathWithALineBreakIsRefused)
{
    // A line break in a key path would start a new line inside a header, so the writes are refused
    // and the file and its value stay as they were.
    const QByteArray hive = "REGEDIT4\n[Software\\Orvex\\TAPI Server]\n\"Server\"=\"good\"\n";
    put(hive);
    const QString into = "Junk\n[" + kServer;
    EXPECT_FALSE(Registry::writeString(Hive::Machine, into, "Server", "evil"));
    EXPECT_FALSE(Registry::writeDword(Hive::Machine, "Line\nBreak", "X", 1));
    EXPECT_FALSE(Registry::createKey(Hive::Machine, into));
    EXPECT_EQ(contents(), hive);
    EXPECT_EQ(Registry::readString(Hive::Machine, kServer, "Server"), "good");
    // A carriage return inside a part stays on the header's line.
    EXPECT_TRUE(Registry::writeString(Hive::Machine, "A\\Carriage\rReturn\r", "Y", "1"));
    EXPECT_EQ(Registry::readString(Hive::Machine, "a\\carriage\rreturn", "Y"), "1");
}

// ---- writes that cannot be done ----

TEST(RegistryFullDisk, FailedWriteLeavesEachHiveByteForByte)
{
    // Skipped unless the FullDisk helper could set up its file system, which needs root.
    testsupport::FullDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    const QByteArray machine = "REGEDIT4\n\n[Software\\Orvex\\TAPI Server]\n\"Server\"=\"pbx\"\n";
    const QByteArray user = "REGEDIT4\n\n[Software\\Orvex\\TAPI Server\\Client]\n\"CustomUserName\"=\"ann\"\n";
    ASSERT_TRUE(disk.put("machine.reg", machine));
    ASSERT_TRUE(disk.put("user.reg", user));
    setenv("ARDENA_MACHINE_HIVE", qPrintable(disk.path("machine.reg")), 1);
    setenv("ARDENA_USER_HIVE", qPrintable(disk.path("user.reg")), 1);
    // The disk is filled only after both hives are written, so they exist but no further write
    // fits.
    ASSERT_TRUE(disk.fill());

    const QString big(8000, 'x'); // more than a page: never fits
    // Even a dword write and a deleteKey, which would make its hive smaller, fail on the full
    // disk.
    EXPECT_FALSE(Registry::writeDword(Hive::Machine, kKey, "RegCheck", 1));
    EXPECT_FALSE(Registry::writeString(Hive::Machine, kKey, "Server", big));
    EXPECT_FALSE(Registry::writeString(Hive::User, kSub, "CustomUserName", big));
    EXPECT_FALSE(Registry::deleteKey(Hive::User, kSub));
    EXPECT_EQ(disk.contents("machine.reg"), machine);
    EXPECT_EQ(disk.contents("user.reg"), user);
    EXPECT_EQ(Registry::readString(Hive::Machine, kKey, "Server"), QString("pbx"));
    // Only the filler, the two hives and their lock files are there; the lock files stay on disk.
    EXPECT_EQ(QDir(disk.path("")).entryList(QDir::Files | QDir::Hidden),
              QStringList({".filler", "machine.reg", "machine.reg.lock", "user.reg", "user.reg.lock"}))
        << "no temporary file is left behind";
}

// A process stopped while it holds the hive's lock: the write gives up after
// a bounded wait; reading never waits.
TEST_F(RegistryTest, HeldLockFailsTheWriteAfterABoundedWait)
{
    // The lock file is the hive's path plus ".lock", held by a process that is stopped and never
    // lets it go.
    put("[Software\\Orvex\\TAPI Server]\n\"Server\"=\"pbx\"\n");
    testsupport::StoppedLockHolder holder(QFile::encodeName(machine_ + ".lock"));
    ASSERT_TRUE(holder.holding());

    const auto start = std::chrono::steady_clock::now();
    // Run on its own thread, so the read below can go ahead while the write is waiting.
    auto write = std::async(std::launch::async,
                            [] { return Registry::writeDword(Hive::Machine, kKey, "RegCheck", 1); });
    // The read returns the value even though the write is still waiting for the lock.
    EXPECT_EQ(Registry::readString(Hive::Machine, kKey, "Server"), QString("pbx"));
    // If the write is not back within the hang guard derived from kLockWaitMs, it is treated as
    // waiting for ever.
    const bool returned = write.wait_for(std::chrono::milliseconds(test::hangGuardMs(Registry::kLockWaitMs)))
                          == std::future_status::ready;
    const auto waited = std::chrono::steady_clock::now() - start;
    // The future returned by std::async blocks in its destructor until the task ends, so the lock
    // must be released before an assertion can leave the test.
    holder.release(); // also for a write still waiting
    ASSERT_TRUE(returned) << "the write waited for ever";
    EXPECT_FALSE(write.get());
    EXPECT_TRUE(test::endedByItsLimit(test::msOf(waited), Registry::kLockWaitMs));
    // The failed write left the file byte for byte as before.
    EXPECT_EQ(contents(), QByteArray("[Software\\Orvex\\TAPI Server]\n\"Server\"=\"pbx\"\n"));

    // Once the lock is released, the same write succeeds.
    EXPECT_TRUE(Registry::writeDword(Hive::Machine, kKey, "RegCheck", 1));
}

} // namespace
