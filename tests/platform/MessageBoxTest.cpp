// The message-box seam: recorded boxes, scripted answers and the process log.
#include "platform/gui/MessageBox.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// Each show takes the next scripted answer; once the script is used up, a box gets its default
// answer, and every box is recorded either way.
TEST(MessageBoxSeam, RecordsAndAnswersAsScripted)
{
    QtTestApp();
    // Clears boxes recorded by earlier tests, so the size check below sees only these three.
    MessageBox::clear();
    // A single answer, consumed by the first box only.
    MessageBox::script({MessageBox::Answer::No});
    EXPECT_EQ(MessageBox::show(nullptr, QStringLiteral("Warning"), QStringLiteral("Sure?"), MessageBox::Buttons::YesNo),
              MessageBox::Answer::No);
    // Script used up: the default answers.
    EXPECT_EQ(MessageBox::show(nullptr, QStringLiteral("Warning"), QStringLiteral("Again?"), MessageBox::Buttons::YesNo),
              MessageBox::Answer::Yes);
    // No buttons are passed here, so the box has the default buttons and its answer is Ok.
    EXPECT_EQ(MessageBox::show(nullptr, QString(), QStringLiteral("Done")), MessageBox::Answer::Ok);

    // All three boxes are recorded, including the two that got no scripted answer.
    ASSERT_EQ(MessageBox::shown().size(), 3u);
    EXPECT_EQ(MessageBox::shown()[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(MessageBox::shown()[0].text, QStringLiteral("Sure?"));
    // A box without a title of its own carries the application's title.
    EXPECT_EQ(MessageBox::shown()[2].title, QStringLiteral("Ardena"));
    // Turns scripting off so that later tests get real boxes.
    MessageBox::unscript();
}

// Two environment variables make scriptFromEnvironment log every box to a file and answer it with
// the named answer.
TEST(MessageBoxSeam, EnvironmentWritesEveryBoxToTheLog)
{
    QtTestApp();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("boxes.txt"));
    // Both variables are set before scriptFromEnvironment, which reads them when it is called.
    qputenv("ARDENA_MESSAGEBOX_LOG", log.toLocal8Bit());
    qputenv("ARDENA_MESSAGEBOX_ANSWER", "no");
    MessageBox::scriptFromEnvironment();
    // The text holds CR, LF and tab, so the test can check how control characters reach the log.
    EXPECT_EQ(MessageBox::show(nullptr, QString(), QStringLiteral("line one\r\n\r\nline\ttwo"), MessageBox::Buttons::YesNo),
              MessageBox::Answer::No);
    // The variables are removed again so that later tests in this process do not inherit them.
    qunsetenv("ARDENA_MESSAGEBOX_LOG");
    qunsetenv("ARDENA_MESSAGEBOX_ANSWER");
    MessageBox::unscript();

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line per box: the title (the application name here, since none was given), a tab, then
    // the text with CR, LF and tab written as backslash escapes, so a box never spans log lines.
    EXPECT_EQ(file.readAll(), QByteArray("Ardena\tline one\\r\\n\\r\\nline\\ttwo\n"));
}

// A real box: the timer callback counts its buttons, reads its default button and closes it by
// rejecting.
TEST(MessageBoxSeam, RealYesNoCancelBoxWithItsDefaultButtonAndClosingIsCancel)
{
    QtTestApp();
    MessageBox::unscript();
    int buttons = 0;
    QMessageBox::StandardButton preset = QMessageBox::NoButton;
    // Fires inside the modal loop of show; if no modal box is found, buttons stays 0 and the check
    // below fails.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            buttons = int(box->buttons().size());
            preset = box->standardButton(box->defaultButton());
            // Rejecting acts like closing the box, and show maps that to Cancel.
            box->reject();
        }
    });
    // The last argument picks the default button: No, which the callback reads back as
    // QMessageBox::No.
    EXPECT_EQ(MessageBox::show(nullptr, QStringLiteral("Warning!"), QStringLiteral("Save?"),
                               MessageBox::Buttons::YesNoCancel, MessageBox::Icon::None, MessageBox::Answer::No),
              MessageBox::Answer::Cancel);
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(preset, QMessageBox::No);
}
