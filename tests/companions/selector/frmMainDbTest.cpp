// The selector window against the real database: buttons from `msn`, starts of the desk, position.
#include "companions/selector/frmMain.h"
#include "platform/gui/MessageBox.h"
#include "tests/platform/QtTestApp.h"
#include "tests/support/TempAppData.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TimeBounds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QThread>
#include <gtest/gtest.h>

using selector::DeskStarter;
using selector::frmMain;
using selector::MsnSelector;

namespace {

// Each test starts from a reset database and a fresh app-data folder whose ini names only the test
// server. ARDENA_ECHO_FILE points into a scratch folder. MessageBox is cleared and scripted until
// TearDown, so MessageBox::shown() lists only this test's boxes.
class SelectorDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QtTestApp();
        test::TestDatabase::reset();
        QDir().mkpath(appData.path() + QStringLiteral("/Ardena II"));
        // The ini uses CRLF line ends, as the byte-for-byte comparisons of iniText() further down
        // expect.
        writeIni("[ardena]\r\nSQLServer=" + test::TestDatabase::host().toLatin1() + "\r\n");
        // desk_echo reads this variable. The file lives in this test's scratch folder, so it is
        // absent until the first desk starts.
        qputenv("ARDENA_ECHO_FILE", echoFile().toLocal8Bit());
        MessageBox::clear();
        MessageBox::script();
    }
    void TearDown() override { MessageBox::unscript(); }

    void writeIni(const QByteArray &text)
    {
        QFile ini(appData.iniPath());
        // Truncate makes the given text the whole ini. A test that writes only [ar-selector] has
        // no [ardena] section at all.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
    }
    QByteArray iniText() const
    {
        QFile ini(appData.iniPath());
        // A missing or unreadable ini reads as an empty array.
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }
    static void setMsns(const QStringList &msns)
    {
        db::Connection root;
        // Every row is deleted first, so `msn` holds exactly the given rows and nothing from an
        // earlier test.
        test::TestDatabase::connectRoot(root, QStringLiteral("ardena_master"));
        root.Execute(QStringLiteral("delete from `msn`"));
        for (const QString &msn : msns)
            root.Execute(QStringLiteral("insert into `msn` (MSN) values (?)"), {msn});
    }
    QString echoFile() const { return scratch.filePath(QStringLiteral("echo.txt")); }
    // The lines desk_echo wrote, once there are n of them.
    QStringList waitForStarts(int n) const
    {
        // The file is polled every 20 ms until it has n lines or test::kHangGuardMs passes. A
        // short list is then returned, so the caller's comparison fails instead of hanging.
        QElapsedTimer t;
        t.start();
        QStringList lines;
        while (t.elapsed() < test::kHangGuardMs) {
            QFile f(echoFile());
            if (f.open(QIODevice::ReadOnly))
                lines = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
            if (lines.size() >= n)
                break;
            QThread::msleep(20);
        }
        return lines;
    }

    test::TempAppData appData;
    QTemporaryDir scratch;
};

// A left click on a widget, as the mouse gives it.
void click(QWidget *widget)
{
    // The press and release go to the widget's centre through sendEvent, so they are handled at
    // once, before click returns.
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

QStringList captions(const frmMain &w)
{
    QStringList out;
    // A disabled button gets "(off)" after its caption, so an empty slot reads "---(off)".
    for (const QPushButton *b : w.Command1)
        out << b->text() + (b->isEnabled() ? "" : "(off)");
    return out;
}

TEST_F(SelectorDbTest, ButtonsShowTheFirstFifteenMsnsInServerOrder)
{
    // 17 rows inserted out of order, one of them empty: it sorts first and
    // keeps its place as a disabled "---".
    QStringList rows;
    // i runs from 17 down to 2, giving "030117" … "030102". With the empty row that makes 17 rows,
    // two more than the 15 buttons.
    for (int i = 17; i >= 2; --i)
        rows << QStringLiteral("0301%1").arg(i, 2, 10, QChar('0'));
    rows << QString();
    setMsns(rows);
    MsnSelector logic(appData.iniPath(), DeskStarter(DESK_ECHO_PATH));
    frmMain w(logic);
    ASSERT_TRUE(w.Form_Load());
    // The empty row sorts first and becomes a disabled "---". After it come 030102 to 030115, and
    // 030116 and 030117 get no button.
    QStringList expected{"---(off)"};
    for (int i = 2; i <= 15; ++i)
        expected << QStringLiteral("0301%1").arg(i, 2, 10, QChar('0'));
    EXPECT_EQ(captions(w), expected);
    // ButtonMsns keeps all 17 sorted rows, not only the 15 shown. Index 16 is the last one,
    // "030117".
    EXPECT_EQ(logic.ButtonMsns()[16], "030117");
    // Down each column of three, then to the next column.
    EXPECT_EQ(w.Command1[1]->geometry(), QRect(8, 40, 153, 25));
    EXPECT_EQ(w.Command1[3]->geometry(), QRect(168, 8, 153, 25));
}

TEST_F(SelectorDbTest, FewerRowsLeaveTheRestDisabled)
{
    // With no rows, all 15 buttons are disabled. Rows inserted as 555 then 444 come back as 444,
    // 555, followed by 13 disabled buttons.
    for (const QStringList &rows : {QStringList{}, QStringList{"555", "444"}}) {
        setMsns(rows);
        MsnSelector logic(appData.iniPath());
        frmMain w(logic);
        ASSERT_TRUE(w.Form_Load());
        QStringList expected(rows.size() == 2 ? QStringList{"444", "555"} : QStringList{});
        while (expected.size() < 15)
            expected << "---(off)";
        EXPECT_EQ(captions(w), expected);
    }
}

TEST_F(SelectorDbTest, ButtonStartsForceconAndLogoStartsWithoutSwitch)
{
    setMsns({"0301234501", "0401234504"});
    MsnSelector logic(appData.iniPath(), DeskStarter(DESK_ECHO_PATH));
    frmMain w(logic);
    ASSERT_TRUE(w.Form_Load());
    // After sorting, button 1 holds 0401234504. Its click starts the desk with /forcecon and that
    // MSN, while the logo starts it with no arguments.
    click(w.Command1[1]);
    click(w.Image1);
    click(w.Command1[1]); // two clicks, two desks
    // Each start is a separate process, so their lines can land in any order. Sorting puts "start"
    // before "start[…]".
    QStringList starts = waitForStarts(3);
    starts.sort();
    EXPECT_EQ(starts, (QStringList{"start", "start[/forcecon][0401234504]", "start[/forcecon][0401234504]"}));
    EXPECT_TRUE(MessageBox::shown().empty());
}

TEST_F(SelectorDbTest, MissingDeskReportsErrorAndStaysUsable)
{
    setMsns({"0301234501"});
    MsnSelector logic(appData.iniPath(), DeskStarter(scratch.filePath(QStringLiteral("no-such-desk"))));
    frmMain w(logic);
    ASSERT_TRUE(w.Form_Load());
    // The click handlers are called directly. Each failed start shows its own "Error #53" box, and
    // the button stays enabled afterwards.
    w.Command1_Click(0);
    w.Image1_Click();
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Error");
    EXPECT_EQ(MessageBox::shown()[0].text, "Error #53\r\nFile not found");
    EXPECT_TRUE(w.Command1[0]->isEnabled());
}

TEST_F(SelectorDbTest, EmptyServerEndsWithoutWritingAnything)
{
    // An empty SQLServer makes Form_Load fail after one box, and the ini stays byte for byte as
    // written.
    writeIni("[ardena]\r\nSQLServer=\r\n[ar-selector]\r\nPosX=300\r\n");
    MsnSelector logic(appData.iniPath());
    frmMain w(logic);
    EXPECT_FALSE(w.Form_Load());
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].title, "Ardena II Selector");
    EXPECT_EQ(MessageBox::shown()[0].text, "Configuration cannot be found!\r\nMake sure Ardena II is set up correctly.");
    EXPECT_EQ(iniText(), "[ardena]\r\nSQLServer=\r\n[ar-selector]\r\nPosX=300\r\n");
}

TEST_F(SelectorDbTest, PositionIsSavedOnCloseAndRestoredAtStart)
{
    {
        MsnSelector logic(appData.iniPath());
        frmMain w(logic);
        ASSERT_TRUE(w.Form_Load());
        // With no stored position the window opens at (0, 0).
        EXPECT_EQ(w.pos(), QPoint(0, 0)); // missing keys: top-left corner
        w.show();
        // The window fills the width of this test's 800 pixel screen: only its top can move
        // (the left edge's way back is checked on the desktop).
        w.move(0, 80); // Left 0, Top 1200 twips
        w.close();
    }
    MsnSelector logic(appData.iniPath());
    EXPECT_EQ(logic.ReadPosition().top, 1200);
    EXPECT_EQ(logic.ReadPosition().left, 0);
    // PosX holds the top (1200) and PosY the left (0).
    EXPECT_TRUE(iniText().contains("[ar-selector]\r\nPosX=1200\r\nPosY=0\r\n"));
    frmMain w(logic);
    ASSERT_TRUE(w.Form_Load());
    // Reading back turns the 1200 twips into 80 pixels again.
    EXPECT_EQ(w.pos(), QPoint(0, 80));
}

// A stored place no int can hold counts as missing, as a non-number does.
TEST_F(SelectorDbTest, PositionsOutOfRangeAreMissing)
{
    // Values beyond int range, nan, inf and non-numbers read as 0. 2147483648 is one past the int
    // maximum and is dropped, while 2147483647 is kept. A fraction in range such as -300.7 stays a
    // fraction.
    const struct {
        const char *stored;
        double twips;
    } rows[] = {{"1e12", 0}, {"-1e12", 0}, {"2147483648", 0}, {"nan", 0}, {"inf", 0}, {"x", 0}, {"-300.7", -300.7},
        {"2147483647", 2147483647}};
    for (const auto &row : rows) {
        writeIni(QByteArray("[ar-selector]\r\nPosX=") + row.stored + "\r\nPosY=" + row.stored + "\r\n");
        // A new MsnSelector for each row reads the ini just written.
        const selector::StoredEdges edges = MsnSelector(appData.iniPath()).ReadPosition();
        EXPECT_EQ(edges.top, row.twips) << row.stored;
        EXPECT_EQ(edges.left, row.twips) << row.stored;
    }
}

} // namespace
