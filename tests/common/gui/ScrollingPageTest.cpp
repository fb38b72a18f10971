// ScrollingPage: a window sized for its page has its controls in the places they show at.
#include "common/gui/ScrollingPage.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A control's place in its window, as a test or a tool that clicks it reckons it.
QPoint placeIn(QWidget *window, QWidget *control) { return control->mapTo(window, QPoint(0, 0)); }

} // namespace

// Sized but not shown yet, every kind of window already places its controls
// where they show: below a main window's menu bar, within a dialog's margins.
TEST(ScrollingPage, ControlsHaveTheirShownPlacesBeforeTheWindowShows)
{
    QtTestApp();
    for (const bool main : {true, false}) {
        SCOPED_TRACE(main ? "main window" : "dialog");
        std::unique_ptr<QWidget> window(main ? new QMainWindow : new QWidget);
        if (main)
            static_cast<QMainWindow *>(window.get())->menuBar()->addMenu(QStringLiteral("&File"));
        QWidget *page = AddScrollingPage(window.get());
        auto *button = new QPushButton(QStringLiteral("Call"), page);
        button->setGeometry(40, 30, 64, 28);
        FixSizeWithinScreen(window.get(), page, 300, 200);
        const QPoint before = placeIn(window.get(), button);

        window->show();
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(before, placeIn(window.get(), button));
        if (main) {
            EXPECT_GT(before.y(), 30) << "the button overlaps the menu bar";
        }
    }
}
