// A QApplication for test programs whose main comes from gtest_main.
#pragma once

#include <QApplication>

// The one application object of the test program, made on first use.
inline QApplication &QtTestApp()
{
    static int argc = 1;
    static char name[] = "ardena-test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        auto *a = new QApplication(argc, argv);
        a->setApplicationName(QStringLiteral("Ardena"));
        return a;
    }();
    return *app;
}
