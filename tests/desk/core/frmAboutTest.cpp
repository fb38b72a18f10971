// Tests of frmAbout: the connection details and the switch between compact and extended height.
#include "desk/core/frmAbout.h"

#include "desk/core/Twips.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Widgets need a QApplication, so the test builds one; argc and argv are locals that outlive it.
TEST(frmAboutTest, OpensCompactAndTogglesItsHeight) {
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "Ardena II - About");
    EXPECT_EQ(about.lblAboutVersion->text(), "v2.24c");
    EXPECT_EQ(about.lblMore->text(), "more...");
    // Px converts twips to pixels. The window is 3150 twips tall compact and 6400 extended, and
    // the frame is always 600 less (2550 and 5800). Each lblMore_Click swaps both heights and the
    // caption.
    EXPECT_EQ(about.height(), Px(3150));
    EXPECT_EQ(about.Frame1->height(), Px(2550));
    about.lblMore_Click();
    EXPECT_EQ(about.lblMore->text(), "less...");
    EXPECT_EQ(about.height(), Px(6400));
    EXPECT_EQ(about.Frame1->height(), Px(5800));
    about.lblMore_Click();
    EXPECT_EQ(about.height(), Px(3150));
    EXPECT_EQ(about.lblMore->text(), "more...");
}

TEST(frmAboutTest, InfoNamesIniHostAndUser) {
    // InfoText puts two CRLF pairs before each of the three parts: the INI path, the server and
    // the user.
    EXPECT_EQ(frmAbout::InfoText("/h/ardena.ini", "db1", "ardena_master"),
              "\r\n\r\nUsing INI file '/h/ardena.ini'\r\n\r\nConnected to MySQL server 'db1'\r\n\r\nLogged in as "
              "'ardena_master'");
}

} // namespace
