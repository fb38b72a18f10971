// Message boxes through QMessageBox, or recorded and answered by script.
#include "platform/gui/MessageBox.h"

#include "platform/gui/AboveOwnWindows.h"
#include "platform/gui/ScreenWorkArea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <algorithm>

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

// What the box needs besides its text, in rows of text: the window frame,
// the margins, the button row and the detail (its fixed height and the line
// above it), with room to spare.
constexpr int kFrameAndButtonsPx = 300;
constexpr int kSpareRows = 3;

// line with every word wider than wrapWidth shortened to it: the box would
// show such a word on one line, clipped at its edge. cut is set for one.
QString withWordsShortened(const QString &line, const QFontMetrics &fm, int wrapWidth, bool &cut)
{
    QStringList words = line.split(QLatin1Char(' '));
    for (QString &word : words)
        if (fm.horizontalAdvance(word) > wrapWidth) {
            word = fm.elidedText(word, Qt::ElideRight, wrapWidth);
            cut = true;
        }
    return words.join(QLatin1Char(' '));
}

// The start of text that fits into rows lines of wrapWidth pixels, or the
// whole text when it does; cut is set when it does not.
QString fittingText(const QString &text, const QFontMetrics &fm, int wrapWidth, int rows, bool &cut)
{
    QStringList kept;
    int used = 0;
    cut = false;
    for (const QString &whole : QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'))) {
        const QString line = withWordsShortened(whole, fm, wrapWidth, cut);
        const int lineRows = std::max(1, (fm.horizontalAdvance(line) + wrapWidth - 1) / wrapWidth);
        if (used + lineRows > rows) {
            const int left = rows - used;
            if (left > 0)
                kept << fm.elidedText(line, Qt::ElideRight, left * wrapWidth);
            cut = true;
            break;
        }
        used += lineRows;
        kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// Outside text (a server's reply, a database error) can be of any length:
// the box keeps to the screen's work area. Text that would not fit is cut
// to what does, and the whole of it is in a scrolling detail, shown open,
// that Tab reaches; the buttons stay on screen.
void fitToScreen(QMessageBox &box, QWidget *parent, const QString &text)
{
    const QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = ScreenWorkArea(screen);
    const QFontMetrics fm(box.font());
    // QMessageBox wraps its text at no less than half the screen (at most
    // 500 pixels); less is assumed here, for the icon and word breaks.
    const int wrapWidth = std::max(100, std::min(area.width() / 2, 500) * 3 / 4);
    const int rows = std::max(3, (area.height() - kFrameAndButtonsPx) / fm.lineSpacing() - kSpareRows);
    bool cut = false;
    const QString shown = fittingText(text, fm, wrapWidth, rows, cut);
    if (!cut)
        return;
    box.setText(shown + QStringLiteral("\n(The whole text is below.)"));
    box.setDetailedText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // Open from the start: the box is placed on the screen at its full size,
    // and "Hide Details..." only makes it smaller.
    for (QAbstractButton *button : box.buttons())
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            button->click();
    if (QTextEdit *detail = box.findChild<QTextEdit *>()) {
        detail->setFocusPolicy(Qt::StrongFocus);
        detail->setTabChangesFocus(true);
    }
    // The focus starts on the default button, not on the detail.
    if (!box.defaultButton())
        for (const QMessageBox::StandardButton standard : {QMessageBox::Yes, QMessageBox::Ok})
            if (box.button(standard)) {
                box.setDefaultButton(standard);
                break;
            }
    if (box.defaultButton())
        box.defaultButton()->setFocus();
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
    box_.setTextFormat(Qt::PlainText);
    fitToScreen(box_, parent, text);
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
