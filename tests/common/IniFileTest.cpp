// Settings file: private-profile read rules (table), writes that keep the rest, file mode,
// UTF-8 with and without the byte-order mark, UTF-16, characters the code page lacks and a full disk.
#include "common/IniFile.h"
#include "tests/support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One row of the read table: the file's raw bytes, what to read, and what ReadIniValue must return
// given the default "dflt".
struct ReadCase {
    const char *name;
    const char *content; // nullptr: no file at all
    const char *section;
    const char *key;
    QString expected;
};

// n copies of 'v', for values at and beyond the length limit.
QString longValue(int n) { return QString(n, 'v'); }

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    // A missing file yields the text "(missing)", so a comparison with expected bytes fails with a
    // readable value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    // A failed ASSERT here leaves only this helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, Reads)
{
    const ReadCase &c = GetParam();
    // Each case gets its own empty directory, removed when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    // The content is written as raw bytes with no conversion, so each case controls encoding and
    // line ends exactly.
    if (c.content) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
    }
    // "dflt" makes a fall-back visible, which tells a missing key from a present empty value.
    EXPECT_EQ(ReadIniValue(file, c.section, c.key, "dflt"), c.expected);
}

// ReadCase keeps only a pointer, so these strings live at namespace scope to outlive every test
// that uses c_str(). Each holds one key whose value is n 'v's.
const std::string k1023 = "[ardena]\r\nDebugFile=" + longValue(1023).toStdString() + "\r\n";
const std::string k1500 = "[ardena]\r\nDebugFile=" + longValue(1500).toStdString() + "\r\n";

// The rows cover these rules: names match without case, blanks around names and values are
// dropped, and comment lines and keys of later sections are ignored. A value is cut to 1023
// characters (1500 in, 1023 out). The lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniReadTest,
    ::testing::Values(
        ReadCase{"missing_file", nullptr, "ardena", "SQLServer", "dflt"},
        ReadCase{"missing_section", "[other]\r\nSQLServer=x\r\n", "ardena", "SQLServer", "dflt"},
        ReadCase{"missing_key", "[ardena]\r\nPosX=1\r\n", "ardena", "SQLServer", "dflt"},
        ReadCase{"present_empty_value", "[ardena]\r\nSQLServer=\r\n", "ardena", "SQLServer", ""},
        ReadCase{"names_without_case", "[ARDENA]\r\nsqlserver=db1\r\n", "ardena", "SQLServer", "db1"},
        ReadCase{"blanks_around_trimmed", "[ardena]\r\n  SQLServer =  db2  \r\n", "ardena", "SQLServer", "db2"},
        ReadCase{"key_of_later_section_not_taken", "[ardena]\r\nPosX=1\r\n[ar-monitor]\r\nSQLServer=x\r\n",
                 "ardena", "SQLServer", "dflt"},
        ReadCase{"comment_line_is_no_key", "[ardena]\r\n;SQLServer=x\r\n", "ardena", "SQLServer", "dflt"},
        ReadCase{"unix_line_ends", "[ardena]\nSQLServer=db3\n", "ardena", "SQLServer", "db3"},
        ReadCase{"windows_1252_text", "[ardena]\r\nTAPIUser=M\xfcller\r\n", "ardena", "TAPIUser",
                 QString::fromUtf8("M\xc3\xbcller")},
        // The bytes where the code page leaves Latin-1, and one it leaves empty.
        ReadCase{"windows_1252_high_bytes", "[ardena]\r\nTAPIUser=\x80\x8e\x9f\x81\r\n", "ardena", "TAPIUser",
                 QString::fromUtf8("\xe2\x82\xac\xc5\xbd\xc5\xb8\xc2\x81")},
        ReadCase{"utf8_mark_first_section", "\xEF\xBB\xBF[ardena]\r\nSQLServer=db4\r\n", "ardena", "SQLServer", "db4"},
        ReadCase{"utf8_mark_text_is_utf8", "\xEF\xBB\xBF[ardena]\nTAPIUser=\xC5\x81ukasz \xE2\x82\xAC\n", "ardena",
                 "TAPIUser", QString::fromUtf8("\xC5\x81ukasz \xE2\x82\xAC")},
        ReadCase{"value_of_1023_whole", k1023.c_str(), "ardena", "DebugFile", longValue(1023)},
        ReadCase{"longer_value_cut_to_1023", k1500.c_str(), "ardena", "DebugFile", longValue(1023)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IniWriteTest, CreatesFileWithOwnerOnlyModeAndReadsBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    // A new file is created with one section header and the keys in write order.
    WriteIniValue(file, "ardena", "SQLServer", QString("db.local"));
    WriteIniValue(file, "ardena", "PosX", QString("1980"));
    EXPECT_EQ(ReadIniValue(file, "ardena", "SQLServer", ""), "db.local");
    // A missing key with the numeric default 0 reads as the text "0".
    EXPECT_EQ(ReadIniValue(file, "ardena", "PosY", 0), "0");
    EXPECT_EQ(ReadIniValue(file, "ardena", "PosX", 0), "1980");
    struct stat st {};
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &st), 0);
    // The permission bits must be exactly 0600: owner read and write, nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[ardena]\r\nSQLServer=db.local\r\nPosX=1980\r\n"));
}

// Hand-edited files keep their form: a write that changes nothing does not
// rewrite them, and one that does keeps their Unix line ends.
TEST(IniWriteTest, ValueAlreadyThereLeavesTheFileUntouched)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    const QByteArray handMade("[ardena]\nSQLServer=db\nPosX = 1500\nPosY=1200\n");
    // Reads the current bytes, or empty bytes if the file cannot be opened.
    const auto contents = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(handMade);
    }
    // PosY already holds 1200, so the file must stay byte for byte, its Unix line ends included.
    WriteIniValue(file, "ardena", "PosY", QString("1200"));
    EXPECT_EQ(contents(), handMade);
    // The same value in another form is still written, in the writer's form.
    WriteIniValue(file, "ardena", "PosX", QString("1500"));
    EXPECT_EQ(contents(), QByteArray("[ardena]\nSQLServer=db\nPosX=1500\nPosY=1200\n"));
}

// A Windows-1252 file takes what the code page has; a character it lacks is
// refused, never written as "?": nothing is written, not even a new file.
TEST(IniWriteTest, CodePageFileRefusesWhatItLacksAndNamesIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    const QString fits = QString::fromUtf8("\xe2\x82\xac \xc5\xbd \xc3\xbc"); // euro, Z caron, u umlaut
    const QString lacks = QString::fromUtf8("\xd1\x80\xd0\xbe\xd1\x80 S\xc3\xbc" "d \xe2\x82\xac \xf0\x9f\x98\x80");
    // The write is refused up front: WriteIniValue returns false and the new file is never
    // created.
    EXPECT_FALSE(WriteIniValue(file, "ardena", "TAPIUser", lacks));
    EXPECT_FALSE(QFile::exists(file));
    // The result holds each character the code page lacks once, in order of first appearance
    // across all the texts. The fitting text adds none.
    EXPECT_EQ(IniFileCannotStore(file, {lacks, fits}), QString::fromUtf8("\xd1\x80\xd0\xbe\xf0\x9f\x98\x80"));
    // The message lists each character with its U+ code, then the path on its own line, then a
    // request to replace or remove them, with lines joined by CRLF.
    EXPECT_EQ(IniFileCannotStoreMessage(file, IniFileCannotStore(file, {lacks})),
              QString::fromUtf8("The settings file cannot store these characters: \xd1\x80 (U+0440), "
                                "\xd0\xbe (U+043E), \xf0\x9f\x98\x80 (U+1F600)\r\n") +
                  file + "\r\nPlease replace or remove them.");

    // A new file holding only fitting characters is written in Windows-1252, one byte per
    // character, with CRLF ends.
    ASSERT_TRUE(WriteIniValue(file, "ardena", "TAPIUser", fits));
    const QByteArray before("[ardena]\r\nTAPIUser=\x80 \x8e \xfc\r\n");
    EXPECT_EQ(bytesOf(file), before);
    // A later refused write leaves those bytes untouched, and the stored value still reads back as
    // it was written.
    EXPECT_FALSE(WriteIniValue(file, "ardena", "TAPIPass", lacks));
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(ReadIniValue(file, "ardena", "TAPIUser", ""), fits);
}

// Text a Linux editor wrote: UTF-8 without a mark. Read as UTF-8 and written
// back in the same form, every byte but the changed value's as it was: line
// ends, blanks, comments and a last line without an end included.
TEST(IniWriteTest, Utf8FileWithoutMarkReadsAndRewritesAsUtf8)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    const QByteArray before("# written by vi\n[ar-monitor]\nAlternativeName(201)=Empfang S\xc3\xbc""d\n"
                            "AlternativeName(20) = \xd0\x9e\xd1\x84\xd0\xb8\xd1\x81  \nLinesPerCol=10");
    // The file holds a '#' comment line, blanks around one name and value, and no line end after
    // its last line.
    writeBytes(file, before);
    EXPECT_EQ(ReadIniValue(file, "ar-monitor", "AlternativeName(201)", ""), QString::fromUtf8("Empfang S\xc3\xbc""d"));
    EXPECT_EQ(ReadIniValue(file, "ar-monitor", "AlternativeName(20)", ""),
              QString::fromUtf8("\xd0\x9e\xd1\x84\xd0\xb8\xd1\x81"));
    // A UTF-8 file can store any character, so nothing is reported.
    EXPECT_EQ(IniFileCannotStore(file, {QString::fromUtf8("\xd1\x80 \xf0\x9f\x98\x80")}), QString());

    // Only the changed value's bytes differ, and the last line stays without an end.
    ASSERT_TRUE(WriteIniValue(file, "ar-monitor", "LinesPerCol", QString("8")));
    QByteArray expected = before;
    expected.replace("LinesPerCol=10", "LinesPerCol=8");
    EXPECT_EQ(bytesOf(file), expected);
    ASSERT_TRUE(WriteIniValue(file, "ar-monitor", "AlternativeName(21)", QString::fromUtf8("\xd1\x80\xd0\xbe\xd0\xb4 \xe2\x82\xac")));
    // A new key goes after the section's last line. The writer first ends that line with the
    // file's own "\n", then adds the key with "\n".
    expected += "\nAlternativeName(21)=\xd1\x80\xd0\xbe\xd0\xb4 \xe2\x82\xac\n";
    EXPECT_EQ(bytesOf(file), expected);
}

// A file is Windows-1252 unless its bytes outside ASCII are valid UTF-8.
TEST(IniReadFormTest, WhichBytesAreUtf8)
{
    // Each row is written over the same file in turn and its one value read back. A lead byte
    // without valid followers, or a cut sequence, makes the whole file Windows-1252; ASCII-only
    // text reads the same either way.
    const struct {
        const char *name;
        QByteArray bytes;
        QString value;
    } rows[] = {
        {"cp1252_umlaut", "[a]\nk=S\xfc""d\n", QString::fromUtf8("S\xc3\xbc""d")},
        {"cp1252_pair_not_utf8", "[a]\nk=\xc3\x28\n", QString::fromUtf8("\xc3\x83(")},
        {"cp1252_cut_sequence", "[a]\nk=\xe2\x82\n", QString::fromUtf8("\xc3\xa2\xe2\x80\x9a")},
        {"utf8_umlaut", "[a]\nk=S\xc3\xbc""d\n", QString::fromUtf8("S\xc3\xbc""d")},
        {"utf8_cyrillic", "[a]\r\nk=\xd0\x9e\r\n", QString::fromUtf8("\xd0\x9e")},
        {"ascii_only", "[a]\nk=plain\n", "plain"},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    for (const auto &row : rows) {
        writeBytes(file, row.bytes);
        EXPECT_EQ(ReadIniValue(file, "a", "k", ""), row.value) << row.name;
    }
}

// A file that begins with the mark holds UTF-8: a rewrite keeps the mark and
// writes every character, also those the code page lacks.
TEST(IniWriteTest, FileWithUtf8MarkStaysUtf8)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF[ardena]\r\nSQLServer=db\r\nTAPIUser=M\xC3\xBCller\r\n");
    }
    // The new key is appended at the end of its section with the file's CRLF ends, and the mark
    // stays once at the start.
    EXPECT_TRUE(WriteIniValue(file, "ardena", "TAPIPass", QString::fromUtf8("\xC5\x81\xD0\x98\xE2\x82\xAC")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF[ardena]\r\nSQLServer=db\r\nTAPIUser=M\xC3\xBCller\r\n"
                                      "TAPIPass=\xC5\x81\xD0\x98\xE2\x82\xAC\r\n"));
    EXPECT_EQ(ReadIniValue(file, "ardena", "TAPIUser", ""), QString::fromUtf8("M\xC3\xBCller"));
}

// A file saved as "Unicode" (UTF-16 behind its mark, either byte order) is
// read, and written back in its own form: never with lines of single bytes
// added to it.
TEST(IniWriteTest, Utf16FileReadsAndStaysUtf16)
{
    // Both byte orders run, each in a fresh directory.
    for (const auto order : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        QTemporaryDir dir;
        const QString file = dir.filePath("ardena.ini");
        const QByteArray mark = order == QStringConverter::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
        // Encodes the text alone; the mark is put in front by hand, once, as in the file.
        const auto utf16 = [order](const QString &text) { return QByteArray(QStringEncoder(order)(text)); };
        writeBytes(file, mark + utf16(QString::fromUtf8("[ardena]\r\nSQLServer=db\r\nTAPIUser=M\xC3\xBCller\r\n")));
        EXPECT_EQ(ReadIniValue(file, "ardena", "TAPIUser", ""), QString::fromUtf8("M\xC3\xBCller"));
        // UTF-16 can hold any character, so nothing is reported.
        EXPECT_TRUE(IniFileCannotStore(file, {QString::fromUtf8("\xD1\x80")}).isEmpty());
        // A write to a new section appends a blank line, the section header and the key, all in
        // the file's UTF-16 with CRLF ends.
        EXPECT_TRUE(WriteIniValue(file, "ar-monitor", "PosX", QString::fromUtf8("\xD1\x80")));
        EXPECT_EQ(bytesOf(file), mark + utf16(QString::fromUtf8("[ardena]\r\nSQLServer=db\r\nTAPIUser=M\xC3\xBCller\r\n"
                                                                "\r\n[ar-monitor]\r\nPosX=\xD1\x80\r\n")));
    }
}

// On a full disk a write fails, says so, and leaves the file as it was: the
// server name and the passwords are never lost for a window position.
TEST(IniWriteTest, FullDiskLeavesTheFileByteForByte)
{
    testsupport::FullDisk disk;
    // The helper needs root to mount its small file system; without root the test is skipped, not
    // failed.
    if (!disk.ready())
        GTEST_SKIP() << "mounting a file system needs root";
    const QByteArray before("[ardena]\r\nSQLServer=db.local\r\nTAPIPass=secret\r\nPosX=1980\r\n");
    ASSERT_TRUE(disk.put("ardena.ini", before));
    // From here on the disk has no free space, so any write that needs space must fail.
    ASSERT_TRUE(disk.fill());

    // A change, a removal (nullopt) and a new file each fail.
    EXPECT_FALSE(WriteIniValue(disk.path("ardena.ini"), "ardena", "PosX", QString("2000")));
    EXPECT_FALSE(WriteIniValue(disk.path("ardena.ini"), "ardena", "PosX", std::nullopt));
    EXPECT_FALSE(WriteIniValue(disk.path("new.ini"), "ardena", "PosX", QString("2000")));
    // Writing the value already there needs no space, so it succeeds.
    EXPECT_TRUE(WriteIniValue(disk.path("ardena.ini"), "ardena", "PosX", QString("1980"))) << "nothing to write";
    EXPECT_EQ(disk.contents("ardena.ini"), before);
    EXPECT_FALSE(QFile::exists(disk.path("new.ini")));
    // Only the filler and the original file remain, so a failed write leaves no temporary or
    // partial file behind.
    EXPECT_EQ(QDir(disk.path("")).entryList(QDir::Files | QDir::Hidden), QStringList({".filler", "ardena.ini"}));
}

TEST(IniWriteTest, ReplacesAndRemovesKeysKeepingOtherLines)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; kept comment\r\n[ardena]\r\nSQLServer=old\r\nDebugFile=d.txt\r\n\r\n"
                "[ar-monitor]\r\nAlternativeName(12)=Desk 12\r\nOnTop=1\r\n");
    }
    // The section and key match without case, and the rewritten line takes the spelling given
    // here.
    WriteIniValue(file, "ARDENA", "sqlserver", QString("new"));
    // A new key goes after the section's last key, before the blank line that precedes the next
    // section.
    WriteIniValue(file, "ardena", "TAPIUser", QString("M\u00fcller"));
    // nullopt removes the key's whole line; removing a key that is not there changes nothing.
    WriteIniValue(file, "ar-monitor", "AlternativeName(12)", std::nullopt);
    WriteIniValue(file, "ar-monitor", "NotThere", std::nullopt);
    // A new section is appended at the end, after a blank line.
    WriteIniValue(file, "ar-selector", "PosX", QString("0"));

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("; kept comment\r\n[ardena]\r\nsqlserver=new\r\nDebugFile=d.txt\r\n"
                                      "TAPIUser=M\xfcller\r\n\r\n[ar-monitor]\r\nOnTop=1\r\n\r\n"
                                      "[ar-selector]\r\nPosX=0\r\n"));
    EXPECT_EQ(ReadIniValue(file, "ar-monitor", "AlternativeName(12)", "gone"), "gone");
}

// A value to write, and what reading it back must give.
struct LineBreakCase {
    const char *name;
    QString value;
    QString readBack;
};

class IniLineBreakTest : public ::testing::TestWithParam<LineBreakCase> {};

// A value pasted with line breaks stays one key: nothing it holds becomes a
// key or section of its own, and every other key reads back as it was.
TEST_P(IniLineBreakTest, ValueStaysOnItsLine)
{
    const LineBreakCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    const QByteArray before = "[ar-monitor]\r\nPosX=105\r\nOnTop=0\r\n\r\n[ardena2]\r\nSQLServer=real.db\r\n";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // The value goes into the first section; the checks below make sure no other key or section
    // appeared or changed.
    WriteIniValue(file, "ar-monitor", "AlternativeName(21)", c.value);

    EXPECT_EQ(ReadIniValue(file, "ar-monitor", "AlternativeName(21)", "dflt"), c.readBack);
    EXPECT_EQ(ReadIniValue(file, "ar-monitor", "PosX", "dflt"), "105");
    EXPECT_EQ(ReadIniValue(file, "ar-monitor", "OnTop", "dflt"), "0");
    EXPECT_EQ(ReadIniValue(file, "ardena2", "SQLServer", "dflt"), "real.db");
    // A section named inside the value must not come to exist.
    EXPECT_EQ(ReadIniValue(file, "ardena", "SQLServer", "dflt"), "dflt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    const QList<QByteArray> lines = after.split('\n');
    // The file must have exactly one line more than before: the new key's.
    EXPECT_EQ(lines.size(), before.split('\n').size() + 1) << after.constData(); // one line per key
    // Dropping each line's last character strips the CR of a CRLF end, so any CR left was inside a
    // line.
    for (const QByteArray &line : lines)
        EXPECT_FALSE(line.left(line.size() - 1).contains('\r')) << after.constData();
}

// CR and LF each become a space, so CRLF gives two spaces. A trailing break becomes blanks that
// reading trims, and text after a NUL is dropped. The NUL case passes its length, 7 + 1 + 2 + 9 =
// 19, so the NUL and what follows it stay in the QString.
INSTANTIATE_TEST_SUITE_P(
    Writer, IniLineBreakTest,
    ::testing::Values(
        LineBreakCase{"cr_lf_key", "Support\r\nPosX=9000", "Support  PosX=9000"},
        LineBreakCase{"lone_cr", "Support\rPosX=9000", "Support PosX=9000"},
        LineBreakCase{"lone_lf", "Support\nOnTop=1", "Support OnTop=1"},
        LineBreakCase{"new_section", "x]\r\n[ardena]\r\nSQLServer=evil.db", "x]  [ardena]  SQLServer=evil.db"},
        LineBreakCase{"nul_ends_value", QString::fromUtf16(u"Support\0\r\nPosX=9000", 19), "Support"},
        LineBreakCase{"trailing_break", "Support\r\n", "Support"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(IniWriteTest, NamesStayOnTheirLineToo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ardena.ini");
    // Line breaks in a key name become spaces too, so no PosX key is created.
    WriteIniValue(file, "ar-monitor", "AlternativeName(1\r\nPosX)", QString("a"));
    EXPECT_EQ(ReadIniValue(file, "ar-monitor", "PosX", "dflt"), "dflt");
    EXPECT_EQ(ReadIniValue(file, "ar-monitor", "AlternativeName(1  PosX)", "dflt"), "a");
}

TEST(IniPathTest, FollowsAppDataThenXdgConfig)
{
    // setenv changes this process's environment, so later tests still see XDG_CONFIG_HOME set.
    setenv("APPDATA", "/tmp/appdata", 1);
    // When APPDATA is set it wins, with a fixed folder and file name below it; without it,
    // XDG_CONFIG_HOME is used the same way.
    EXPECT_EQ(IniFilePath(), "/tmp/appdata/Ardena II/ardena.ini");
    unsetenv("APPDATA");
    setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(IniFilePath(), "/tmp/xdg/Ardena II/ardena.ini");
}

} // namespace
