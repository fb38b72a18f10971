// whenShown: acts on a window once a modal loop or a waiting start-up has shown it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs act on the first visible top-level window named name, once.
inline void whenShown(const QString &name, std::function<void(QWidget *)> act)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, act] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(w);
                return;
            }
    });
    poll->start(10);
}
