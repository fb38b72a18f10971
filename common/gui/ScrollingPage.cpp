// ScrollingPage: a window's controls on a page that scrolls where the screen is smaller than the window.
#include "common/gui/ScrollingPage.h"

#include "common/gui/WindowPlacement.h"

#include <QApplication>
#include <QFrame>
#include <QLayout>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace {

const QString scrollerName = QStringLiteral("scrPage");

QScrollArea *scrollerOf(QWidget *window)
{
    if (auto *main = qobject_cast<QMainWindow *>(window))
        return qobject_cast<QScrollArea *>(main->centralWidget());
    return window->findChild<QScrollArea *>(scrollerName, Qt::FindDirectChildrenOnly);
}

QWidget *addScrollingPage(QWidget *window, QWidget *page)
{
    auto *scroller = new QScrollArea(window);
    scroller->setObjectName(scrollerName);
    // The page is no control: the keys go to the window's controls, and Tab never stops on it.
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(page);
    // Whatever way the focus comes onto a control (opening, Tab, an arrow, a mnemonic), it is scrolled into view.
    QObject::connect(qApp, &QApplication::focusChanged, scroller, [scroller](QWidget *, QWidget *now) {
        if (now && scroller->widget() && scroller->widget()->isAncestorOf(now))
            scroller->ensureWidgetVisible(now, 0, 0);
    });
    // Not the room its scroll bars would take: a small window stays as small as designed.
    scroller->setMinimumSize(1, 1);
    if (auto *main = qobject_cast<QMainWindow *>(window)) {
        main->setCentralWidget(scroller);
        return page;
    }
    auto *whole = new QVBoxLayout(window);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(scroller);
    return page;
}

// The window's size with the whole page in view: its layout asked while the
// scroll area must show the page whole (and no more: the room its own scroll
// bars would take does not count).
QSize wholeWindow(QWidget *window, QScrollArea *scroller, QSize page)
{
    scroller->setMinimumSize(page);
    window->layout()->invalidate();
    const QSize whole = window->layout()->totalMinimumSize().expandedTo(page);
    scroller->setMinimumSize(1, 1);
    window->layout()->invalidate();
    return whole;
}

void fitPage(QWidget *window, QWidget *page, QSize design)
{
    page->setMinimumSize(design);
    // Smaller than before (a ringing window), it is that size at once, shown or not.
    page->resize(design);
    QScrollArea *scroller = scrollerOf(window);
    const QSize wanted = scroller ? wholeWindow(window, scroller, design) : design;
    window->setFixedSize(
        SizeWithinScreen(window, wanted, window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window)));
    // Its controls take their places at once, not only when it shows: a
    // place asked for before then (a control's on the screen) is the shown one.
    window->ensurePolished();
    if (window->layout())
        window->layout()->activate();
    // A hidden scroll area places its viewport and page only at the resize
    // it gets when it shows: it gets that now.
    if (scroller && !scroller->isVisible()) {
        QResizeEvent resized(scroller->size(), scroller->size());
        QCoreApplication::sendEvent(scroller, &resized);
    }
}

} // namespace

QWidget *AddScrollingPage(QWidget *window) { return addScrollingPage(window, new QWidget); }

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
    fitPage(window, page, page->sizeHint().expandedTo(QSize(minimumWidth, minimumHeight)));
}

QWidget *FitDesignWithinScreen(QWidget *window, QSize design)
{
    QScrollArea *scroller = scrollerOf(window);
    QWidget *page = scroller ? scroller->widget() : nullptr;
    if (!page) {
        QList<QWidget *> controls;
        for (QObject *child : window->children())
            if (auto *control = qobject_cast<QWidget *>(child); control && !control->isWindow())
                controls << control;
        page = new QWidget;
        // The window's layout, if any, moves over with the controls it holds
        // and keeps the margins it had on the window.
        if (QLayout *layout = window->layout()) {
            const QMargins margins = layout->contentsMargins();
            page->setLayout(layout);
            layout->setContentsMargins(margins);
        }
        // In their order, so that the tab order stays; each keeps its place and whether it was hidden.
        for (QWidget *control : controls)
            if (control->parentWidget() == window)
                control->setParent(page);
        addScrollingPage(window, page);
    }
    fitPage(window, page, design);
    return page;
}

void FitDialogOnScreen(QWidget *dialog, QSize design)
{
    FitDesignWithinScreen(dialog, design);
    CentreOnOwner(dialog);
}
