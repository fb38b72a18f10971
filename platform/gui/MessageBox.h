// The one way the programs show a message box: records title and text and answers as scripted in tests.
#pragma once

#include <QString>

#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace MessageBox {

enum class Buttons { Ok, YesNo, OkCancel, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };
enum class Icon { None, Information, Warning, Critical, Question };

struct Shown {
    QString title;
    QString text;
    Buttons buttons;
    Icon icon;
    std::optional<Answer> defaultButton;
};

// Shows a modal box (no icon unless asked) and gives the button pressed.
// An empty title shows the application's own title, as a box without a
// title of its own does. defaultButton: the button that Enter presses
// (otherwise the first one).
Answer show(QWidget *parent, const QString &title, const QString &text,
            Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
            std::optional<Answer> defaultButton = std::nullopt);

// --- the seam for tests ---
// Once scripted, no box is shown: each call is recorded and takes the next
// scripted answer (when none is left: Ok, Yes for a box with Yes).
void script(std::deque<Answer> answers = {});
// Back to real boxes; records are kept until clear().
void unscript();
bool isScripted();
const std::vector<Shown> &shown();
void clear();

// A process started with ARDENA_MESSAGEBOX_LOG=<file> runs scripted: every
// box appends "title<TAB>text" (line breaks as \r and \n escapes) to the file,
// and ARDENA_MESSAGEBOX_ANSWER (ok, yes, no or cancel) gives every answer.
void scriptFromEnvironment();

} // namespace MessageBox
