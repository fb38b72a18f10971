// The subtitle on a desktop without a compositor: only the green text and its shadow cover the screen.
#include "desk/core/frmSubtitle.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

bool isWhite(QRgb p) { return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255; }
bool isGreen(QRgb p) { return qGreen(p) > 200 && qRed(p) < 80 && qBlue(p) < 80; }
bool isDark(QRgb p) { return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80; }

// What the screen shows of rect once the text's green is on it (empty when it never came).
QImage screenOnceGreen(const QRect &rect)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        int green = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                green += isGreen(shot.pixel(x, y));
        if (green > 500)
            return shot;
    }
    return {};
}

} // namespace

TEST(frmSubtitleOnDesktop, OnlyTheTextAndItsShadowHideTheRootWindow)
{
    QtTestApp();
    // Long enough to wrap into two lines at the desk's size.
    ShowSubtitle(QStringLiteral("Call answered by administrator.deskuser on RECEPTIONDESK01"), 30, 28);
    const QRect window = Subtitle().geometry();
    const QImage shot = screenOnceGreen(window);
    ASSERT_FALSE(shot.isNull()) << "the text never showed";
    const QString saved = QDir(qEnvironmentVariable("ARDENA_TEST_STATE_DIR")).filePath(QStringLiteral("subtitle.png"));
    shot.save(saved);
    SCOPED_TRACE(saved.toStdString());

    // The window's corners are the root window's white.
    for (const QPoint corner : {window.topLeft(), window.topRight(), window.bottomLeft(), window.bottomRight()})
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = corner + QPoint(dx, dy);
                if (window.contains(p)) {
                    EXPECT_TRUE(isWhite(shot.pixel(p))) << p.x() << "," << p.y();
                }
            }

    // Rows with text, and the rows between its two lines that are white all across.
    std::vector<int> textRows;
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x)
            if (!isWhite(shot.pixel(x, y))) {
                textRows.push_back(y);
                break;
            }
    ASSERT_FALSE(textRows.empty());
    int gapRows = 0;
    for (size_t i = 1; i < textRows.size(); ++i)
        gapRows += textRows[i] - textRows[i - 1] - 1;
    EXPECT_GT(gapRows, 0) << "no white row between the lines";
    EXPECT_LT(textRows.back(), window.bottom()) << "the band reaches the window's bottom";

    // The shadow copy shows 4 pixels right of and below the green text (its
    // smoothed edges aside).
    int shadowed = 0, uncovered = 0;
    for (int y = window.top(); y + 4 <= window.bottom(); ++y)
        for (int x = window.left(); x + 4 <= window.right(); ++x) {
            const QRgb below = shot.pixel(x + 4, y + 4);
            if (!isGreen(shot.pixel(x, y)) || isGreen(below))
                continue;
            ++uncovered;
            shadowed += isDark(below);
        }
    ASSERT_GT(uncovered, 0);
    EXPECT_GT(shadowed, uncovered * 3 / 4) << shadowed << " of " << uncovered;

    Subtitle().tmrTimeOut_Timer();
}
