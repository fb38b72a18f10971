// frmMsnConfig, loading: the window's lists, one MSN into the editors, languages, size box, editor state.
#include "desk/config/frmMsnConfig.h"

#include "desk/config/MsnConfig.h"
#include "desk/core/ClientDisplay.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>

// Any exception, including one not derived from std::exception, ends in an error box that names
// sqlServerHost instead of propagating.
void frmMsnConfig::guarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (...) {
        MessageBox::show(this, QString(), ErrorMessageText(DescribeError(std::current_exception()), sqlServerHost));
    }
}

void frmMsnConfig::Form_Load()
{
    {
        const QSignalBlocker block(lstConfigmsn);
        // clientMSN is handed to the loader together with the entries. The rest of the window
        // treats list row i and clientMSN[i] as the same MSN.
        lstConfigmsn->addItems(LoadMsnListEntries(dbConnection, clientMSN));
    }
    m_customers = LoadCustomerChoices(dbConnection);
    {
        const QSignalBlocker block(cmbCustomer);
        // The customer id is stored as item data, which EditorSettings reads back with
        // currentData.
        for (const CustomerChoice &c : m_customers)
            cmbCustomer->addItem(c.displayName, c.id);
        cmbCustomer->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker block(cmbLanguages);
        for (const LanguageChoice &l : LoadLanguageChoices(dbConnection)) {
            cmbLanguages->addItem(l.langName);
            // langIDs is filled parallel to the combo box items, so a list index is also a langIDs
            // index.
            langIDs.push_back(l.langId);
        }
        cmbLanguages->setCurrentIndex(-1);
    }
    // This is the last valid index, or -1 when no language exists.
    langLastIndex = int(langIDs.size()) - 1;
    for (int b = 0; b < MsnButtonCount; ++b)
        setButtonAction(b, 0);
    if (lstConfigmsn->count() > 0)
        selectMsn(0);
    // This still runs when the list is empty, and then clears and disables the editors.
    UpdateEditorState();
}

void frmMsnConfig::selectMsn(int row)
{
    {
        const QSignalBlocker block(lstConfigmsn);
        lstConfigmsn->setCurrentRow(row);
    }
    // The click handler is called explicitly, so the MSN is loaded even when the row was already
    // current.
    lstConfigmsn_Click();
}

void frmMsnConfig::lstConfigmsn_Click()
{
    // This runs before the range check, so a missing selection still clears and disables the
    // editors.
    UpdateEditorState();
    const int i = lstConfigmsn->currentRow();
    if (i < 0 || i >= int(clientMSN.size()))
        return;
    const QString msn = clientMSN[i];
    lblSelectedMSN->setText(msn);
    m_edit.loaded = LoadMsnSettings(dbConnection, msn);
    m_edit.othersLoaded = LoadOtherCustomerMsns(dbConnection, msn);
    showSettings(m_edit.loaded);
    // The shown baseline is read back from the editors rather than copied from loaded, so it holds
    // only what the editors can represent.
    m_edit.shown = EditorSettings();
}

void frmMsnConfig::showSettings(const MsnSettings &s)
{
    txtConfigcompanyname->setText(s.companyName);
    const GreetingEditor greeting = SplitGreetingMsg(s.greetingMsg);
    chkGreetingmessageSize->setChecked(greeting.sized);
    // The click handler sets the default 24 or 3 first. The stored size is applied after it, only
    // when sized.
    chkGreetingmessageSize_Click();
    if (greeting.sized) {
        sldGreetingmessageSize->setValue(greeting.size); // the slider keeps to 3 .. 48
        sldGreetingmessageSize_Change();
    }
    txtConfiggreetingmsg->setPlainText(MsnBoxText(greeting.text));
    txtConfigImpInfo->setPlainText(MsnBoxText(s.impInfo));
    txtConfigInfo->setPlainText(MsnBoxText(s.info));

    // A missing customer id is looked up as 0.
    cmbCustomer->setCurrentIndex(CustomerIndex(m_customers, s.customerId.value_or(0)));
    int language = -1;
    // The loop stops at the first match, so language stays -1 when nothing matches.
    for (int i = 0; i <= langLastIndex && language < 0; ++i)
        if (langIDs[i] == s.stdLanguage)
            language = i;
    // A language that is gone (or none yet, 0) shows none: the lists of the MSN
    // shown before would be saved to this one. A save then keeps the stored
    // language and defaults.
    if (language >= 0)
        selectLanguage(language);
    else
        showNoLanguage();
    // A stored index inside the current list selects that entry, ticks the box and enables the
    // list. Anything else, such as -1, leaves the box unticked and the list disabled.
    const auto applyDefault = [](QComboBox *list, QCheckBox *box, int stored) {
        const bool inList = stored >= 0 && stored < list->count();
        if (inList)
            list->setCurrentIndex(stored);
        box->setChecked(inList);
        list->setEnabled(inList);
    };
    applyDefault(cmbConfigyouvebeen, chkConfigSetYouvebeen, s.stdYouveBeen);
    applyDefault(cmbConfigthecaller, chkConfigSetThecaller, s.stdTheCaller);
    txtConfigmoreinfos->setPlainText(MsnBoxText(s.stdCallerInfos));

    showRecipients(s);
    sstMsgType->setCurrentIndex(0);
    chkConfigprintersend->setChecked(s.printByDefault);
    showButtons(s);
    sstButtons->setCurrentIndex(0);
}

void frmMsnConfig::showRecipients(const MsnSettings &s)
{
    for (int t = 0; t < MsnRecipientTypes; ++t) {
        rcptAddress[t].clear();
        rcptName[t].clear();
        {
            const QSignalBlocker block(lstMessages[t]);
            lstMessages[t]->clear();
            for (const MsnRecipient &r : s.recipients[t]) {
                rcptAddress[t].push_back(r.address);
                rcptName[t].push_back(r.name);
                auto *item = new QListWidgetItem(r.name, lstMessages[t]);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(r.selected ? Qt::Checked : Qt::Unchecked);
            }
        }
        // rcptLast is set from the recipient count, so it is -1 when there are none.
        rcptLast[t] = int(s.recipients[t].size()) - 1;
        selectRecipient(t, lstMessages[t]->count() > 0 ? 0 : -1);
    }
}

void frmMsnConfig::showButtons(const MsnSettings &s)
{
    for (int b = 0; b < MsnButtonCount; ++b) {
        const MsnButton &button = s.buttons[b];
        txtConfigButtonCaption[b]->setText(button.caption);
        // The action goes through setButtonAction, so the enabled fields and the tab icon follow
        // it.
        setButtonAction(b, button.action);
        txtConfigButtonLink[b]->setText(button.link);
        txtConfigButtonParameters[b]->setText(button.parameters);
        txtConfigButtonDirectory[b]->setText(button.directory);
    }
}

void frmMsnConfig::selectLanguage(int index)
{
    {
        const QSignalBlocker block(cmbLanguages);
        cmbLanguages->setCurrentIndex(index);
    }
    cmbLanguages_Click();
}

void frmMsnConfig::showNoLanguage()
{
    {
        const QSignalBlocker block(cmbLanguages);
        cmbLanguages->setCurrentIndex(-1);
    }
    fraYouveBeen->setTitle(QStringLiteral("(You've been...)"));
    fraTheCaller->setTitle(QStringLiteral("(The caller...)"));
    // Both lists are emptied, so no choices from the language shown before remain.
    for (QComboBox *list : {cmbConfigyouvebeen, cmbConfigthecaller}) {
        const QSignalBlocker block(list);
        list->clear();
    }
}

void frmMsnConfig::cmbLanguages_Click()
{
    const int index = cmbLanguages->currentIndex();
    if (index < 0 || index >= int(langIDs.size()))
        return;
    // The captions and both choice lists come from the database for the chosen language.
    const LanguageDisplay language = LoadLanguageDisplay(dbConnection, langIDs[index]);
    fraYouveBeen->setTitle(language.youveBeenCaption);
    fraTheCaller->setTitle(language.theCallerCaption);
    const auto fill = [](QComboBox *list, const QStringList &choices) {
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(choices);
        // The second entry when there are two or more, else none.
        list->setCurrentIndex(choices.size() > 1 ? 1 : -1);
    };
    fill(cmbConfigyouvebeen, language.youveBeenChoices);
    fill(cmbConfigthecaller, language.theCallerChoices);
}

void frmMsnConfig::chkGreetingmessageSize_Click()
{
    const bool sized = chkGreetingmessageSize->isChecked();
    // Toggling the box always resets the slider, to 24 when ticked and 3 when not, and then
    // refreshes the label.
    sldGreetingmessageSize->setValue(sized ? 24 : 3);
    sldGreetingmessageSize->setEnabled(sized);
    lblGreetingmessageSize->setEnabled(sized);
    sldGreetingmessageSize_Change();
}

void frmMsnConfig::sldGreetingmessageSize_Change()
{
    // The size is padded to two digits, so 5 shows "05" and 24 shows "24". The label is empty when
    // the size box is unticked.
    lblGreetingmessageSize->setText(chkGreetingmessageSize->isChecked()
            ? QStringLiteral("%1").arg(sldGreetingmessageSize->value(), 2, 10, QLatin1Char('0'))
            : QString());
}

void frmMsnConfig::UpdateEditorState()
{
    // Clearing happens only without a selection; loading new values is left to lstConfigmsn_Click.
    const bool selected = lstConfigmsn->currentRow() >= 0;
    if (!selected)
        clearEditors();
    setEditorsEnabled(selected);
}

void frmMsnConfig::clearEditors()
{
    lblSelectedMSN->clear();
    txtConfigcompanyname->clear();
    txtConfiggreetingmsg->clear();
    chkGreetingmessageSize->setChecked(false);
    // The click handler is what resets the slider and its label to the unsized state.
    chkGreetingmessageSize_Click();
    for (int t = 0; t < MsnRecipientTypes; ++t) {
        const QSignalBlocker block(lstMessages[t]);
        lstMessages[t]->clear();
    }
    sstMsgType->setCurrentIndex(0);
    for (int t = 0; t < MsnRecipientTypes; ++t)
        selectRecipient(t, -1); // empties the name and address boxes
    chkConfigprintersend->setChecked(false);
    cmbCustomer->setCurrentIndex(-1);
    {
        const QSignalBlocker block(cmbLanguages);
        cmbLanguages->setCurrentIndex(-1);
    }
    chkConfigSetYouvebeen->setChecked(false);
    chkConfigSetThecaller->setChecked(false);
    txtConfigmoreinfos->clear();
    sstButtons->setCurrentIndex(0);
    for (int b = 0; b < MsnButtonCount; ++b) {
        txtConfigButtonCaption[b]->clear();
        // setButtonAction also disables each button's fields and removes its tab icon.
        setButtonAction(b, 0);
        txtConfigButtonLink[b]->clear();
        txtConfigButtonParameters[b]->clear();
        txtConfigButtonDirectory[b]->clear();
    }
    txtConfigImpInfo->clear();
    txtConfigInfo->clear();
}

void frmMsnConfig::setEditorsEnabled(bool on)
{
    for (QWidget *editor : m_editors)
        editor->setEnabled(on);
    // The rest follows its own rules: the size controls and the answer lists
    // their boxes, each button its action, each recipient type its selection.
    sldGreetingmessageSize->setEnabled(on && chkGreetingmessageSize->isChecked());
    lblGreetingmessageSize->setEnabled(on && chkGreetingmessageSize->isChecked());
    cmbConfigyouvebeen->setEnabled(chkConfigSetYouvebeen->isChecked());
    cmbConfigthecaller->setEnabled(chkConfigSetThecaller->isChecked());
    // When disabling, the code stops here. The per-button and per-recipient rules run only when
    // enabling, because they would switch controls on again.
    if (!on)
        return;
    for (int b = 0; b < MsnButtonCount; ++b)
        cmbConfigButtonAction_Click(b);
    for (int t = 0; t < MsnRecipientTypes; ++t)
        lstMessages_Click(t);
}
