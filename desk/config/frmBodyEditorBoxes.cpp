// frmBodyEditorBoxes: the body editor's three boxes: variables in and out, and the variable options.
#include "desk/config/frmBodyEditor.h"

#include "platform/gui/MessageBox.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

namespace {
// Boxes 0 and 1 are cast to QLineEdit because buildControls made them so; box 2 yields nullptr,
// which sends callers to the text box.
QLineEdit *lineBox(const std::vector<QWidget *> &boxes, int box) { return box < 2 ? static_cast<QLineEdit *>(boxes[box]) : nullptr; }
QPlainTextEdit *textBox(const std::vector<QWidget *> &boxes) { return static_cast<QPlainTextEdit *>(boxes[2]); }
} // namespace

QString frmBodyEditor::BoxText(int box) const
{
    if (QLineEdit *line = lineBox(txtEditor, box))
        return line->text();
    return textBox(txtEditor)->toPlainText();
}

void frmBodyEditor::SetBoxText(int box, const QString &text)
{
    if (QLineEdit *line = lineBox(txtEditor, box))
        line->setText(text);
    else
        textBox(txtEditor)->setPlainText(text);
}

// With no selection, the result is the caret with length 0. For the text box, the start and end
// then equal the position, which also gives length 0.
BoxSelection frmBodyEditor::BoxSel(int box) const
{
    if (QLineEdit *line = lineBox(txtEditor, box)) {
        if (!line->hasSelectedText())
            return {line->cursorPosition(), 0};
        return {line->selectionStart(), int(line->selectedText().size())};
    }
    const QTextCursor cursor = textBox(txtEditor)->textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void frmBodyEditor::SelectInBox(int box, int start, int length)
{
    if (QLineEdit *line = lineBox(txtEditor, box)) {
        line->setSelection(start, length);
        return;
    }
    QPlainTextEdit *text = textBox(txtEditor);
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(start);
    // The anchor stays at start and the position moves to start plus length, selecting that range.
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
}

bool frmBodyEditor::ReplaceBoxSelection(int box, const QString &with)
{
    if (QLineEdit *line = lineBox(txtEditor, box)) {
        // A one-line box would cut what goes past its width.
        const QString tooLong
            = InsertionTooLongMessage(int(line->text().size()), BoxSel(box).length, int(with.size()), line->maxLength());
        if (!tooLong.isEmpty()) {
            MessageBox::show(this, QStringLiteral("Ardena II"), tooLong);
            return false;
        }
        // insert() replaces any selected text.
        line->insert(with);
        return true;
    }
    QPlainTextEdit *text = textBox(txtEditor);
    QTextCursor cursor = text->textCursor();
    // The cursor is set back after insertText, so the caret sits after the inserted text.
    cursor.insertText(with);
    text->setTextCursor(cursor);
    return true;
}

// The text box is passed through FromBoxLines so that Boxes holds the stored form.
MessageTemplate frmBodyEditor::Boxes() const { return {BoxText(0), BoxText(1), FromBoxLines(BoxText(2))}; }

void frmBodyEditor::wireBoxes()
{
    for (int i = 0; i < 3; ++i) {
        txtEditor[i]->installEventFilter(this);
        if (i == 2)
            textBox(txtEditor)->viewport()->installEventFilter(this);
    }
}

// Maps the watched object to a box index, runs the handler, and then passes the event on so the
// box still handles it itself.
bool frmBodyEditor::eventFilter(QObject *watched, QEvent *event)
{
    int box = -1;
    for (int i = 0; i < 3; ++i)
        if (watched == txtEditor[i] || (i == 2 && watched == textBox(txtEditor)->viewport()))
            box = i;
    if (box < 0)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        txtEditor_GotFocus(box);
        break;
    case QEvent::KeyRelease:
        txtEditor_KeyUp(box);
        break;
    case QEvent::MouseButtonRelease:
        // Qt sends press, release, double-click, release; the flag set on the double-click is used
        // up by the release that follows it.
        if (m_doubleClicked) {
            // The box made its word selection on the double-click; then come the reset options.
            m_doubleClicked = false;
            txtEditor_DblClick(box);
        } else {
            txtEditor_Click(box);
        }
        break;
    case QEvent::MouseButtonDblClick:
        m_doubleClicked = true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// The button is enabled only when at least one character is selected.
void frmBodyEditor::CheckOptVar(int box) { cmdOptVar->setEnabled(BoxSel(box).length >= 1); }

void frmBodyEditor::clearVariableOptions()
{
    for (QRadioButton *option : optVariable) {
        option->setChecked(false);
        option->setEnabled(false);
    }
}

void frmBodyEditor::cmdEditorAddVar_Click(int box)
{
    const int key = lstEditorVarlist->currentRow();
    // The row must be a template key, and a disabled box is left untouched, as with print-type
    // recipient and subject or when no languages exist.
    if (key < 0 || key >= int(kTemplateKeyCount) || !txtEditor[box]->isEnabled())
        return;
    // Focus moves to the box even when the insertion is refused as too long.
    ReplaceBoxSelection(box, VariableText(std::size_t(key), VariableForm::Primary));
    txtEditor[box]->setFocus();
    focusedBox = box;
}

// The variable goes into the box focused last, which can be one from an earlier window because
// focusedBox is static.
void frmBodyEditor::lstEditorVarlist_DblClick() { cmdEditorAddVar_Click(focusedBox); }

void frmBodyEditor::txtEditor_GotFocus(int box) { focusedBox = box; }

void frmBodyEditor::txtEditor_Click(int box)
{
    // A caret inside a variable selects the whole variable and checks the option matching its
    // form.
    if (const auto hit = VariableAtCaret(BoxText(box), BoxSel(box).start)) {
        SelectInBox(box, hit->selection.start, hit->selection.length);
        for (int i = 0; i < 2; ++i) {
            optVariable[i]->setEnabled(true);
            optVariable[i]->setChecked(i == (hit->form == VariableForm::Primary ? 0 : 1));
        }
    } else {
        clearVariableOptions();
    }
    CheckOptVar(box);
}

void frmBodyEditor::txtEditor_KeyUp(int box)
{
    CheckOptVar(box);
    // Any key can move the caret off a variable, so the options are cleared.
    clearVariableOptions();
}

// A double-click selects a word rather than a variable, so it is treated like a key release.
void frmBodyEditor::txtEditor_DblClick(int box) { txtEditor_KeyUp(box); }

void frmBodyEditor::optVariable_Click(int form)
{
    optVariable[form]->setChecked(true);
    // The pair is kept exclusive here because autoExclusive is off.
    optVariable[1 - form]->setChecked(false);
    const BoxSelection selection = BoxSel(focusedBox);
    if (selection.length < 2)
        return; // no whole variable selected: nothing to rewrite
    const QString selected = BoxText(focusedBox).mid(selection.start, selection.length);
    ReplaceBoxSelection(focusedBox, SwitchedVariable(selected, form == 0 ? VariableForm::Primary : VariableForm::Secondary));
    // The range is reselected at the old start and length.
    SelectInBox(focusedBox, selection.start, selection.length);
}

void frmBodyEditor::cmdOptVar_Click()
{
    const BoxSelection selection = BoxSel(focusedBox);
    if (selection.length < 1)
        return; // the part needs at least one character to mark
    ReplaceBoxSelection(focusedBox, OptionalPart(BoxText(focusedBox).mid(selection.start, selection.length)));
    // The button is enabled again according to the selection left after the replacement.
    CheckOptVar(focusedBox);
}
