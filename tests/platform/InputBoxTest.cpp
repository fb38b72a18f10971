// The input-box seam: recorded questions, scripted answers, and the real box.
#include "platform/gui/InputBox.h"
#include "tests/platform/QtTestApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

// Scripted answers are handed out in order, one per ask, and every ask is recorded with its
// arguments even when no answer is left.
TEST(InputBoxSeam, RecordsAndAnswersAsScripted)
{
    QtTestApp();
    // Empties the record of earlier asks, so the size check below counts only this test's three.
    InputBox::clear();
    // Two answers for three asks: the third finds the script used up.
    InputBox::script({QStringLiteral("0301234599"), QStringLiteral("far too long")});
    EXPECT_EQ(InputBox::ask(nullptr, QStringLiteral("Please enter new MSN..."), QString(), QString(), 30), "0301234599");
    // The last argument caps the answer's length: "far too long" with a cap of 3 comes back as its
    // first three characters, "far".
    EXPECT_EQ(InputBox::ask(nullptr, QStringLiteral("Name?"), QStringLiteral("New"), QStringLiteral("old"), 3), "far");
    // Script used up: Cancel.
    EXPECT_EQ(InputBox::ask(nullptr, QStringLiteral("Again?")), QString());
    // The unanswered third ask is recorded too, which makes three.
    ASSERT_EQ(InputBox::asked().size(), 3u);
    // The first ask passed an empty title, so the recorded title falls back to the application
    // name that QtTestApp sets.
    EXPECT_EQ(InputBox::asked()[0].title, QStringLiteral("Ardena")); // the application's own title
    EXPECT_EQ(InputBox::asked()[0].maxLength, 30);
    EXPECT_EQ(InputBox::asked()[1].title, QStringLiteral("New"));
    EXPECT_EQ(InputBox::asked()[1].defaultText, QStringLiteral("old"));
    // Turns scripting off so that later tests reach the real dialog.
    InputBox::unscript();
}

// With no script, ask opens a real modal QInputDialog; the timer callback inspects it and answers
// it from inside the dialog's own event loop.
TEST(InputBoxSeam, RealBoxShowsDefaultCapsTheTextAndCancelGivesNothing)
{
    QtTestApp();
    InputBox::unscript();
    struct Seen {
        QString title, label, text;
        int maxLength = 0;
    } seen;
    // Each call queues exactly one answer; it must come just before the ask it is meant for.
    const auto answer = [&seen](const QString &typed, bool accept) {
        // A zero-delay timer fires only once an event loop runs, which here is the modal loop
        // started by ask, so activeModalWidget is the box itself.
        QTimer::singleShot(0, [&seen, typed, accept] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->objectName(), QStringLiteral("InputBox"));
            auto *line = box->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            // Captured before typing, so the text seen is the default the box was opened with.
            seen = {box->windowTitle(), box->labelText(), line->text(), line->maxLength()};
            // Selecting everything first makes insert replace the default instead of adding to it.
            line->selectAll();
            line->insert(typed);
            accept ? box->accept() : box->reject();
        });
    };
    // Sixteen characters typed into a box capped at 8, so the answer is cut to "Italiano".
    answer(QStringLiteral("Italiano e basta"), true);
    EXPECT_EQ(InputBox::ask(nullptr, QStringLiteral("Please enter new language name..."), QStringLiteral("New language"),
                            QStringLiteral("Itali"), 8),
              QStringLiteral("Italiano"));
    EXPECT_EQ(seen.title, QStringLiteral("New language"));
    EXPECT_EQ(seen.label, QStringLiteral("Please enter new language name..."));
    EXPECT_EQ(seen.text, QStringLiteral("Itali"));
    EXPECT_EQ(seen.maxLength, 8);

    // Rejecting gives an empty string even though text was typed.
    answer(QStringLiteral("typed"), false);
    EXPECT_EQ(InputBox::ask(nullptr, QStringLiteral("Name?")), QString());
}
