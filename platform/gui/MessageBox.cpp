// Message boxes through QMessageBox, or recorded and answered by script.
#include "platform/gui/MessageBox.h"

#include "platform/gui/AboveOwnWindows.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

namespace MessageBox {
namespace {

struct Seam {
    bool scripted = false;
    std::deque<Answer> answers;
    std::vector<Shown> shown;
    QString logFile;
    bool fixedAnswer = false;
    Answer answer = Answer::Ok;
};

Seam &seam()
{
    static Seam s;
    return s;
}

QString escaped(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\t'), QLatin1String("\\t"));
}

Answer defaultAnswer(Buttons buttons)
{
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
}

QString titleOrApplication(const QString &title)
{
    if (!title.isEmpty())
        return title;
    return QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                            : QApplication::applicationDisplayName();
}

Answer showScripted(const Shown &box)
{
    Seam &s = seam();
    s.shown.push_back(box);
    if (!s.logFile.isEmpty()) {
        QFile log(s.logFile);
        if (log.open(QIODevice::Append))
            log.write((escaped(box.title) + QLatin1Char('\t') + escaped(box.text) + QLatin1Char('\n')).toUtf8());
    }
    if (s.fixedAnswer)
        return s.answer;
    if (s.answers.empty())
        return defaultAnswer(box.buttons);
    Answer a = s.answers.front();
    s.answers.pop_front();
    return a;
}

QMessageBox::Icon qtIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer show(QWidget *parent, const QString &title, const QString &text, Buttons buttons, Icon icon,
            std::optional<Answer> defaultButton)
{
    const Shown box{titleOrApplication(title), text, buttons, icon, defaultButton};
    if (seam().scripted)
        return showScripted(box);

    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == Buttons::YesNo)
        standard = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == Buttons::OkCancel)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    else if (buttons == Buttons::YesNoCancel)
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box_(qtIcon(icon), box.title, text, standard, parent);
    if (defaultButton) {
        const QMessageBox::StandardButton button = *defaultButton == Answer::Yes ? QMessageBox::Yes
                                                   : *defaultButton == Answer::No ? QMessageBox::No
                                                   : *defaultButton == Answer::Cancel ? QMessageBox::Cancel
                                                                                      : QMessageBox::Ok;
        if (standard & button)
            box_.setDefaultButton(button);
    }
    KeepAboveOwnWindows(&box_);
    switch (box_.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: // closed without a button
        return buttons == Buttons::YesNo ? Answer::No : buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::Ok;
    }
}

void script(std::deque<Answer> answers)
{
    seam().scripted = true;
    seam().answers = std::move(answers);
}

void unscript() { seam().scripted = false; }

bool isScripted() { return seam().scripted; }

const std::vector<Shown> &shown() { return seam().shown; }

void clear() { seam().shown.clear(); }

void scriptFromEnvironment()
{
    const QString log = qEnvironmentVariable("ARDENA_MESSAGEBOX_LOG");
    if (log.isEmpty())
        return;
    Seam &s = seam();
    s.scripted = true;
    s.logFile = log;
    const QString answer = qEnvironmentVariable("ARDENA_MESSAGEBOX_ANSWER").toLower();
    s.fixedAnswer = !answer.isEmpty();
    s.answer = answer == QLatin1String("yes")      ? Answer::Yes
               : answer == QLatin1String("no")     ? Answer::No
               : answer == QLatin1String("cancel") ? Answer::Cancel
                                                   : Answer::Ok;
}

} // namespace MessageBox
