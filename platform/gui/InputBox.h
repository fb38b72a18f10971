// The one way the programs ask for a line of text: records the question and answers as scripted in tests.
#pragma once

#include <QString>

#include <deque>
#include <vector>

class QWidget;

namespace InputBox {

struct Asked {
    QString title;
    QString prompt;
    QString defaultText;
    int maxLength;
};

// Shows a modal input box (object name "InputBox") with the default text
// selected, and gives the text typed, at most maxLength characters; "" when
// cancelled, as a box that was left empty gives. An empty title shows the
// application's own title.
QString ask(QWidget *parent, const QString &prompt, const QString &title = QString(),
            const QString &defaultText = QString(), int maxLength = 32767);

// --- the seam for tests ---
// Once scripted, no box is shown: each call is recorded and takes the next
// scripted answer, cut to maxLength (when none is left: "", a Cancel).
void script(std::deque<QString> answers = {});
// Back to real boxes; records are kept until clear().
void unscript();
bool isScripted();
const std::vector<Asked> &asked();
void clear();

} // namespace InputBox
