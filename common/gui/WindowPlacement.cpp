// Window placement: every window's frame wholly on a screen's work area, a dialog centred on its owner.
#include "common/gui/WindowPlacement.h"

#include "platform/gui/ScreenWorkArea.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

QScreen *ownerScreen(QWidget *window)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = owner ? owner->screen() : window->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

bool frameKnown(const QWidget *window) { return window->frameGeometry() != window->geometry(); }

// Until the window manager has framed the window its frame is unknown: a
// title bar's height and borders as thick as the style draws a frame stand
// in for it.
QMargins frameOf(const QWidget *window)
{
    if (!frameKnown(window)) {
        const QStyle *style = window->style();
        const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
        return QMargins(border, style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + border, border,
                        border);
    }
    return QMargins(window->geometry().left() - window->frameGeometry().left(),
                    window->geometry().top() - window->frameGeometry().top(),
                    window->frameGeometry().right() - window->geometry().right(),
                    window->frameGeometry().bottom() - window->geometry().bottom());
}

// The screen's work area in Qt's pixels. At a scale such as 1.25 its right
// and bottom edges are rounded and may lie up to a pixel past the screen's
// own: a window there would stick out by one of the screen's pixels.
QRect workArea(const QScreen *screen)
{
    QRect area = ScreenWorkArea(screen);
    const qreal ratio = screen->devicePixelRatio();
    if (ratio != std::floor(ratio))
        area.adjust(0, 0, -1, -1);
    return area;
}

QList<QRect> workAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << workArea(screen);
    return areas;
}

qint64 overlap(QRect a, QRect b)
{
    const qint64 width = std::min<qint64>(qint64(a.x()) + a.width(), qint64(b.x()) + b.width())
                         - std::max<qint64>(a.x(), b.x());
    const qint64 height = std::min<qint64>(qint64(a.y()) + a.height(), qint64(b.y()) + b.height())
                          - std::max<qint64>(a.y(), b.y());
    return width > 0 && height > 0 ? width * height : 0;
}

qint64 gap(QRect area, QRect frame)
{
    const auto along = [](qint64 start, qint64 length, qint64 otherStart, qint64 otherLength) {
        return std::max<qint64>({0, otherStart - (start + length), start - (otherStart + otherLength)});
    };
    return along(area.x(), area.width(), frame.x(), frame.width())
           + along(area.y(), area.height(), frame.y(), frame.height());
}

// Places the window once more when it first shows: by then the manager has
// framed it, and the real frame may be thicker or thinner than the guess.
class FramedPlaceCheck : public QObject {
public:
    static constexpr const char *name = "framedPlaceCheck";

    FramedPlaceCheck(QWidget *window, QPoint wanted) : QObject(window), m_window(window), m_wanted(wanted)
    {
        setObjectName(QLatin1String(name));
        window->installEventFilter(this);
    }

    static void watch(QWidget *window, QPoint wanted)
    {
        // Only this class gives a child that name.
        if (QObject *check = window->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            static_cast<FramedPlaceCheck *>(check)->m_wanted = wanted;
        else
            new FramedPlaceCheck(window, wanted);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle())
            m_window->windowHandle()->installEventFilter(this);
        if (watched == m_window->windowHandle() && event->type() == QEvent::Expose && m_window->windowHandle()->isExposed()) {
            // Where Qt has not learnt the frame, the guess it was placed by stands.
            const QRect frame = m_window->frameGeometry();
            const QPoint place = PlaceWithin(QRect(m_wanted, frame.size()), workAreas());
            if (frameKnown(m_window) && place != frame.topLeft())
                m_window->move(place);
            m_window->windowHandle()->removeEventFilter(this);
            m_window->removeEventFilter(this);
            setObjectName(QString()); // done: a later place asked for gets a check of its own
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_wanted; // where the frame's top-left corner was asked for
};

} // namespace

QPoint PlaceWithin(QRect frame, const QList<QRect> &areas)
{
    if (areas.isEmpty())
        return frame.topLeft();
    const QRect *best = &areas.front();
    for (const QRect &area : areas) {
        const qint64 a = overlap(area, frame), b = overlap(*best, frame);
        if (a > b || (a == b && a == 0 && gap(area, frame) < gap(*best, frame)))
            best = &area;
    }
    const QRect area = *best;
    const int x = std::max(area.left(), int(std::min<qint64>(frame.x(), qint64(area.x()) + area.width() - frame.width())));
    const int y = std::max(area.top(), int(std::min<qint64>(frame.y(), qint64(area.y()) + area.height() - frame.height())));
    return QPoint(x, y);
}

void PlaceOnScreen(QWidget *window, QPoint frameTopLeft)
{
    const QRect frame(frameTopLeft, window->size().grownBy(frameOf(window)));
    // A window's position is that of its frame.
    window->move(PlaceWithin(frame, workAreas()));
    // A shown window's frame is known: it went where it fits.
    if (!window->isVisible())
        FramedPlaceCheck::watch(window, frameTopLeft);
}

void CentreOnOwner(QWidget *window)
{
    QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = ownerScreen(window);
    if (!screen)
        return;
    const QSize outer = window->size().grownBy(frameOf(window));
    const QPoint centre = owner ? owner->frameGeometry().center() : workArea(screen).center();
    PlaceOnScreen(window, centre - QPoint(outer.width() / 2, outer.height() / 2));
}

void CentreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize outer = window->size().grownBy(frameOf(window));
    PlaceOnScreen(window, workArea(screen).center() - QPoint(outer.width() / 2, outer.height() / 2));
}

QSize SizeWithinScreen(QWidget *window, QSize wanted, int scrollBar)
{
    QScreen *screen = ownerScreen(window);
    if (!screen)
        return wanted;
    const QSize room = workArea(screen).size().shrunkBy(frameOf(window));
    QSize size = wanted.boundedTo(room);
    if (size.width() < wanted.width())
        size.setHeight(std::min(size.height() + scrollBar, room.height()));
    if (size.height() < wanted.height())
        size.setWidth(std::min(size.width() + scrollBar, room.width()));
    return size;
}
