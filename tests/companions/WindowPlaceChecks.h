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

// Stored places where the window would stick out of the work area (1280 x 752 above the panel), however far,
// move just enough to bring the whole window on it, and ending the program writes back the place shown; a place
// inside is kept. store(PosX, PosY) writes the two keys.
inline void checkPlacesOffTheWorkAreaMoveJustEnough(const PlacedProgram &program,
                                                    const std::function<void(const QString &, const QString &)> &store)
{
    constexpr int right = -1, bottom = -1; // the frame's right or bottom edge on the work area's
    const struct {
        const char *name;
        QString posX, posY; // top, left in twips
        int x, y;
    } rows[] = {
        {"left_int_max", "1500", "2147483647", right, 100},
        {"top_int_max", "2147483647", "1200", 80, bottom},
        {"left_minus_999999", "1500", "-999999", 0, 100},
        {"top_minus_999999", "-999999", "1200", 80, 0},
        {"title_bar_30_px_on_the_right", "1500", QString::number((1280 - 30) * 15), right, 100},
        {"bottom_in_the_panel", QString::number(740 * 15), "1200", 80, bottom},
        {"inside", "1500", "1200", 80, 100},
    };
    const QRect area(0, 0, 1280, 752);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        store(row.posX, row.posY);
        const QString window = program.start();
        ASSERT_FALSE(window.isEmpty()) << "no framed window";
        // Once framed, the window may still move to where its real frame fits.
        QPoint expected;
        std::optional<Framed> shown;
        const bool placed = waitUntil([&] {
            if (!(shown = framed(window)))
                return false;
            const QSize frame = shown->client.size().grownBy(QMargins(shown->left, shown->top, shown->right, shown->bottom));
            expected = QPoint(row.x == right ? area.right() + 1 - frame.width() : row.x,
                              row.y == bottom ? area.bottom() + 1 - frame.height() : row.y);
            return shown->frameTopLeft() == expected;
        });
        EXPECT_TRUE(placed) << "shown at " << (shown ? shown->frameTopLeft().x() : 0) << ","
                            << (shown ? shown->frameTopLeft().y() : 0) << ", not " << expected.x() << ","
                            << expected.y();
        const QString picture = program.name + QStringLiteral("-") + QLatin1String(row.name);
        if (expected.x() > 0 && expected.y() > 0) {
            EXPECT_TRUE(frameShownAt(expected, picture));
        } else {
            frameShownAt(expected, picture, 3000); // the picture only: no white beside a corner at the edge
        }
        ASSERT_TRUE(program.end());
        const bool kept = QLatin1String(row.name) == QLatin1String("inside");
        EXPECT_EQ(program.saved("PosX"), (kept ? row.posX : QString::number(expected.y() * 15)).toStdString());
        EXPECT_EQ(program.saved("PosY"), (kept ? row.posY : QString::number(expected.x() * 15)).toStdString());
    }
}

} // namespace test
