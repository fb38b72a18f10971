// Input boxes through QInputDialog, or recorded and answered by script.
#include "platform/gui/InputBox.h"

#include "platform/gui/AboveOwnWindows.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace InputBox {
namespace {

// While scripted is set, ask records each question in asked and takes its answer from the front of
// answers.
struct Seam {
    bool scripted = false;
    std::deque<QString> answers;
    std::vector<Asked> asked;
};

Seam &seam()
{
    // A function-local static, so the state is built at its first use.
    static Seam s;
    return s;
}

QString titleOrApplication(const QString &title)
{
    if (!title.isEmpty())
        return title;
    // Falls back to the display name, then to the plain application name when no display name is
    // set.
    return QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                            : QApplication::applicationDisplayName();
}

} // namespace

QString ask(QWidget *parent, const QString &prompt, const QString &title, const QString &defaultText, int maxLength)
{
    const Asked question{titleOrApplication(title), prompt, defaultText, maxLength};
    Seam &s = seam();
    if (s.scripted) {
        s.asked.push_back(question);
        // With no answer left the call acts as a Cancel; the question is still recorded above.
        if (s.answers.empty())
            return QString();
        // Cut as the line edit would cut it: with maxLength 3, "hello" gives "hel".
        const QString answer = s.answers.front().left(maxLength);
        s.answers.pop_front();
        return answer;
    }
    QInputDialog box(parent);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(question.title);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    // The limit goes on the dialog's own line edit, found as its child.
    if (auto *line = box.findChild<QLineEdit *>())
        line->setMaxLength(maxLength);
    box.setTextValue(defaultText.left(maxLength));
    KeepAboveOwnWindows(&box);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

// Replaces any answers still queued; earlier records stay.
void script(std::deque<QString> answers)
{
    seam().scripted = true;
    seam().answers = std::move(answers);
}

void unscript() { seam().scripted = false; }

bool isScripted() { return seam().scripted; }

const std::vector<Asked> &asked() { return seam().asked; }

void clear() { seam().asked.clear(); }

} // namespace InputBox
