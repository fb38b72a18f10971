// frmSelEditor: the editor of the "You've been" and "The caller" answer lists per language.
#include "desk/config/frmSelEditor.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "desk/config/frmBodyEditor.h"
#include "desk/config/frmConfigShared.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/Twips.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

// Pairs the name "frmSelEditor" with a factory that builds this dialog for a given owner widget.
static const RegisteredDialog registered(QStringLiteral("frmSelEditor"),
    [](QWidget *owner) { return new frmSelEditor(owner); });

frmSelEditor::frmSelEditor(QWidget *owner)
    : QDialog(owner, kDesignerDialogFlags)
{
    SetUpDesignerDialog(this, "frmSelEditor", "Ardena II - Selection Editor");
    AskForCloseBoxOnly(*this);

    cmbLanguage = new QComboBox(this);
    cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    cmbLanguage->setGeometry(TwipsRect(120, 120, 3000, 315));
    // QComboBox::activated fires only on a choice made by the user, not on setCurrentIndex, so
    // Form_Load calls cmbLanguage_Click itself after picking the first language.
    connect(cmbLanguage, &QComboBox::activated, this, [this] { cmbLanguage_Click(); });
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(TwipsRect(11880, 105, 1935, 345));
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    // Both frames must exist before Form_Load, which indexes every per-list vector at 0 and 1. The
    // push_back order makes each vector's index equal the frame index.
    buildFrame(0);
    buildFrame(1);
    FitDesignWithinScreen(this, QSize(Px(13935), Px(5535)));
    ReturnPressesButton(this);
    // Runs last, once every control and connection exists, because it can go on into
    // cmbLanguage_Click, which fills the lists, the boxes and the buttons.
    Form_Load();
}

void frmSelEditor::buildFrame(int i)
{
    const char *captions[] = {"\"You've been\" selection", "\"The caller\" selection"};
    // Frame 1 starts at 120 + 6900 = 7020 twips. Frame 0 spans 120 to 6915, so the two frames sit
    // 105 twips apart.
    auto *frame = PlaceControl(new QGroupBox(QLatin1String(captions[i])), "fraSelection", this, TwipsRect(120 + i * 6900, 600, 6795, 4800), i);
    fraSelection.push_back(frame);
    lblDisplayText.push_back(PlaceControl(new QLabel(QStringLiteral("display text")), "lblDisplayText", frame, TwipsRect(120, 300, 2400, 255), i));
    lstDisplayText.push_back(PlaceControl(new QListWidget, "lstDisplayText", frame, TwipsRect(120, 555, 4440, 2955), i));
    lblShortText.push_back(PlaceControl(new QLabel(QStringLiteral("short text")), "lblShortText", frame, TwipsRect(120, 3660, 1080, 255), i));
    txtShortText.push_back(PlaceControl(new QLineEdit, "txtShortText", frame, TwipsRect(1200, 3630, 5475, 315), i));
    lblLongText.push_back(PlaceControl(new QLabel(QStringLiteral("long text")), "lblLongText", frame, TwipsRect(120, 4080, 1080, 255), i));
    txtLongText.push_back(PlaceControl(new QLineEdit, "txtLongText", frame, TwipsRect(1200, 4050, 5475, 315), i));
    txtShortText[i]->setMaxLength(kShortWidth);
    txtLongText[i]->setMaxLength(kLongWidth);
    const char *names[] = {"cmdMoveUp", "cmdMoveDown", "cmdNew", "cmdEdit", "cmdDelete"};
    const char *texts[] = {"move up", "move down", "new", "edit", "delete"};
    std::vector<QPushButton *> *arrays[] = {&cmdMoveUp, &cmdMoveDown, &cmdNew, &cmdEdit, &cmdDelete};
    for (int b = 0; b < 5; ++b) {
        // The move buttons sit at tops 555 and 975. New, edit and delete start lower, at 1755,
        // 2175 and 2595, which leaves a gap between the two groups.
        const int top = b < 2 ? 555 + b * 420 : 1755 + (b - 2) * 420;
        arrays[b]->push_back(PlaceControl(new QPushButton(QLatin1String(texts[b])), names[b], frame, TwipsRect(4680, top, 1995, 345), i));
    }

    // currentRowChanged also fires when clear() or setCurrentRow() change the row. showList and
    // selectEntry therefore block it and call lstDisplayText_Click once themselves.
    connect(lstDisplayText[i], &QListWidget::currentRowChanged, this, [this, i] { lstDisplayText_Click(i); });
    connect(lstDisplayText[i], &QListWidget::itemDoubleClicked, this, [this, i] { cmdEdit_Click(i); });
    // textChanged also fires on setText from the program, which is why the change handlers check
    // m_showing before writing anything back.
    connect(txtShortText[i], &QLineEdit::textChanged, this, [this, i] { txtShortText_Change(i); });
    connect(txtLongText[i], &QLineEdit::textChanged, this, [this, i] { txtLongText_Change(i); });
    connect(cmdMoveUp[i], &QPushButton::clicked, this, [this, i] { cmdMoveUp_Click(i); });
    connect(cmdMoveDown[i], &QPushButton::clicked, this, [this, i] { cmdMoveDown_Click(i); });
    connect(cmdNew[i], &QPushButton::clicked, this, [this, i] { cmdNew_Click(i); });
    connect(cmdEdit[i], &QPushButton::clicked, this, [this, i] { cmdEdit_Click(i); });
    connect(cmdDelete[i], &QPushButton::clicked, this, [this, i] { cmdDelete_Click(i); });
}

void frmSelEditor::showEvent(QShowEvent *event)
{
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

void frmSelEditor::Form_Load()
{
    // Any exception while loading the languages is reported and ends the load here, before the
    // empty-list handling below.
    try {
        cmbLanguage->clear();
        m_languages = LoadEditorLanguages(dbConnection);
        for (const EditorLanguage &language : m_languages)
            cmbLanguage->addItem(language.name);
    } catch (...) {
        ReportDesignerError(this);
        return;
    }
    // With at least one language, the first one is chosen and its two lists are loaded at once.
    if (!m_languages.empty()) {
        cmbLanguage->setCurrentIndex(0);
        cmbLanguage_Click();
        return;
    }
    // With no language there is no language id to load or save under, so every control is
    // disabled.
    cmbLanguage->setEnabled(false);
    cmdSave->setEnabled(false);
    for (int i = 0; i < 2; ++i)
        for (QWidget *w : std::initializer_list<QWidget *>{fraSelection[i], lblDisplayText[i], lstDisplayText[i],
                 lblShortText[i], txtShortText[i], lblLongText[i], txtLongText[i], cmdMoveUp[i], cmdMoveDown[i],
                 cmdNew[i], cmdEdit[i], cmdDelete[i]})
            w->setEnabled(false);
}

void frmSelEditor::cmbLanguage_Click()
{
    // currentIndex is -1 while the combo is empty, so the range check covers that case too.
    const int language = cmbLanguage->currentIndex();
    if (language < 0 || language >= int(m_languages.size()))
        return;
    try {
        // The lists are assigned only after a successful load, so a failure leaves the working
        // copy and both comparison copies as they were.
        entries = LoadSelectionLists(dbConnection, m_languages[language].langId);
        m_loaded = m_shown = entries;
    } catch (...) {
        ReportDesignerError(this);
        return;
    }
    for (int i = 0; i < 2; ++i)
        showList(i, entries[i].empty() ? -1 : 0);
    UpdateDeleteEditButtons();
}

void frmSelEditor::showList(int list, int select)
{
    {
        // Without the blocker, clear() and addItem() would emit currentRowChanged and refresh the
        // boxes halfway through the rebuild. The inner braces release the blocker before
        // selectEntry runs.
        const QSignalBlocker quiet(lstDisplayText[list]);
        lstDisplayText[list]->clear();
        for (const SelectionEntry &entry : entries[list])
            lstDisplayText[list]->addItem(entry.display);
    }
    selectEntry(list, select);
}

void frmSelEditor::selectEntry(int list, int index)
{
    {
        const QSignalBlocker quiet(lstDisplayText[list]);
        lstDisplayText[list]->setCurrentRow(index);
    }
    // Called explicitly so the boxes and the move buttons refresh even when the row did not
    // change, for example after an edit that keeps the same index.
    lstDisplayText_Click(list);
}

void frmSelEditor::lstDisplayText_Click(int list)
{
    const int index = lstDisplayText[list]->currentRow();
    const bool selected = index >= 0 && index < int(entries[list].size());
    // While m_showing is set, setText's textChanged reaches the change handlers without copying
    // the shown text back into the entry. With no row selected, the boxes are cleared.
    m_showing = true;
    txtShortText[list]->setText(selected ? entries[list][index].shortText : QString());
    txtLongText[list]->setText(selected ? entries[list][index].longText : QString());
    m_showing = false;
    // Without an entry the boxes would hold text that belongs to nothing.
    txtShortText[list]->setEnabled(selected);
    txtLongText[list]->setEnabled(selected);
    // Example with three entries: at row 0 only move down is enabled, and at row 2 only move up
    // is, because 2 < 3 - 1 is false.
    cmdMoveUp[list]->setEnabled(selected && index > 0);
    cmdMoveDown[list]->setEnabled(selected && index < int(entries[list].size()) - 1);
}

void frmSelEditor::txtShortText_Change(int list)
{
    const int index = lstDisplayText[list]->currentRow();
    // Each keystroke goes straight into the working copy of the selected entry. Nothing is written
    // while the program fills the box or while no row is selected.
    if (!m_showing && index >= 0 && index < int(entries[list].size()))
        entries[list][index].shortText = txtShortText[list]->text();
}

void frmSelEditor::txtLongText_Change(int list)
{
    const int index = lstDisplayText[list]->currentRow();
    if (!m_showing && index >= 0 && index < int(entries[list].size()))
        entries[list][index].longText = txtLongText[list]->text();
}

void frmSelEditor::UpdateDeleteEditButtons()
{
    for (int i = 0; i < 2; ++i) {
        // Edit and delete depend only on whether the list has entries, not on a selection. Their
        // handlers therefore check the current row themselves.
        cmdDelete[i]->setEnabled(!entries[i].empty());
        cmdEdit[i]->setEnabled(!entries[i].empty());
    }
}

void frmSelEditor::cmdNew_Click(int list)
{
    const QString display = AskDatabaseText(this, QStringLiteral("Please enter new display text"), QString(), kDisplayWidth);
    // An empty answer adds nothing, but the buttons are still refreshed below.
    if (!display.isEmpty()) {
        const int added = AddSelectionEntry(entries[list], display);
        // A negative result leaves the list as shown. Otherwise the list is rebuilt with the new
        // entry selected.
        if (added >= 0)
            showList(list, added);
    }
    UpdateDeleteEditButtons();
}

void frmSelEditor::cmdEdit_Click(int list)
{
    const int index = lstDisplayText[list]->currentRow();
    if (index < 0 || index >= int(entries[list].size()))
        return;
    // The entry's current display text is passed as the starting text of the question.
    const QString display
        = AskDatabaseText(this, QStringLiteral("Please enter new display text"), QString(), kDisplayWidth,
                          entries[list][index].display);
    if (!display.isEmpty()) {
        entries[list][index].display = display;
        // Only the changed item is renamed, which avoids rebuilding the whole list.
        lstDisplayText[list]->item(index)->setText(display);
    }
    // Selects the same row again, refreshing its boxes and move buttons whether or not the text
    // changed.
    selectEntry(list, index);
}

void frmSelEditor::cmdDelete_Click(int list)
{
    const int index = lstDisplayText[list]->currentRow();
    if (index < 0 || index >= int(entries[list].size()))
        return;
    // The row that DeleteSelectionEntry returns is the one selected in the rebuilt list.
    showList(list, DeleteSelectionEntry(entries[list], index));
    UpdateDeleteEditButtons();
}

void frmSelEditor::move(int list, int step)
{
    // The row that MoveSelectionEntry returns is the one selected in the rebuilt list.
    showList(list, MoveSelectionEntry(entries[list], lstDisplayText[list]->currentRow(), step));
}

void frmSelEditor::cmdMoveUp_Click(int list) { move(list, -1); }

void frmSelEditor::cmdMoveDown_Click(int list) { move(list, +1); }

void frmSelEditor::cmdSave_Click()
{
    const int language = cmbLanguage->currentIndex();
    if (language < 0 || language >= int(m_languages.size()))
        return;
    // Three texts per entry from both lists are checked together. If any does not fit, the save
    // stops before the database is touched.
    QStringList texts;
    for (const SelectionList &list : entries)
        for (const SelectionEntry &entry : list)
            texts << entry.display << entry.shortText << entry.longText;
    if (!TextsFitDatabase(this, texts))
        return;
    try {
        SelectionLists stored;
        // The save callback receives the overwrite flag from SaveAskingOverwrite together with the
        // shown, edited and loaded lists. stored receives the lists as this save leaves them.
        const SaveResult saved = SaveAskingOverwrite(this, QStringLiteral("selection lists of this language"),
            [&](bool overwrite) {
                return SaveSelectionLists(dbConnection, m_languages[language].langId, m_languages[language].name,
                    m_shown, entries, m_loaded, overwrite, &stored);
            });
        // On Changed the method returns without touching m_loaded or m_shown.
        if (saved.outcome == SaveOutcome::Changed)
            return;
        if (saved.outcome == SaveOutcome::Gone) {
            MessageBox::show(this, QStringLiteral("Ardena II"),
                QStringLiteral("Nothing has been saved! This language is no longer in the database."));
            return;
        }
        // The lists stay as edited: the next save compares with this one.
        m_loaded = stored;
        m_shown = entries;
        ShowSubtitle(QStringLiteral("Changes have been saved!"), 3, 28);
    } catch (...) {
        // Any exception is reported, and the comparison copies keep their earlier values.
        ReportDesignerError(this);
    }
}
