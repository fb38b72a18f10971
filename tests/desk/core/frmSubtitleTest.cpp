// The subtitle overlay: place, shadowed text, the busy flag and the end by its timer.
#include "desk/core/frmSubtitle.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

TEST(frmSubtitle, LaidOutAtTheBottomCentre)
{
    QtTestApp();
    frmSubtitle subtitle;
    EXPECT_EQ(subtitle.windowTitle(), QStringLiteral("Ardena II Subtitle"));
    // At most as wide as the work area, centred at its bottom.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(subtitle.size(), QSize(std::min(17145 / 15, screen.width()), 1710 / 15));
    EXPECT_EQ(subtitle.x(), screen.x() + (screen.width() - subtitle.width()) / 2);
    EXPECT_EQ(subtitle.y() + subtitle.height(), screen.y() + screen.height() - 10);
    EXPECT_EQ(subtitle.lblText[1]->width(), subtitle.width() - 210 / 15);
    EXPECT_TRUE(subtitle.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(subtitle.lblText.size(), 2u);
    EXPECT_EQ(subtitle.lblText[0]->pos() - subtitle.lblText[1]->pos(), QPoint(4, 4)); // 60 twips shadow
    EXPECT_TRUE(subtitle.lblText[0]->text().isEmpty());
}

TEST(frmSubtitle, ShowsForItsSecondsThenClearsBusy)
{
    QtTestApp();
    ManualClock clock;
    ScopedClock use(clock);
    frmSubtitle subtitle;
    subtitle.ShowSubtitle(QStringLiteral("Call answered by anna on desk2"), 5, 28);
    EXPECT_TRUE(frmSubtitle::busy());
    EXPECT_EQ(subtitle.lblText[1]->text(), QStringLiteral("Call answered by anna on desk2"));
    EXPECT_EQ(subtitle.lblText[0]->font().pointSize(), 28);
    EXPECT_EQ(subtitle.tmrTimeOut->interval(), 5000);

    clock.advance(3000);
    // The same text again changes nothing: it still goes when the first timer runs out.
    subtitle.ShowSubtitle(QStringLiteral("Call answered by anna on desk2"), 5, 28);
    clock.advance(2000);
    EXPECT_FALSE(frmSubtitle::busy());
    EXPECT_TRUE(subtitle.lblText[0]->text().isEmpty());
    EXPECT_TRUE(subtitle.lblText[1]->text().isEmpty());
    EXPECT_FALSE(subtitle.tmrTimeOut->isActive());
}

TEST(frmSubtitle, EmptyTextIsNotBusy)
{
    QtTestApp();
    ManualClock clock;
    ScopedClock use(clock);
    frmSubtitle subtitle;
    subtitle.ShowSubtitle(QString(), 5, 28);
    EXPECT_FALSE(frmSubtitle::busy());
    EXPECT_FALSE(subtitle.tmrTimeOut->isActive());
}

// The text comes from the database: markup in a user name shows as typed, on one line.
TEST(frmSubtitle, ShowsMarkupAsPlainText)
{
    QtTestApp();
    ManualClock clock;
    ScopedClock use(clock);
    frmSubtitle subtitle;
    QLabel *label = subtitle.lblText[1];
    subtitle.ShowSubtitle(QStringLiteral("Call answered by plain bob"), 5, 28);
    const int oneLine = label->heightForWidth(label->width());
    // Short enough for one line on a narrow screen, where the overlay is narrower too.
    subtitle.ShowSubtitle(QStringLiteral("By <i>bob</i><br>evil"), 5, 28);
    EXPECT_EQ(label->heightForWidth(label->width()), oneLine);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}
