// Whole-window opacity and the subtitle overlay flags.
#include "common/gui/WindowTransparency.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QWidget>

// The alpha values run 255, 230, 255, 0, so the window is checked going from opaque to translucent
// and back again. Opacity follows alpha / 255; for example, 230 gives about 0.902, and only 255
// leaves the window opaque.
TEST(SetWindowTransparency, TranslucentThenOpaqueAgain)
{
    QtTestApp();
    QWidget window;
    window.show();

    SetWindowTransparency(&window, 255); // never translucent: stays as it is
    EXPECT_FALSE(IsWindowTranslucent(&window));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);

    SetWindowTransparency(&window, 230);
    EXPECT_TRUE(IsWindowTranslucent(&window));
    EXPECT_NEAR(window.windowOpacity(), 230 / 255.0, 0.01);

    SetWindowTransparency(&window, 255);
    EXPECT_FALSE(IsWindowTranslucent(&window));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);

    // Alpha 0 still counts as translucent, with opacity exactly 0.0.
    SetWindowTransparency(&window, 0);
    EXPECT_TRUE(IsWindowTranslucent(&window));
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 0.0);
}

// The window is never shown here, so only its flags, the translucent background attribute and its
// palette are checked after SetWindowColorKey.
TEST(SetWindowColorKey, FramelessTopmostOverlayOnDarkColour)
{
    QtTestApp();
    QWidget window;
    SetWindowColorKey(&window);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    // Without a compositor the background shows: near black, text readable.
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(10, 10, 10));
}
