// WindowPlaceChecks: the window place checks of the companion programs on the test desktop. The settings file
// holds Top 1500 and Left 1200 twips (100 and 80 pixels, both away from the screen's edges, so that a drift of
// either shows); each program brings its own start and its user's way to end it.
#pragma once

#include "tests/support/FramedWindow.h"

#include <gtest/gtest.h>

#include <functional>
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

} // namespace test
