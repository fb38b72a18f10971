// Tests of the notification record: layout by Windows version and the cut of its text fields.
#include "companions/tray/NotifyIconData.h"

#include <gtest/gtest.h>

using namespace tray;

// One case gives a raw GetVersion value with the record shape expected for it: wide or not,
// balloons or not, and cbSize.
struct VersionCase {
    const char *name;
    quint32 getVersion;
    bool wide, balloons;
    quint32 cbSize;
};

class RecordLayout : public testing::TestWithParam<VersionCase> {};

TEST_P(RecordLayout, FollowsTheVersion)
{
    const VersionCase &c = GetParam();
    const WindowsVersion v = GetWindowsVersion(c.getVersion);
    EXPECT_EQ(UsesWideRecord(v), c.wide);
    EXPECT_EQ(SupportsBalloons(v), c.balloons);
    // The size follows from the two flags alone. Both give 936, wide only 152, balloons only 488,
    // and neither 88.
    EXPECT_EQ(NotifyIconDataSize(SupportsBalloons(v), UsesWideRecord(v)), c.cbSize);
}

INSTANTIATE_TEST_SUITE_P(Windows, RecordLayout,
                         testing::Values(VersionCase{"win2000", 0x08930005u, true, true, 936},
                                         VersionCase{"xp", 0x0A280105u, true, true, 936},
                                         VersionCase{"nt4", 0x05650004u, true, false, 152},
                                         VersionCase{"win95", 0xC3B60004u, false, false, 88},
                                         VersionCase{"win98", 0xC0000A04u, false, false, 88},
                                         VersionCase{"me", 0xC0005A04u, false, true, 488}),
                         [](const auto &info) { return std::string(info.param.name); });

// Each field keeps one unit less than its capacity for the terminator: 127 of the tip, 63 of the
// old tip, 255 of the info text and 63 of its title. Wide and narrow records cut at the same
// place.
TEST(TextField, KeepsOneCharacterLessThanItsCapacity)
{
    const QString tip200(200, QLatin1Char('t'));
    EXPECT_EQ(CopyTextToBytes(tip200, TextFieldBytes(TipChars, true), true), tip200.left(127));
    EXPECT_EQ(CopyTextToBytes(tip200, TextFieldBytes(OldTipChars, true), true), tip200.left(63));
    EXPECT_EQ(CopyTextToBytes(tip200, TextFieldBytes(TipChars, false), false), tip200.left(127));
    EXPECT_EQ(CopyTextToBytes(tip200, TextFieldBytes(OldTipChars, false), false), tip200.left(63));
    const QString message300(300, QLatin1Char('m'));
    EXPECT_EQ(CopyTextToBytes(message300, TextFieldBytes(InfoChars, true), true).size(), 255);
    EXPECT_EQ(CopyTextToBytes(message300, TextFieldBytes(InfoTitleChars, true), true).size(), 63);
    // Empty text stays empty, and text well under capacity is returned whole.
    EXPECT_EQ(CopyTextToBytes(QString(), 256, true), QString());
    EXPECT_EQ(CopyTextToBytes(QStringLiteral("short"), 256, true), QStringLiteral("short"));
}

TEST(TextField, NeverSplitsASurrogatePair)
{
    // 126 letters and a character outside the basic plane: the pair would
    // straddle the cut at 127 units.
    const QString text = QString(126, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F4DE") + QStringLiteral("b");
    // 256 bytes of wide text hold 128 units, so 127 remain after the terminator. Unit 127 would be
    // the high half of the pair, so the whole pair is dropped and 126 letters are left.
    const QString cut = CopyTextToBytes(text, 256, true);
    EXPECT_EQ(cut, QString(126, QLatin1Char('a')));
}
