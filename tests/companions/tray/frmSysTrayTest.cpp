// Tests of the tray-icon form against a recording notification area: shell calls, menu and events.
#include "companions/tray/frmSysTray.h"
#include "tests/companions/tray/RecordingTrayShell.h"
#include "tests/platform/QtTestApp.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

using namespace tray;

namespace {

// Every event the form raises, in order, as "Name(args)".
struct EventLog {
    // Every connection is made here, so the log records only what the form raises after the log is
    // built; EventLog objects made partway through a test start with an empty list.
    explicit EventLog(frmSysTray *f)
    {
        QObject::connect(f, &frmSysTray::SysTrayMouseDown, [this](int b) { add("Down", b); });
        QObject::connect(f, &frmSysTray::SysTrayMouseUp, [this](int b) { add("Up", b); });
        QObject::connect(f, &frmSysTray::SysTrayMouseMove, [this] { seen.push_back("Move"); });
        QObject::connect(f, &frmSysTray::SysTrayDoubleClick, [this](int b) { add("Double", b); });
        QObject::connect(f, &frmSysTray::MenuClick,
                         [this](int i, const QString &k) { seen.push_back("Menu(" + std::to_string(i) + "," + k.toStdString() + ")"); });
        QObject::connect(f, &frmSysTray::BalloonShow, [this] { seen.push_back("BalloonShow"); });
        QObject::connect(f, &frmSysTray::BalloonHide, [this] { seen.push_back("BalloonHide"); });
        QObject::connect(f, &frmSysTray::BalloonTimeOut, [this] { seen.push_back("BalloonTimeOut"); });
        QObject::connect(f, &frmSysTray::BalloonClicked, [this] { seen.push_back("BalloonClicked"); });
    }
    // Button events are logged with the number the form passes, as in "Down(1)".
    void add(const char *name, int button) { seen.push_back(std::string(name) + "(" + std::to_string(button) + ")"); }
    std::vector<std::string> seen;
};

struct Tray {
    // The version goes to the recording shell. The default 0x0105 is the one under which the first
    // use sends NIM_SETVERSION and tips keep 127 characters; 0x0004 in the old-shell test gives
    // neither.
    explicit Tray(quint32 version = 0x0105u)
    {
        // Called before any widget is built, since the form is a widget.
        QtTestApp();
        auto owned = std::make_unique<RecordingTrayShell>(version);
        // The raw pointer is taken before ownership moves into the form, so it stays usable only
        // while form lives.
        shell = owned.get();
        form = std::make_unique<frmSysTray>(QIcon(), std::move(owned));
    }
    // Four items as the call bridge builds them.
    void BridgeMenu()
    {
        // The third argument marks the default item; the menu test shows item 0 is reported as the
        // default when none is marked.
        form->AddMenuItem("&Open Ardena II Caller...", "open", true);
        // "-" with an empty key makes a separator.
        form->AddMenuItem("-", "", false);
        form->AddMenuItem("Switch 'Do not disturb'-mode", "dnd", false);
        form->AddMenuItem("&Close", "close", false);
    }
    // Lists the message of each recorded call in order, so that a test can compare call sequences
    // without the data.
    std::vector<quint32> Messages() const
    {
        std::vector<quint32> out;
        for (const auto &c : shell->calls)
            out.push_back(c.message);
        return out;
    }
    RecordingTrayShell *shell = nullptr;
    std::unique_ptr<frmSysTray> form;
};

} // namespace

TEST(frmSysTray, FirstUseAddsTheIconWithTheBalloonLayout)
{
    Tray t;
    // Building the form makes no shell call; the icon is added on the first use, here the first
    // AddMenuItem.
    EXPECT_TRUE(t.shell->calls.empty()) << "no icon before the first use";
    EXPECT_EQ(t.form->AddMenuItem("&Open", "open", true), 0);
    // ASSERT rather than EXPECT, because calls[0] is read next.
    ASSERT_EQ(t.Messages(), (std::vector<quint32>{NIM_ADD, NIM_SETVERSION}));
    const NotifyIconData &add = t.shell->calls[0].data;
    EXPECT_EQ(add.cbSize, 936u);
    EXPECT_EQ(add.uFlags, 7u);
    // The callback message is the same value that the notification test sends for a mouse move.
    EXPECT_EQ(add.uCallbackMessage, 0x200u);
    EXPECT_EQ(add.uTimeoutOrVersion, 3u);
    EXPECT_TRUE(add.szTip.isEmpty());
    EXPECT_FALSE(add.hIcon.isNull());
    // The icon's id is the cacheKey of the icon present at load; the icon test shows it does not
    // follow later icon changes.
    EXPECT_EQ(add.uID, add.hIcon.cacheKey());
    EXPECT_EQ(t.form->windowTitle(), "Sys Tray Interface");
    EXPECT_FALSE(t.form->isVisible());

    // Unload ends with NIM_DELETE, after which the recording shell reports no icon.
    t.form->Unload();
    EXPECT_EQ(t.Messages().back(), NIM_DELETE);
    EXPECT_FALSE(t.shell->IconShown());
}

TEST(frmSysTray, TipAndBalloonOnAShellWithBalloons)
{
    Tray t;
    // Under the default version a 200-character tip is cut to 127 and sent as one modify that
    // carries only NIF_TIP.
    t.form->SetToolTip(QString(200, QLatin1Char('x')));
    EXPECT_EQ(t.form->ToolTip(), QString(127, QLatin1Char('x')));
    ASSERT_EQ(t.shell->Modified(NIF_TIP).size(), 1u);
    EXPECT_EQ(t.shell->Modified(NIF_TIP)[0].uFlags, NIF_TIP);
    // An embedded NUL ends the tip, so only "tip" is kept.
    t.form->SetToolTip(QString("tip") + QChar(0) + "hidden");
    EXPECT_EQ(t.form->ToolTip(), "tip");

    // The 300-character text is cut to 255, while the title, the flags 2 and the timeout 30000
    // pass unchanged; the timeout uses uTimeoutOrVersion, the field that carried 3 at NIM_ADD.
    t.form->ShowBalloonTip(QString(300, QLatin1Char('m')), "Title", 2, 30000);
    const auto balloons = t.shell->Modified(NIF_INFO);
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].uFlags, NIF_INFO);
    EXPECT_EQ(balloons[0].szInfo.size(), 255);
    EXPECT_EQ(balloons[0].szInfoTitle, "Title");
    EXPECT_EQ(balloons[0].dwInfoFlags, 2u);
    EXPECT_EQ(balloons[0].uTimeoutOrVersion, 30000u);
}

TEST(frmSysTray, OldShellHasShortTipsAndNoBalloons)
{
    Tray t(0x0004u); // NT 4
    t.form->SetToolTip(QString(200, QLatin1Char('x')));
    // Here the first use is SetToolTip, so NIM_ADD is followed directly by the tip's NIM_MODIFY.
    EXPECT_EQ(t.Messages(), (std::vector<quint32>{NIM_ADD, NIM_MODIFY})) << "no NIM_SETVERSION";
    EXPECT_EQ(t.shell->calls[0].data.cbSize, 152u);
    // On this shell tips are cut to 63 characters instead of 127.
    EXPECT_EQ(t.form->ToolTip().size(), 63);
    t.form->ShowBalloonTip("lost", "TAPI", 2, 30000);
    // The balloon is dropped without any NIF_INFO call.
    EXPECT_TRUE(t.shell->Modified(NIF_INFO).empty());
}

TEST(frmSysTray, SameIconAgainMakesNoShellCall)
{
    Tray t;
    const QIcon first = t.form->IconHandle();
    const std::size_t before = t.shell->calls.size();
    // The icon in place is compared with the new one, so setting it again adds no call.
    t.form->SetIconHandle(first);
    EXPECT_EQ(t.shell->calls.size(), before);

    QPixmap other(16, 16);
    other.fill(Qt::red);
    const QIcon second(other);
    // A different icon gives exactly one NIF_ICON modify.
    t.form->SetIconHandle(second);
    ASSERT_EQ(t.shell->Modified(NIF_ICON).size(), 1u);
    EXPECT_EQ(t.form->IconHandle().cacheKey(), second.cacheKey());
    EXPECT_EQ(t.shell->calls.back().data.uID, first.cacheKey()) << "uID keeps the icon of the load";
}

TEST(frmSysTray, MenuItemsIndexesKeysAndDefault)
{
    Tray t;
    EXPECT_EQ(t.form->AddMenuItem("a", "ka"), 0);
    EXPECT_EQ(t.form->AddMenuItem("b", "kb"), 1);
    EXPECT_EQ(t.form->DefaultMenuIndex(), 0) << "item 0 is the default without any bDefault";
    EXPECT_EQ(t.form->AddMenuItem("c", "kc", true), 2);
    EXPECT_EQ(t.form->AddMenuItem("-", ""), 3);
    // "-" makes a separator whose text is empty.
    EXPECT_TRUE(t.form->mnuSysTray[3]->isSeparator());
    EXPECT_EQ(t.form->mnuSysTray[3]->text(), "") << "a separator's text is drawn as a heading";
    EXPECT_EQ(t.form->DefaultMenuIndex(), 2);

    // ShowMenu brings the form to the foreground through the shell once, then makes the default
    // item the popup's default action in bold; the popup is hidden so that it is not left open for
    // the rest of the test.
    t.form->ShowMenu();
    EXPECT_EQ(t.shell->foregroundCalls, 1);
    EXPECT_EQ(t.form->mnuPopup->defaultAction(), t.form->mnuSysTray[2]);
    EXPECT_TRUE(t.form->mnuSysTray[2]->font().bold());
    EXPECT_FALSE(t.form->mnuSysTray[0]->font().bold());
    t.form->mnuPopup->hide();

    // An index past the four items sets the default back to 0.
    t.form->SetDefaultMenuIndex(99);
    EXPECT_EQ(t.form->DefaultMenuIndex(), 0);

    EventLog events(t.form.get());
    // Triggering an action raises MenuClick with its index and key.
    t.form->mnuSysTray[1]->trigger();
    EXPECT_EQ(events.seen, std::vector<std::string>{"Menu(1,kb)"});

    t.form->EnableMenuItem(1, false);
    EXPECT_FALSE(t.form->mnuSysTray[1]->isEnabled());
    t.form->EnableMenuItem(7, false); // ignored
    // A negative index is ignored like one past the end.
    t.form->EnableMenuItem(-1, false);
}

TEST(frmSysTray, RemovingItemsMovesTheLaterOnesDown)
{
    Tray t;
    t.BridgeMenu();
    // Removing the separator at 1 shifts the later items down, leaving 3.
    t.form->RemoveMenuItem(1);
    ASSERT_EQ(t.form->mnuSysTray.size(), 3u);
    EXPECT_EQ(t.form->mnuSysTray[1]->text(), "Switch 'Do not disturb'-mode");
    EXPECT_FALSE(t.form->mnuSysTray[1]->isSeparator());
    EXPECT_EQ(t.form->mnuSysTray[2]->text(), "&Close");

    EventLog events(t.form.get());
    // After the shift, the moved action reports its new index 2 and keeps its key.
    t.form->mnuSysTray[2]->trigger();
    EXPECT_EQ(events.seen, std::vector<std::string>{"Menu(2,close)"});

    // Removing item 0 leaves an empty-text item in its place, so the count stays 3.
    t.form->RemoveMenuItem(0);
    EXPECT_EQ(t.form->mnuSysTray.size(), 3u);
    EXPECT_TRUE(t.form->mnuSysTray[0]->text().isEmpty());
    // Index 3 equals the count, so it is past the end and nothing changes.
    t.form->RemoveMenuItem(3); // ignored
    EXPECT_EQ(t.form->mnuSysTray.size(), 3u);

    // The default is not adjusted: it may name an item no longer there.
    t.form->SetDefaultMenuIndex(2);
    t.form->RemoveMenuItem(2);
    EXPECT_EQ(t.form->DefaultMenuIndex(), 2);
    t.form->ShowMenu();
    // Once item 2 is gone the stored default names no item, so ShowMenu sets no default action.
    EXPECT_EQ(t.form->mnuPopup->defaultAction(), nullptr);
    t.form->mnuPopup->hide();
}

TEST(frmSysTray, IconNotificationsBecomeEvents)
{
    Tray t;
    t.BridgeMenu();
    EventLog events(t.form.get());
    // Each value is passed to the form as if the notification area had sent it; 0x10204 is read by
    // its low word only, which is why it gives Down(2).
    for (quint32 n : {0x200u, 0x201u, 0x202u, 0x203u, 0x10204u, 0x205u, 0x206u, 0x207u, 0x402u, 0x403u, 0x404u,
                      0x405u})
        t.shell->Send(n);
    // 0x201 (left press) and 0x207 raise nothing; the high word of lParam is ignored.
    EXPECT_EQ(events.seen, (std::vector<std::string>{"Move", "Down(1)", "Double(1)", "Down(2)", "Up(2)", "Double(2)",
                                                     "BalloonShow", "BalloonHide", "BalloonTimeOut",
                                                     "BalloonClicked"}));
}

TEST(frmSysTray, DestroyingTheFormRemovesTheIcon)
{
    RecordingTrayShell *shell = nullptr;
    // From here the default constructor builds its form on a recording shell and stores that
    // shell's address in shell.
    RecordingTrayShell::Install(&shell);
    QtTestApp();
    auto form = std::make_unique<frmSysTray>();
    RecordingTrayShell::Uninstall();
    form->AddMenuItem("x", "x");
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->IconShown());
    // Taken before the reset, because the shell is owned by the form and goes with it; only the
    // log is read afterwards.
    const auto log = shell->messageLog;
    form.reset();
    // Destroying the form, without Unload, sends NIM_DELETE last.
    EXPECT_EQ(log->back(), NIM_DELETE);
}

TEST(frmSysTray, DesktopShellCarriesOnWithoutANotificationArea)
{
    // The offscreen platform has no tray: the form behaves as if the icon were there.
    QtTestApp();
    // The default constructor here uses the platform's shell, not a recording one.
    frmSysTray form;
    EXPECT_EQ(form.AddMenuItem("&Open", "open", true), 0);
    form.SetToolTip("Ardena II Caller");
    EXPECT_EQ(form.ToolTip(), "Ardena II Caller");
    form.ShowBalloonTip("message", "title", 1, 30000);
    form.Unload();
    EXPECT_FALSE(form.IsLoaded());
}
