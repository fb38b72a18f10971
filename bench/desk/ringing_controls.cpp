// A second yardstick: a window with the kinds of controls the ringing window shows
// (menu bar, framed boxes, large bold text), built by hand without the desk, shown, painted and quit.
// The gap between this and the bare window is what Qt itself needs for such a window.
#include "platform/gui/QuitAfterFirstPaint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTextEdit>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *client = new QWidget(&window);
    client->setFixedSize(969, 405);
    window.setCentralWidget(client);
    for (const char *title : {"&File", "&Message", "E&xtras", "&Configuration", "&?"})
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));

    auto *company = new QGroupBox(QStringLiteral("Name of company"), client);
    company->setGeometry(8, 8, 953, 65);
    auto *name = new QLineEdit(QStringLiteral("Hartwig & Sons Removals"), company);
    name->setGeometry(8, 16, 937, 41);
    name->setFont(QFont(QStringLiteral("Arial"), 24));
    auto *greeting = new QGroupBox(QStringLiteral("Greetingmessage"), client);
    greeting->setGeometry(8, 80, 585, 185);
    auto *text = new QTextEdit(greeting);
    text->setGeometry(8, 16, 569, 161);
    text->setFont(QFont(QStringLiteral("Arial"), 24, QFont::Bold));
    text->setPlainText(QStringLiteral("Hartwig & Sons, good morning, how can I help you?"));
    auto *info = new QGroupBox(QStringLiteral("Information about the client"), client);
    info->setGeometry(600, 80, 361, 185);
    (new QComboBox(info))->setGeometry(48, 16, 305, 21);
    (new QTextEdit(QStringLiteral("Office hours 8 to 18."), info))->setGeometry(8, 42, 345, 135);
    auto *caller = new QGroupBox(QStringLiteral("Information about the caller"), client);
    caller->setGeometry(8, 272, 489, 81);
    for (int i = 0; i < 4; ++i) {
        new QLabel(QStringLiteral("Caller"), caller);
        (new QLineEdit(caller))->setGeometry(64 + (i / 2) * 248, 16 + (i % 2) * 28, 176, 23);
    }
    (new QCheckBox(QStringLiteral("on &Top"), client))->setGeometry(896, 5, 65, 15);

    QuitAfterFirstPaint(window);
    window.show();
    return QApplication::exec();
}
