// The send-progress window: its controls by name, their places, a topmost tool window.
#include "desk/mail/frmMailSendDialog.h"

#include <QApplication>

#include <gtest/gtest.h>

TEST(frmMailSendDialog, ControlsAndWindow)
{
    int argc = 1;
    char arg0[] = "test";
    char *argv[] = {arg0, nullptr};
    // Widgets need a QApplication, so the test makes its own; the dialog is built with owner as
    // its parent.
    QApplication app(argc, argv);
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    frmMailSendDialog f(&owner);
    auto *status = f.findChild<QLabel *>("lblStatus");
    auto *bar = f.findChild<QProgressBar *>("pgbEmailSendPercent");
    auto *percent = f.findChild<QLabel *>("lblEmailSendPercent");
    ASSERT_TRUE(status && bar && percent);
    EXPECT_EQ(status->text(), "Status:");
    // The sizes are exact pixels. The status label sits on the top row, and the bar (x 8 to 289)
    // is on the row below, with the percent label at x 296 to its right.
    EXPECT_EQ(f.size(), QSize(353, 57));
    EXPECT_EQ(status->geometry(), QRect(8, 8, 337, 17));
    EXPECT_EQ(bar->geometry(), QRect(8, 24, 281, 25));
    EXPECT_EQ(percent->geometry(), QRect(296, 32, 49, 17));
    // The dialog stays on top, is a tool window, has no minimize button and has an empty title.
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.windowFlags() & Qt::Tool);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(f.windowTitle().isEmpty());
}
