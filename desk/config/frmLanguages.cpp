// frmLanguages: the dialog that adds, deletes and edits the languages.
#include "desk/config/frmLanguages.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "desk/config/Languages.h"
#include "desk/config/frmConfigShared.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/Twips.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

// Registers a factory under the form's name during static initialisation, so the dialog can be
// created by that name for its owner.
static const RegisteredDialog registered(QStringLiteral("frmLanguages"),
                                         [](QWidget *owner) { return new frmLanguages(owner); });

namespace {

// Widths of LangName, LangShort and the two captions.
constexpr int nameWidth = 50;
constexpr int shortWidth = 10;
constexpr int captionWidth = 50;

} // namespace

frmLanguages::frmLanguages(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmLanguages"));
    setWindowTitle(QStringLiteral("Ardena II - Languages"));
    AskForCloseBoxOnly(*this);

    lstLanguages = new QListWidget(this);
    lstLanguages->setObjectName(QStringLiteral("lstLanguages"));
    lstLanguages->setGeometry(TwipsRect(120, 120, 2415, 2655));

    auto label = [this](const char *name, const QString &caption, int top) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(TwipsRect(2700, top, 3135, 255));
        return l;
    };
    auto box = [this](const char *name, int top, int width, int maxLength) {
        auto *b = new QLineEdit(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(TwipsRect(2700, top, width, 315));
        b->setMaxLength(maxLength);
        return b;
    };
    auto rule = [this](int top) {
        auto *r = new QFrame(this);
        r->setFrameShape(QFrame::HLine);
        r->setFrameShadow(QFrame::Sunken);
        r->setGeometry(TwipsRect(2700, top, 3135, 30));
    };
    lblLangShort = label("lblLangShort", QStringLiteral("short language name"), 120);
    // The short-name box is 735 wide and capped at shortWidth; the two caption boxes below span
    // the full 3135.
    txtLangShort = box("txtLangShort", 375, 735, shortWidth);
    rule(840);
    lblYouveBeen = label("lblYouveBeen", QStringLiteral("\"You've been\""), 960);
    txtYouveBeen = box("txtYouveBeen", 1215, 3135, captionWidth);
    lblTheCaller = label("lblTheCaller", QStringLiteral("\"The caller\""), 1620);
    txtTheCaller = box("txtTheCaller", 1875, 3135, captionWidth);
    // The two rules separate the short name from the captions, and the captions from the button
    // row.
    rule(2340);

    auto button = [this](const char *name, const char *caption, int left) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // All three buttons share one row at top 2940. Add and delete sit at the left, and save
        // sits at the right edge, at 4740.
        b->setGeometry(TwipsRect(left, 2940, 1095, 375));
        return b;
    };
    cmdAdd = button("cmdAdd", "add", 120);
    cmdDelete = button("cmdDelete", "delete", 1320);
    cmdSave = button("cmdSave", "save", 4740);

    connect(lstLanguages, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing the selection also emits this signal; the guard ignores that case.
        if (SelectedRow(lstLanguages) >= 0)
            lstLanguages_Click();
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });

    FitDialogOnScreen(this, QSize(Px(6015), Px(3465)));
    ReturnPressesButton(this);
    Form_Load();
}

void frmLanguages::enableEditing(bool enabled)
{
    // cmdAdd is left out of the list, so a language can still be added when none exist or none is
    // selected.
    for (QWidget *control : std::initializer_list<QWidget *>{cmdDelete, cmdSave, lblLangShort, txtLangShort,
                                                             lblYouveBeen, txtYouveBeen, lblTheCaller, txtTheCaller})
        control->setEnabled(enabled);
}

// Selects the entry and shows it, also when it was the selected one already.
void frmLanguages::selectEntry(int row)
{
    {
        // Signals are blocked so that selecting the row does not call lstLanguages_Click itself.
        // The explicit call below then loads exactly once, even when the row was already selected
        // and no signal would have fired.
        QSignalBlocker quiet(lstLanguages);
        lstLanguages->clearSelection();
        // setCurrentRow also selects the row here, and lstLanguages_Click finds it through
        // SelectedRow.
        if (row >= 0)
            lstLanguages->setCurrentRow(row);
    }
    // With -1, the list is left with nothing selected and no details are loaded.
    if (row >= 0)
        lstLanguages_Click();
}

void frmLanguages::Form_Load()
{
    try {
        for (const LanguageListEntry &language : LoadLanguageList(dbConnection)) {
            lstLanguages->addItem(language.langName);
            langIDs.push_back(language.langID);
        }
    } catch (...) {
        ReportDatabaseError(this);
    }
    // The first language is shown on opening. With an empty list, including after a load error
    // before any entry, the editing controls are disabled.
    if (lstLanguages->count() > 0)
        selectEntry(0);
    else
        enableEditing(false);
}

void frmLanguages::lstLanguages_Click()
{
    const int row = SelectedRow(lstLanguages);
    // With nothing selected, or a row that has no ID, the boxes keep what they showed.
    if (row < 0 || row >= int(langIDs.size()))
        return;
    try {
        // A language another desk deleted meanwhile shows empty boxes.
        const LanguageTexts texts = LoadLanguage(dbConnection, langIDs[row], &m_loaded).value_or(LanguageTexts{});
        txtLangShort->setText(texts.langShort);
        txtYouveBeen->setText(texts.youveBeen);
        txtTheCaller->setText(texts.theCaller);
        // Read back from the boxes, so m_shown holds the texts as the maximum lengths left them,
        // which is what an untouched save would store.
        m_shown = boxTexts();
    } catch (...) {
        ReportDatabaseError(this);
    }
}

LanguageTexts frmLanguages::boxTexts() const
{
    return {txtLangShort->text(), txtYouveBeen->text(), txtTheCaller->text()};
}

void frmLanguages::cmdAdd_Click()
{
    const QString name =
        AskDatabaseText(this, QStringLiteral("Please enter new language name..."), QStringLiteral("New language"),
                        nameWidth);
    // Empty means the prompt was cancelled or left blank; no language is added.
    if (name.isEmpty())
        return;
    try {
        langIDs.push_back(AddLanguage(dbConnection, name));
    } catch (...) {
        ReportDatabaseError(this);
        return;
    }
    lstLanguages->addItem(name);
    // The editing controls may have been disabled because the list was empty before this add.
    enableEditing(true);
    // Selects and loads the new language, which sits at the end of the list.
    selectEntry(lstLanguages->count() - 1);
}

void frmLanguages::cmdDelete_Click()
{
    const int row = SelectedRow(lstLanguages);
    if (row < 0)
        return;
    const auto answer = MessageBox::show(
        this, QStringLiteral("Warning!"),
        QStringLiteral("Are you really sure you want to DELETE the selected language?\r\n"
                       "All associated selections and messages will not be accessable any more!"),
        MessageBox::Buttons::OkCancel);
    // Only Ok deletes; Cancel, or closing the box, leaves everything as it was.
    if (answer != MessageBox::Answer::Ok)
        return;
    bool deleted = false;
    try {
        // The entry's name goes along with its ID. A false result means the row was already gone.
        deleted = DeleteLanguage(dbConnection, langIDs[row], lstLanguages->item(row)->text());
    } catch (...) {
        ReportDatabaseError(this);
        return;
    }
    // Gone either way: the entry leaves the list as after a delete.
    if (!deleted)
        MessageBox::show(this, QStringLiteral("Ardena II"), QStringLiteral("This language had already been deleted."));
    // The ID is removed at the same index as the list item, which keeps langIDs[i] matched to
    // entry i.
    langIDs.erase(langIDs.begin() + row);
    {
        QSignalBlocker quiet(lstLanguages);
        delete lstLanguages->takeItem(row);
    }
    // The language that followed, else the new last one.
    const int next = std::min(row, lstLanguages->count() - 1);
    selectEntry(next);
    // selectEntry(-1) loads nothing, so the boxes still show the deleted language. They are
    // cleared here and editing is disabled.
    if (next < 0) {
        txtLangShort->clear();
        txtYouveBeen->clear();
        txtTheCaller->clear();
        enableEditing(false);
    }
}

void frmLanguages::cmdSave_Click()
{
    const int row = SelectedRow(lstLanguages);
    if (row < 0)
        return;
    const LanguageTexts edited = boxTexts();
    if (!TextsFitDatabase(this, {edited.langShort, edited.youveBeen, edited.theCaller}))
        return;
    try {
        const SaveResult saved = SaveAskingOverwrite(this, QStringLiteral("texts of this language"), [&](bool overwrite) {
            // row is captured by reference and read on each attempt. The list entry's current text
            // is passed along with the old and new texts.
            return SaveLanguage(dbConnection, langIDs[row], m_shown, edited, m_loaded, lstLanguages->item(row)->text(),
                                overwrite);
        });
        // The user kept the other desk's change; the edits stay in the boxes.
        if (saved.outcome == SaveOutcome::Changed)
            return;
        if (saved.outcome == SaveOutcome::Gone) {
            MessageBox::show(this, QStringLiteral("Ardena II"),
                QStringLiteral("Nothing has been saved! The data of this language is no longer in the database."));
            return;
        }
        // The next save compares with this one.
        m_shown = edited;
        m_loaded = saved.stored;
    } catch (...) {
        ReportDatabaseError(this);
        return;
    }
    // The dialog stays open after saving, so further saves compare against the texts just stored.
    ShowSubtitle(QStringLiteral("Settings have been saved!"), 3, 28);
}
