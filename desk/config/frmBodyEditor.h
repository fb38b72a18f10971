// frmBodyEditor: the editor of the recipient, subject and text templates per language and message type.
#pragma once

#include "desk/config/BodyEditor.h"
#include "desk/config/BodyEditorLanguages.h"
#include "desk/config/BodyEditorText.h"
#include "platform/gui/MessageBox.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmBodyEditor : public QDialog {
    Q_OBJECT
public:
    explicit frmBodyEditor(QWidget *owner = nullptr);

    QComboBox *cmbEditorMessageLanguage = nullptr;
    QComboBox *cmbEditorMessageType = nullptr;
    QPushButton *cmdEditorChange = nullptr;
    QPushButton *cmdEditorCopyfrom = nullptr;
    QLabel *lblEditorMessageName = nullptr;
    QPushButton *cmdEditorSaveMessage = nullptr;
    QListWidget *lstEditorVarlist = nullptr;
    std::vector<QLabel *> lblEditor;          // 0 "To:", 1 "Subject:"
    std::vector<QWidget *> txtEditor;         // 0 To, 1 Subject (one line), 2 Text
    std::vector<QPushButton *> cmdEditorAddVar; // ">" for box 0, 1, 2
    std::vector<QRadioButton *> optVariable;  // 0 primary, 1 secondary
    QPushButton *cmdOptVar = nullptr;

    // The pair whose template the boxes hold, and the box last focused;
    // both outlive the window for the run of the desk.
    static TemplatePair loadedPair;
    static int focusedBox;

    // Boxes by index; the Text box's lines end with LF here.
    QString BoxText(int box) const;
    void SetBoxText(int box, const QString &text);
    BoxSelection BoxSel(int box) const;
    void SelectInBox(int box, int start, int length);
    // False (and the operator told) when a one-line box cannot take it whole.
    bool ReplaceBoxSelection(int box, const QString &with);
    // The three boxes as the row would store them.
    MessageTemplate Boxes() const;

    // The Switching question; tests replace it.
    std::function<MessageBox::Answer(QWidget *parent, const QString &title, const QString &text)> AskYesNoCancel;

    void Form_Load();
    void UpdateCopyFromState();
    void LoadMessageTemplate();
    void CheckOptVar(int box);
    void cmbEditor_Click();
    void cmdEditorChange_Click();
    void cmdEditorCopyfrom_Click();
    void cmdEditorSaveMessage_Click();
    void cmdEditorAddVar_Click(int box);
    void lstEditorVarlist_DblClick();
    void txtEditor_GotFocus(int box);
    void txtEditor_Click(int box);
    void txtEditor_KeyUp(int box);
    void txtEditor_DblClick(int box);
    void optVariable_Click(int form);
    void cmdOptVar_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void wireBoxes();
    // Saves the boxes as the loaded pair's row; false when it failed.
    bool Save();
    void setListsToLoadedPair();
    void clearVariableOptions();
    QString chosenPairName() const;
    QString loadedPairName() const;
    TemplatePair chosenPair() const;
    int langIdAt(int language) const;

    std::vector<EditorLanguage> m_languages;
    bool m_doubleClicked = false; // the next release ends a double-click
    // The loaded pair's row as loaded and the boxes right after loading (or
    // both as the last save left them): a save writes only what differs.
    MessageTemplate m_loaded;
    MessageTemplate m_shown;
};

// --- helpers shared by the message designer's windows

// A fixed dialog frame without minimise and maximise buttons, kept off the task bar.
inline constexpr Qt::WindowFlags kDesignerDialogFlags
    = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Puts a control into its parent by name, twips rectangle and, for a
// control array, its index.
template <typename W> W *PlaceControl(W *widget, const char *name, QWidget *parent, const QRect &rect, int index = -1)
{
    widget->setParent(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(rect);
    if (index >= 0)
        widget->setProperty("index", index);
    return widget;
}
