// The yardstick of the desk's start-up: a Qt Widgets program that shows one window, paints it and quits.
#include "platform/gui/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(969, 513);
    QuitAfterFirstPaint(window);
    window.show();
    return QApplication::exec();
}
