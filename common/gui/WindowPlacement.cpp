// Window placement: a dialog centred on its owner, kept inside the screen.
#include "common/gui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

QScreen *ownerScreen(QWidget *window)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Until the window manager has framed the window its frame is unknown:
// a title bar's height stands in for it.
QMargins frameOf(QWidget *window)
{
    if (window->frameGeometry() == window->geometry())
        return QMargins(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0);
    return QMargins(window->geometry().left() - window->frameGeometry().left(),
                    window->geometry().top() - window->frameGeometry().top(),
                    window->frameGeometry().right() - window->geometry().right(),
                    window->frameGeometry().bottom() - window->geometry().bottom());
}

} // namespace

void CentreOnOwner(QWidget *window)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = ownerScreen(window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize outer = window->size().grownBy(frameOf(window));
    const QPoint centre = owner ? owner->frameGeometry().center() : area.center();
    QPoint topLeft = centre - QPoint(outer.width() / 2, outer.height() / 2);
    topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - outer.width())));
    topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - outer.height())));
    // A window's position is that of its frame.
    window->move(topLeft);
}

QSize SizeWithinScreen(QWidget *window, QSize wanted, int scrollBar)
{
    QScreen *screen = ownerScreen(window);
    if (!screen)
        return wanted;
    // Borders as thick as the style draws a frame, until the manager's are known.
    QMargins frame = frameOf(window);
    if (window->frameGeometry() == window->geometry()) {
        const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
        frame += QMargins(border, border, border, border);
    }
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    QSize size = wanted.boundedTo(room);
    if (size.width() < wanted.width())
        size.setHeight(std::min(size.height() + scrollBar, room.height()));
    if (size.height() < wanted.height())
        size.setWidth(std::min(size.width() + scrollBar, room.width()));
    return size;
}
