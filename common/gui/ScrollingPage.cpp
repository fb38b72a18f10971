// ScrollingPage: a window's controls on a page that scrolls where the screen is smaller than the window.
#include "common/gui/ScrollingPage.h"

#include "common/gui/WindowPlacement.h"

#include <QFrame>
#include <QLayout>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

QWidget *AddScrollingPage(QWidget *window)
{
    auto *scroller = new QScrollArea(window);
    scroller->setObjectName(QStringLiteral("scrPage"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    auto *page = new QWidget;
    scroller->setWidget(page);
    auto *whole = new QVBoxLayout(window);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(scroller);
    return page;
}

void UseWindowMargins(QWidget *window, QWidget *page)
{
    const QStyle *style = window->style();
    page->layout()->setContentsMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, window),
                                       style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, window),
                                       style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, window),
                                       style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, window));
}

void FixSizeWithinScreen(QWidget *window, QWidget *page, int minimumWidth, int minimumHeight)
{
    const QSize design = page->sizeHint().expandedTo(QSize(minimumWidth, minimumHeight));
    page->setMinimumSize(design);
    window->setFixedSize(
        SizeWithinScreen(window, design, window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window)));
}
