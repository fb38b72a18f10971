// The monitor's settings keys: defaults, the lines-per-column entry and the Save of the dialog.
#include "common/IniFile.h"
#include "companions/monitor/MonitorSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using monitor::MonitorSettings;
using monitor::ParseLinesPerColumn;

namespace {

// Each test gets its own temporary folder. The ini path names a file not yet created there, and
// settings reads and writes that file. dir, ini and settings are declared in that order because
// each one needs the one before it.
class Settings : public ::testing::Test {
protected:
    QByteArray fileText() const
    {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("ardena.ini"));
    MonitorSettings settings{ini};
};

TEST_F(Settings, DefaultsOfAMissingFile)
{
    // With no file every key takes its default, and AlternativeName returns its second argument.
    EXPECT_EQ(settings.Top(), 105);
    EXPECT_EQ(settings.Left(), 105);
    EXPECT_EQ(settings.LinesPerColumn(), 10);
    EXPECT_FALSE(settings.OnTop());
    EXPECT_EQ(settings.Transparency(), 230);
    EXPECT_EQ(settings.TapiUser(), "ardenamonitor");
    EXPECT_EQ(settings.TapiPassword(), "quompa");
    EXPECT_EQ(settings.LocalLinePassword(), "quompa");
    EXPECT_EQ(settings.AlternativeName("20", "Zentrale"), "Zentrale");
}

TEST_F(Settings, LogonKeysAndValuesTheCodeCannotUse)
{
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // LinesPerCol=0 reads as 10, Transparency=7 as 100 and OnTop=2 as false. TAPIPass under
    // [ar-monitor] is the TAPI password, while the one under [ardena] is the local line password.
    f.write("[ar-monitor]\r\nTAPIUser=mon\r\nTAPIPass=pw1\r\nLinesPerCol=0\r\nTransparency=7\r\nOnTop=2\r\n"
            "AlternativeName(20)=\r\n[ardena]\r\nTAPIPass=pw2\r\n");
    f.close();
    EXPECT_EQ(settings.TapiUser(), "mon");
    EXPECT_EQ(settings.TapiPassword(), "pw1");
    EXPECT_EQ(settings.LocalLinePassword(), "pw2");
    EXPECT_EQ(settings.LinesPerColumn(), 10);
    EXPECT_EQ(settings.Transparency(), 100);
    EXPECT_FALSE(settings.OnTop());
    // A name present with an empty value is returned as empty, not replaced by the fallback.
    EXPECT_EQ(settings.AlternativeName("20", "Zentrale"), ""); // present and empty
}

// What no int can hold counts as missing: the defaults, never an overflow.
TEST_F(Settings, NumbersOutOfRangeAreMissing)
{
    // Exponent forms, NaN and infinity each replace all four keys in a truncated file, and every
    // key must read as its default.
    for (const char *stored : {"1e12", "-1e12", "nan", "inf"}) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[ar-monitor]\r\nPosX=") + stored + "\r\nPosY=" + stored + "\r\nTransparency=" + stored
            + "\r\nLinesPerCol=" + stored + "\r\n");
        f.close();
        EXPECT_EQ(settings.Top(), 105) << stored;
        EXPECT_EQ(settings.Left(), 105) << stored;
        EXPECT_EQ(settings.Transparency(), 230) << stored;
        EXPECT_EQ(settings.LinesPerColumn(), 10) << stored;
    }
}

TEST_F(Settings, SaveWritesAllKeysAndDeletesEmptyNames)
{
    // Save gets an empty name for 201, so this older key must disappear.
    WriteIniValue(ini, "ar-monitor", "AlternativeName(201)", QStringLiteral("old"));
    EXPECT_TRUE(settings.Save(12, {"201", "23"}, {"", "Empfang"}, true, 180));
    // The whole file is compared, so the key order and the CRLF line ends are part of the expected
    // result.
    EXPECT_EQ(fileText(), "[ar-monitor]\r\nLinesPerCol=12\r\nAlternativeName(23)=Empfang\r\nOnTop=1\r\n"
                          "Transparency=180\r\n");
    // The first argument is read back as Top and the second as Left.
    settings.SavePosition(1200, 3000);
    EXPECT_EQ(settings.Top(), 1200);
    EXPECT_EQ(settings.Left(), 3000);
}

// A UTF-8 file without a mark whose one name outside ASCII becomes plain
// text in the same Save that adds a Cyrillic name: the file must never pass
// through ASCII alone, or it would turn code page and refuse the new name.
TEST_F(Settings, SaveKeepsAUtf8FileUtf8WhileItsOnlyWideNameBecomesAscii)
{
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[ar-monitor]\nAlternativeName(201)=Empfang S\xC3\xBC" "d\n");
    }
    // Precondition: the file as it stands can already take a Cyrillic letter.
    ASSERT_TRUE(IniFileCannotStore(ini, {QStringLiteral("\u0440")}).isEmpty());
    EXPECT_TRUE(settings.Save(10, {"201", "202"}, {"Empfang Sued", QStringLiteral("\u0440\u043e\u0434\u0430\u0436")},
                              false, 230));
    EXPECT_EQ(settings.AlternativeName("201", ""), "Empfang Sued");
    EXPECT_EQ(settings.AlternativeName("202", ""), QStringLiteral("\u0440\u043e\u0434\u0430\u0436"));
    // The new name is stored as UTF-8 bytes, and the file's LF line end is kept.
    EXPECT_TRUE(fileText().contains("AlternativeName(202)=\xD1\x80\xD0\xBE\xD0\xB4\xD0\xB0\xD0\xB6\n"));
}

TEST(LinesPerColumnEntry, CutDownToTheWholeNumber)
{
    // The fraction is cut toward negative infinity: 12.7 gives 12 and -2.5 gives -3. Surrounding
    // blanks are ignored, and text that is not a number or is empty gives no value.
    EXPECT_EQ(ParseLinesPerColumn("12.7"), 12);
    EXPECT_EQ(ParseLinesPerColumn("8"), 8);
    EXPECT_EQ(ParseLinesPerColumn("-2.5"), -3);
    EXPECT_EQ(ParseLinesPerColumn(" 4 "), 4);
    EXPECT_EQ(ParseLinesPerColumn("abc"), std::nullopt);
    EXPECT_EQ(ParseLinesPerColumn(""), std::nullopt);
}

} // namespace
