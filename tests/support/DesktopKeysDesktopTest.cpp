// DesktopKeys on the test desktop: a key left held is found, named and released, also between two tests.
#include "tests/support/DesktopKeys.h"
#include "tests/support/WaitUntil.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

const QString returnKey = QStringLiteral("keycode 36 (keysym 0xff0d)");

bool holdReturn()
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("Return")}) == 0 &&
           test::waitUntil([] { return test::HeldKeys().contains(returnKey); }, 30000);
}

TEST(DesktopKeys, AHeldKeyIsReleasedAndNamed)
{
    ASSERT_EQ(test::HeldKeys(), QStringList());
    ASSERT_TRUE(holdReturn());
    testing::internal::CaptureStderr();
    const QStringList still = test::ReleaseHeldKeys(QStringLiteral("in the test"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(still, QStringList());
    EXPECT_NE(log.find("desktop: keys held in the test: keycode 36 (keysym 0xff0d); released"), std::string::npos)
        << log;
    EXPECT_EQ(test::HeldKeys(), QStringList());
}

// This test ends with Return down, as a test cut short between press and release does ...
TEST(DesktopKeys, TestEndingWithAKeyDown)
{
    ASSERT_TRUE(holdReturn());
}

// ... and the next one starts with no key held.
TEST(DesktopKeys, NextTestStartsWithNoKeyHeld)
{
    EXPECT_EQ(test::HeldKeys(), QStringList());
}

} // namespace
