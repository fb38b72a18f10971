// frmBodyEditor: the editor of the recipient, subject and text templates per language and message type.
#include "desk/config/frmBodyEditor.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/TabLeavesBox.h"
#include "desk/config/frmConfigShared.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/Twips.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

// Registers a factory under this name, so the dialog can be created by name for a given owner.
static const RegisteredDialog registered(QStringLiteral("frmBodyEditor"),
    [](QWidget *owner) { return new frmBodyEditor(owner); });

// These are statics, so a new window starts from the pair and box the previous one left. When
// languages exist, Form_Load then resets loadedPair through LoadMessageTemplate.
TemplatePair frmBodyEditor::loadedPair;
int frmBodyEditor::focusedBox = 0;

// The controls must exist before wireBoxes installs filters on them, and Form_Load runs last
// because it fills those controls.
frmBodyEditor::frmBodyEditor(QWidget *owner)
    : QDialog(owner, kDesignerDialogFlags)
{
    SetUpDesignerDialog(this, "frmBodyEditor", "Ardena II - Body Editor");
    AskForCloseBoxOnly(*this);
    // This is the default question box; a test can assign another one to AskYesNoCancel after
    // construction.
    AskYesNoCancel = AskYesNoCancelBox;
    buildControls();
    wireBoxes();
    FitDesignWithinScreen(this, QSize(Px(13335), Px(6015)));
    ReturnPressesButton(this);
    Form_Load();
}

// Boxes 0 and 1 are created as QLineEdit and box 2 as QPlainTextEdit; the casts in
// frmBodyEditorBoxes rely on exactly this layout.
void frmBodyEditor::buildControls()
{
    cmbEditorMessageLanguage = PlaceControl(new QComboBox, "cmbEditorMessageLanguage", this, TwipsRect(120, 120, 2280, 315));
    cmbEditorMessageType = PlaceControl(new QComboBox, "cmbEditorMessageType", this, TwipsRect(2520, 120, 1200, 315));
    // The types are added in kMessageTypeNames order, so the combo index is the type number that
    // chosenPair and kPrintType compare.
    for (const char *type : kMessageTypeNames)
        cmbEditorMessageType->addItem(QLatin1String(type));
    cmdEditorChange = PlaceControl(new QPushButton(QStringLiteral("change")), "cmdEditorChange", this, TwipsRect(3840, 105, 1200, 345));
    cmdEditorCopyfrom = PlaceControl(new QPushButton(QStringLiteral("copy from")), "cmdEditorCopyfrom", this, TwipsRect(5160, 105, 1200, 345));
    lblEditorMessageName = PlaceControl(new QLabel(QStringLiteral("Message name")), "lblEditorMessageName", this, TwipsRect(6480, 150, 4680, 285));
    lblEditorMessageName->setAlignment(Qt::AlignCenter);
    lblEditorMessageName->setTextFormat(Qt::PlainText);
    QFont bold = lblEditorMessageName->font();
    bold.setBold(true);
    lblEditorMessageName->setFont(bold);
    cmdEditorSaveMessage = PlaceControl(new QPushButton(QStringLiteral("Save message")), "cmdEditorSaveMessage", this, TwipsRect(11280, 105, 1935, 345));
    lstEditorVarlist = PlaceControl(new QListWidget, "lstEditorVarlist", this, TwipsRect(120, 600, 3600, 5190));

    const char *labels[] = {"To:", "Subject:"};
    // tips has three entries and labels two; labels is read only for i below 2.
    const char *tips[] = {"", "insert selection to subject", "insert selection to message body"};
    // Each row is 420 twips below the previous one, giving tops of 600, 1020 and 1440; the third
    // row holds the tall text box.
    for (int i = 0; i < 3; ++i) {
        const int top = 600 + i * 420;
        auto *add = PlaceControl(new QPushButton(QStringLiteral(">")), "cmdEditorAddVar", this, TwipsRect(3840, top, 375, 315), i);
        add->setToolTip(QLatin1String(tips[i]));
        cmdEditorAddVar.push_back(add);
        if (i < 2) {
            lblEditor.push_back(PlaceControl(new QLabel(QLatin1String(labels[i])), "lblEditor", this, TwipsRect(4320, top + 30, 840, 255), i));
            auto *line = PlaceControl(new QLineEdit, "txtEditor", this, TwipsRect(5160, top, 8055, 315), i);
            // QLineEdit::setText also truncates to this length, and ReplaceBoxSelection checks
            // inserted variables against the same maxLength.
            line->setMaxLength(i == 0 ? kRecipientWidth : kSubjectWidth);
            txtEditor.push_back(line);
        } else {
            auto *text = PlaceControl(new QPlainTextEdit, "txtEditor", this, TwipsRect(4320, top, 8895, 3840), i);
            text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            TabLeavesBox(text);
            txtEditor.push_back(text);
        }
    }
    const char *forms[] = {"primary variable", "secondary variable"};
    for (int i = 0; i < 2; ++i) {
        auto *option = PlaceControl(new QRadioButton(QLatin1String(forms[i])), "optVariable", this, TwipsRect(4320 + i * 2280, 5430, 2160, 285), i);
        // The two options are made exclusive by hand in optVariable_Click.
        option->setAutoExclusive(false); // both must be able to stand cleared
        option->setEnabled(false);
        option->setFocusPolicy(Qt::NoFocus); // the box keeps its focus and selection
        // The index i passed on is 0 for primary and 1 for secondary.
        connect(option, &QRadioButton::clicked, this, [this, i] { optVariable_Click(i); });
        optVariable.push_back(option);
    }
    cmdOptVar = PlaceControl(new QPushButton(QStringLiteral("mark selection as \"optional\"")), "cmdOptVar", this, TwipsRect(9120, 5385, 4095, 375));
    // CheckOptVar enables the button once a box holds a selection.
    cmdOptVar->setEnabled(false);
    // Clicking the button does not take focus away from the box whose selection it rewrites.
    cmdOptVar->setFocusPolicy(Qt::NoFocus);

    // activated fires only on a choice by the operator. setCurrentIndex in setListsToLoadedPair
    // therefore does not reach cmbEditor_Click, which is why that method calls UpdateCopyFromState
    // itself.
    connect(cmbEditorMessageLanguage, &QComboBox::activated, this, [this] { cmbEditor_Click(); });
    connect(cmbEditorMessageType, &QComboBox::activated, this, [this] { cmbEditor_Click(); });
    connect(cmdEditorChange, &QPushButton::clicked, this, [this] { cmdEditorChange_Click(); });
    connect(cmdEditorCopyfrom, &QPushButton::clicked, this, [this] { cmdEditorCopyfrom_Click(); });
    connect(cmdEditorSaveMessage, &QPushButton::clicked, this, [this] { cmdEditorSaveMessage_Click(); });
    for (int i = 0; i < 3; ++i)
        connect(cmdEditorAddVar[i], &QPushButton::clicked, this, [this, i] { cmdEditorAddVar_Click(i); });
    connect(lstEditorVarlist, &QListWidget::itemDoubleClicked, this, [this] { lstEditorVarlist_DblClick(); });
    connect(cmdOptVar, &QPushButton::clicked, this, [this] { cmdOptVar_Click(); });
}

void frmBodyEditor::showEvent(QShowEvent *event)
{
    // The window is recentred on every show, before the base class shows it.
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

// at() throws on an index outside m_languages; the callers' catch blocks report that.
int frmBodyEditor::langIdAt(int language) const { return m_languages.at(language).langId; }

// The pair holds combo indexes, not database ids; langIdAt turns the language index into its id.
TemplatePair frmBodyEditor::chosenPair() const
{
    return {cmbEditorMessageLanguage->currentIndex(), cmbEditorMessageType->currentIndex()};
}

QString frmBodyEditor::chosenPairName() const
{
    return PairName(cmbEditorMessageLanguage->currentText(), cmbEditorMessageType->currentIndex());
}

QString frmBodyEditor::loadedPairName() const
{
    // loadedPair.language is a combo index, so the name uses that item's text even while the combo
    // shows another language.
    return PairName(cmbEditorMessageLanguage->itemText(loadedPair.language), loadedPair.type);
}

void frmBodyEditor::Form_Load()
{
    try {
        cmbEditorMessageLanguage->clear();
        // If loading throws, the combo stays empty and the catch below reports the error.
        m_languages = LoadEditorLanguages(dbConnection);
        for (const EditorLanguage &language : m_languages)
            cmbEditorMessageLanguage->addItem(language.name);
        for (const char *text : kVariableListTexts)
            lstEditorVarlist->addItem(QLatin1String(text));
        // With no languages, no template is loaded and every input is disabled, so langIdAt is
        // never called on an empty m_languages.
        if (m_languages.empty()) {
            for (QWidget *w : std::initializer_list<QWidget *>{cmbEditorMessageLanguage, cmbEditorMessageType,
                     lstEditorVarlist, cmdEditorChange, cmdEditorCopyfrom, cmdEditorSaveMessage, lblEditor[0],
                     lblEditor[1]})
                w->setEnabled(false);
            for (int i = 0; i < 3; ++i) {
                cmdEditorAddVar[i]->setEnabled(false);
                txtEditor[i]->setEnabled(false);
            }
            return;
        }
        // The lists are set to the first language, the first type and the first variable before
        // loading, so the boxes, the lists and loadedPair agree.
        cmbEditorMessageLanguage->setCurrentIndex(0);
        cmbEditorMessageType->setCurrentIndex(0);
        lstEditorVarlist->setCurrentRow(0);
        LoadMessageTemplate();
    } catch (...) {
        // Any exception is reported here, whether from the database or from at(); the window stays
        // open.
        ReportDesignerError(this);
    }
}

// For example, with the loaded pair at (0,0) and the lists at (1,0), "copy from" is enabled with a
// tooltip naming both pairs, and the button reads "change"; when they match, it reads "reload".
void frmBodyEditor::UpdateCopyFromState()
{
    const bool same = chosenPair() == loadedPair;
    cmdEditorCopyfrom->setEnabled(!same);
    cmdEditorCopyfrom->setToolTip(same ? QString() : CopyFromTooltip(chosenPairName(), loadedPairName()));
    cmdEditorChange->setText(same ? QStringLiteral("reload") : QStringLiteral("change"));
}

// Choosing in a list only updates the buttons; the boxes keep the loaded template until change or
// copy from is pressed.
void frmBodyEditor::cmbEditor_Click() { UpdateCopyFromState(); }

void frmBodyEditor::LoadMessageTemplate()
{
    const TemplatePair chosen = chosenPair();
    // For the print type, the recipient and subject boxes are disabled, and TemplateForBoxes
    // receives the print flag.
    const bool print = chosen.type == kPrintType;
    m_loaded = LoadBodyTemplate(dbConnection, langIdAt(chosen.language), chosen.type);
    const MessageTemplate boxes = TemplateForBoxes(m_loaded, print);
    // ToBoxLines turns the stored text into the LF lines the text box holds.
    SetBoxText(2, ToBoxLines(boxes.text));
    SetBoxText(0, boxes.recipient);
    SetBoxText(1, boxes.subject);
    // m_shown is read back from the widgets, so a value cut by maxLength counts as the baseline
    // rather than as an edit.
    m_shown = Boxes();
    for (int i = 0; i < 2; ++i) {
        txtEditor[i]->setEnabled(!print);
        lblEditor[i]->setEnabled(!print);
        cmdEditorAddVar[i]->setEnabled(!print);
    }
    lblEditorMessageName->setText(chosenPairName());
    // This is set only after the load succeeds; if LoadBodyTemplate throws, loadedPair keeps the
    // previous pair.
    loadedPair = chosen;
    UpdateCopyFromState();
}

void frmBodyEditor::setListsToLoadedPair()
{
    cmbEditorMessageLanguage->setCurrentIndex(loadedPair.language);
    cmbEditorMessageType->setCurrentIndex(loadedPair.type);
    UpdateCopyFromState();
}

void frmBodyEditor::cmdEditorChange_Click()
{
    try {
        // The stored row is reread, not m_loaded, so the change check compares the boxes with what
        // the database holds now.
        const MessageTemplate stored = LoadBodyTemplate(dbConnection, langIdAt(loadedPair.language), loadedPair.type);
        if (!BodyTemplateChanged(stored, Boxes())) {
            // When nothing differs, the chosen pair loads without a question.
            LoadMessageTemplate();
            return;
        }
        switch (AskYesNoCancel(this, QStringLiteral("Warning!"), QStringLiteral("Do you want to save the current message?"))) {
        case MessageBox::Answer::Yes:
            // If the save fails, the boxes keep the loaded pair while the lists still show the
            // chosen one.
            if (Save())
                LoadMessageTemplate();
            break;
        case MessageBox::Answer::No:
            LoadMessageTemplate();
            break;
        default:
            // Cancel or closing the question puts the lists back on the loaded pair and keeps the
            // boxes.
            setListsToLoadedPair();
            break;
        }
    } catch (...) {
        ReportDesignerError(this);
    }
}

// Fills the boxes with the chosen pair's stored texts without changing loadedPair, so a later save
// writes them to the loaded pair's row.
void frmBodyEditor::cmdEditorCopyfrom_Click()
{
    try {
        const TemplatePair chosen = chosenPair();
        // The print flag applies when either side is the print type, so recipient and subject are
        // handled as print when copying into or out of it.
        const bool print = chosen.type == kPrintType || loadedPair.type == kPrintType;
        const MessageTemplate copied = TemplateForBoxes(LoadBodyTemplate(dbConnection, langIdAt(chosen.language), chosen.type), print);
        SetBoxText(2, ToBoxLines(copied.text));
        SetBoxText(0, copied.recipient);
        SetBoxText(1, copied.subject);
        // The lists return to the pair the boxes belong to, which disables "copy from" again.
        setListsToLoadedPair();
    } catch (...) {
        ReportDesignerError(this);
    }
}

void frmBodyEditor::cmdEditorSaveMessage_Click() { Save(); }

bool frmBodyEditor::Save()
{
    const MessageTemplate boxes = Boxes();
    // The database fit check runs first, then the template's own length check; both stop before
    // any write.
    if (!TextsFitDatabase(this, {boxes.recipient, boxes.subject, boxes.text}))
        return false;
    if (const QString tooLong = TemplateTooLongMessage(boxes); !tooLong.isEmpty()) {
        MessageBox::show(this, QStringLiteral("Ardena II"), tooLong);
        return false;
    }
    try {
        MessageTemplate stored;
        // The lambda receives the overwrite flag to use; stored receives the row as it was
        // written.
        const SaveResult saved = SaveAskingOverwrite(this, QStringLiteral("texts of this message"), [&](bool overwrite) {
            return SaveBodyTemplate(dbConnection, langIdAt(loadedPair.language), loadedPair.type,
                cmbEditorMessageLanguage->itemText(loadedPair.language), m_shown, boxes, m_loaded, overwrite, &stored);
        });
        // With Changed, nothing was written, and no message is shown here.
        if (saved.outcome == SaveOutcome::Changed)
            return false;
        if (saved.outcome == SaveOutcome::Gone) {
            MessageBox::show(this, QStringLiteral("Ardena II"),
                QStringLiteral("Nothing has been saved! This language is no longer in the database."));
            return false;
        }
        // The boxes stay: the next save compares with this one.
        m_loaded = stored;
        m_shown = boxes;
        ShowSubtitle(QStringLiteral("Changes have been saved!"), 3, 28);
        return true;
    } catch (...) {
        ReportDesignerError(this);
        return false;
    }
}
