// For start-up timing: ends the event loop once a window's first paint has reached the screen.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

// The window paints before its children within one repaint, and the backing
// store is flushed when that repaint returns; the exit posted from the
// window's first paint event therefore runs after the flush.
inline void QuitAfterFirstPaint(QWidget &window)
{
    class Watcher : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
            }
            return false;
        }
    };
    window.installEventFilter(new Watcher(&window));
}
