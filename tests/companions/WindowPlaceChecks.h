// WindowPlaceChecks: the window place checks of the companion programs on the test desktop. The settings file
// holds Top 1500 and Left 1200 twips (100 and 80 pixels, both away from the screen's edges, so that a drift of
// either shows); each program brings its own start and its user's way to end it.
#pragma once

#include "tests/support/FramedWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace test {

struct PlacedProgram {
    std::function<QString()> start;                   // its framed window, empty when none
    std::function<::testing::AssertionResult()> end; // as a user ends it
    std::function<std::string(const char *)> saved;   // a key of its own settings section
    QString name;                                     // names its screen pictures
};

// Ten runs in a row: the window opens where it was saved, frame and all, and
// ending the program (after beforeEnd, if any) keeps the saved place.
inline void checkStaysPut(const PlacedProgram &program, const std::function<void(const QString &)> &beforeEnd = {})
{
    for (int cycle = 1; cycle <= 10; ++cycle) {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        const QString window = program.start();
        ASSERT_FALSE(window.isEmpty()) << "no framed window";
        EXPECT_EQ(frameTopLeft(window), QPoint(80, 100));
        EXPECT_TRUE(frameShownAt(QPoint(80, 100), program.name + QStringLiteral("-saved-place")));
        if (beforeEnd)
            beforeEnd(window);
        ASSERT_TRUE(program.end());
        EXPECT_EQ(program.saved("PosX"), "1500");
        EXPECT_EQ(program.saved("PosY"), "1200");
        if (::testing::Test::HasFailure())
            return; // a creep shows in the first cycles; the rest would only repeat it
    }
}

// A window dragged elsewhere is saved where its frame went, and the next start opens it there.
inline void checkDraggedWindowReopensThere(const PlacedProgram &program)
{
    QString window = program.start();
    ASSERT_FALSE(window.isEmpty()) << "no framed window";
    ASSERT_TRUE(dragByTitleBar(window, QPoint(150, 90))) << "the drag did not move the frame to (230, 190)";
    ASSERT_TRUE(program.end());
    EXPECT_EQ(program.saved("PosX"), "2850");
    EXPECT_EQ(program.saved("PosY"), "3450");

    window = program.start();
    ASSERT_FALSE(window.isEmpty()) << "no framed window";
    EXPECT_EQ(frameTopLeft(window), QPoint(230, 190));
    EXPECT_TRUE(frameShownAt(QPoint(230, 190), program.name + QStringLiteral("-dragged-place")));
    ASSERT_TRUE(program.end());
    EXPECT_EQ(program.saved("PosX"), "2850");
    EXPECT_EQ(program.saved("PosY"), "3450");
}

// Stored places the user could not reach (the title bar off every screen, or less than 50 pixels of it on one)
// open the window at the program's default place, fully on the screen, and ending the program writes back the
// place shown; a place inside the screen is kept. store(PosX, PosY) writes the two keys.
inline void checkUnreachablePlacesGiveWayToTheDefault(const PlacedProgram &program,
                                                      const std::function<void(const QString &, const QString &)> &store,
                                                      QPoint defaultCorner)
{
    const QString defaultTop = QString::number(defaultCorner.y() * 15), defaultLeft = QString::number(defaultCorner.x() * 15);
    const struct {
        const char *name;
        QString posX, posY; // top, left in twips
        QPoint shown;
    } rows[] = {
        {"left_int_max", "1500", "2147483647", defaultCorner},
        {"top_int_max", "2147483647", "1200", defaultCorner},
        {"left_minus_999999", "1500", "-999999", defaultCorner},
        {"top_minus_999999", "-999999", "1200", defaultCorner},
        {"title_bar_30_px_on_the_right", "1500", QString::number((1280 - 30) * 15), defaultCorner},
        {"title_bar_below_the_bottom", QString::number(795 * 15), "1200", defaultCorner},
        {"inside", "1500", "1200", QPoint(80, 100)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        store(row.posX, row.posY);
        const QString window = program.start();
        ASSERT_FALSE(window.isEmpty()) << "no framed window";
        const std::optional<Framed> shown = framed(window);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->frameTopLeft(), row.shown);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        if (row.shown == defaultCorner) { // the whole title bar on the screen
            EXPECT_TRUE(screen.contains(QRect(shown->frameTopLeft(), QSize(shown->client.width(), shown->top))));
        }
        const QString picture = program.name + QStringLiteral("-") + QLatin1String(row.name);
        if (row.shown.x() > 0 && row.shown.y() > 0) {
            EXPECT_TRUE(frameShownAt(row.shown, picture));
        } else {
            frameShownAt(row.shown, picture, 3000); // the picture only: no white beside a corner at the edge
        }
        ASSERT_TRUE(program.end());
        EXPECT_EQ(program.saved("PosX"), (row.shown == defaultCorner ? defaultTop : row.posX).toStdString());
        EXPECT_EQ(program.saved("PosY"), (row.shown == defaultCorner ? defaultLeft : row.posY).toStdString());
    }
}

} // namespace test
