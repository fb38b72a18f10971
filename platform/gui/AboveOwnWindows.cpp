// AboveOwnWindows: a question the program asks is never covered by one of its own windows that stay on top.
#include "platform/gui/AboveOwnWindows.h"

#include <QApplication>
#include <QWidget>

void KeepAboveOwnWindows(QWidget *dialog)
{
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        if (window != dialog && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            // Both in the band that stays on top: the one shown later, the dialog, lies above.
            dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
    }
}
