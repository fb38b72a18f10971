// frmMsnConfig, commands: create, delete and save MSNs, keeping the call window's client list in step.
#include "desk/config/frmMsnConfig.h"

#include "desk/config/MsnConfigClients.h"
#include "desk/config/MsnConfigStore.h"
#include "desk/config/frmConfigShared.h"
#include "desk/config/frmMsnConfigWidgets.h"
#include "desk/core/DeskStartup.h"
#include "desk/core/frmArdena.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace {

// MSN column width: a longer MSN would be cut by the tables but not in the lists.
constexpr int MsnWidth = 30;

// The call window's client list raises no Click for these changes; its
// selection stays on the same client, or on none when that one goes.
void appendClientEntry(frmArdena *window, const QString &text)
{
    // With no call window open there is nothing to keep in step; the callers still update the MSN
    // list and clientMSN themselves.
    if (!window)
        return;
    // A QComboBox with no current item makes the first added item current, so the index is read
    // before addItem and put back afterwards. If nothing was selected, -1 stays -1.
    const int selected = window->cmbCompname->currentIndex();
    window->cmbCompname->addItem(text);
    window->cmbCompname->setCurrentIndex(selected);
}

// The index is the MSN list row, so this depends on the call window's client list holding the same
// entries in the same order. An index past its end is skipped.
void removeClientEntry(frmArdena *window, int index)
{
    if (!window || index >= window->cmbCompname->count())
        return;
    // This is read before removal because QComboBox moves the current index to a neighbour when
    // the current item is removed. The flag is what lets the code put the selection back to none.
    const bool wasSelected = window->cmbCompname->currentIndex() == index;
    window->cmbCompname->removeItem(index);
    if (wasSelected)
        window->cmbCompname->setCurrentIndex(-1);
}

} // namespace

// An empty answer, whether from Cancel or a blank entry, ends the command silently. The box limits
// the answer to MsnWidth characters.
void frmMsnConfig::cmdConfigNew_Click()
{
    const QString msn = AskDatabaseText(this, QStringLiteral("Please enter new MSN..."), QString(), MsnWidth);
    if (msn.isEmpty())
        return;
    if (!IsUsableNewMsn(msn)) {
        MessageBox::show(this, QString(), QStringLiteral("The MSN must not contain blanks or control characters."));
        return;
    }
    // MsnExists is asked first, and CreateMsn runs only when it says no. An empty result from
    // either path leads to the same "already exists" message.
    const std::optional<QString> created =
        MsnExists(dbConnection, msn) ? std::nullopt : CreateMsn(dbConnection, msn);
    if (!created) {
        MessageBox::show(this, QString(), QStringLiteral("The MSN does already exist."));
        return;
    }
    const QString &companyName = *created;
    // A new row has no company name until it is saved; a reused one has.
    const QString entry =
        companyName.isEmpty() ? QStringLiteral("[") + msn + QLatin1Char(']') : MsnListEntry(companyName, msn);
    {
        // The list raises no signals while the row is added. Selecting and loading the row happen
        // explicitly in selectMsn below.
        const QSignalBlocker block(lstConfigmsn);
        lstConfigmsn->addItem(entry);
    }
    appendClientEntry(m_callWindow, entry);
    // The MSN is stored at the new row's index, so clientMSN stays parallel to the list rows. This
    // must happen before selectMsn, because lstConfigmsn_Click returns early when the row is past
    // the end of clientMSN. For example, with 3 MSNs the new row and index are both 3.
    StoreNewClientMsn(clientMSN, lstConfigmsn->count() - 1, msn);
    selectMsn(lstConfigmsn->count() - 1);
}

void frmMsnConfig::cmdConfigDelete_Click()
{
    // The range check also covers the case where no row is selected (-1).
    const int i = lstConfigmsn->currentRow();
    if (i < 0 || i >= int(clientMSN.size()))
        return;
    // The MSN is copied before the confirmation box and the removals, because RemoveClientMsn
    // erases this element of clientMSN.
    const QString msn = clientMSN[i];
    if (MessageBox::show(this, QStringLiteral("Warning!"),
            QStringLiteral("Are you sure to DELETE the selected MSN?\r\nThere is no way to undo this action!"),
            MessageBox::Buttons::YesNo)
        != MessageBox::Answer::Yes)
        return;
    // The database row goes first. After that the same index i is removed from the list, the call
    // window's list and clientMSN, which keeps all three parallel.
    DeleteMsn(dbConnection, msn);
    {
        const QSignalBlocker block(lstConfigmsn);
        // takeItem only detaches the item from the list; delete then frees it.
        delete lstConfigmsn->takeItem(i);
        // Setting row -1 and clearing the selection leaves no MSN selected. UpdateEditorState
        // below then empties and disables the editors.
        lstConfigmsn->setCurrentRow(-1);
        lstConfigmsn->clearSelection();
    }
    removeClientEntry(m_callWindow, i);
    RemoveClientMsn(clientMSN, i);
    UpdateEditorState();
}

// An index of 1 saves to every MSN of the selected MSN's customer; any other value saves to this
// MSN alone. The editors are read into m_edit.edited before anything is asked.
void frmMsnConfig::cmdConfigSave_Click(int index)
{
    const int i = lstConfigmsn->currentRow();
    if (i < 0 || i >= int(clientMSN.size()))
        return;
    const QString msn = clientMSN[i];
    m_edit.edited = EditorSettings();
    // Texts that are too long for their columns stop the save before any question is asked.
    if (!TextsFitDatabase(this, MsnSettingsTexts(m_edit.edited)))
        return;
    std::vector<QString> saveSet{msn};
    if (index == 1) {
        if (MessageBox::show(this, QStringLiteral("Ardena II"),
                QStringLiteral("Warning!\r\nAll MSNs by this customer will be overwritten with the new settings. "
                               "There is no way to undo this action! Are you sure?"),
                MessageBox::Buttons::YesNo)
            != MessageBox::Answer::Yes)
            return;
        // An MSN without a customer asks whether to save to this MSN only, and keeps saveSet at
        // this MSN. Otherwise the group's MSNs replace saveSet.
        CustomerGroup group = LoadCustomerGroup(dbConnection, msn);
        if (group.unassigned) {
            if (MessageBox::show(this, QStringLiteral("Ardena II"),
                    QStringLiteral("This MSN is not assigned to any customer. The settings will be only saved to "
                                   "this MSN!"),
                    MessageBox::Buttons::OkCancel)
                != MessageBox::Answer::Ok)
                return;
        } else {
            saveSet = std::move(group.msns);
        }
    }
    // A customer name is passed only for the customer-wide save.
    const std::optional<QString> customerName =
        index == 1 ? std::optional<QString>(cmbCustomer->currentText()) : std::nullopt;
    MsnSaveResult last;
    // last keeps the result of the lambda's most recent call, and the checks below read that
    // result.
    const SaveResult asked = SaveAskingOverwrite(this, QStringLiteral("settings of this MSN"), [&](bool overwrite) {
        last = SaveMsnSettings(dbConnection, saveSet, m_edit, msn, customerName, overwrite);
        return last.result;
    });
    // On Changed the function returns here and leaves m_edit and the lists as they were.
    if (asked.outcome == SaveOutcome::Changed)
        return;
    // CustomerGone is a value of saved and is tested before the zero case.
    if (last.saved == CustomerGone) {
        MessageBox::show(this, QStringLiteral("Ardena II"), QStringLiteral("Customer not found in database!"));
        return;
    }
    if (last.saved == 0) {
        MessageBox::show(this, QStringLiteral("Ardena II"),
            QStringLiteral("Nothing has been saved! The data of this MSN is no longer in the database."));
        return;
    }
    // The window stays as it is: the next save compares with this one.
    m_edit.loaded = last.stored;
    // Entries are assigned one key at a time, so entries in othersLoaded for MSNs outside this
    // save are kept.
    for (const auto &[other, stored] : last.othersStored)
        m_edit.othersLoaded[other] = stored;
    m_edit.shown = m_edit.edited;
    // Every MSN in saveSet is renamed, not only the selected one.
    renameSavedEntries(saveSet);
    ShowSubtitle(QStringLiteral("Changes have been saved!"), 3, 28);
}

// The index from FindClientIndex is used for both the call window's list and the MSN list, and
// MSNs it cannot find are skipped. Each entry gets the company name now in the editor, so after a
// customer-wide save they all show that name.
void frmMsnConfig::renameSavedEntries(const std::vector<QString> &msns)
{
    for (const QString &msn : msns) {
        const int k = FindClientIndex(msn);
        if (k < 0)
            continue;
        const QString text = MsnListEntry(txtConfigcompanyname->text(), msn);
        // The call window's list may be missing or shorter, so the index is checked against its
        // count.
        if (m_callWindow && k < m_callWindow->cmbCompname->count())
            m_callWindow->cmbCompname->setItemText(k, text);
        if (QListWidgetItem *entry = lstConfigmsn->item(k))
            entry->setText(text);
    }
}

// Builds an MsnSettings from the editors alone, with no database access. Its result serves as both
// the edited state and the shown baseline.
MsnSettings frmMsnConfig::EditorSettings() const
{
    MsnSettings s;
    s.companyName = txtConfigcompanyname->text();
    s.greetingMsg = JoinGreetingMsg(chkGreetingmessageSize->isChecked(), sldGreetingmessageSize->value(),
        MsnStoredText(txtConfiggreetingmsg->toPlainText()));
    s.impInfo = MsnStoredText(txtConfigImpInfo->toPlainText());
    s.info = MsnStoredText(txtConfigInfo->toPlainText());
    // With no customer chosen (-1), customerId is left unset.
    if (cmbCustomer->currentIndex() >= 0)
        s.customerId = cmbCustomer->currentData().toInt();
    const int language = cmbLanguages->currentIndex();
    // langIDs is parallel to the language list. With no language chosen, stdLanguage keeps its
    // default.
    if (language >= 0 && language < int(langIDs.size()))
        s.stdLanguage = langIDs[language];
    // An unticked box stores -1 instead of the list's index.
    s.stdYouveBeen = chkConfigSetYouvebeen->isChecked() ? cmbConfigyouvebeen->currentIndex() : -1;
    s.stdTheCaller = chkConfigSetThecaller->isChecked() ? cmbConfigthecaller->currentIndex() : -1;
    s.stdCallerInfos = MsnStoredText(txtConfigmoreinfos->toPlainText());
    // Rows 0 through rcptLast[t] are read, each with the tick state of the list item in the same
    // row. This relies on the list holding at least rcptLast[t]+1 items.
    for (int t = 0; t < MsnRecipientTypes; ++t)
        for (int r = 0; r <= rcptLast[t]; ++r)
            s.recipients[t].push_back(
                {rcptAddress[t][r], rcptName[t][r], lstMessages[t]->item(r)->checkState() == Qt::Checked});
    s.printByDefault = chkConfigprintersend->isChecked();
    for (int b = 0; b < MsnButtonCount; ++b)
        s.buttons[b] = {txtConfigButtonCaption[b]->text(), std::max(0, cmbConfigButtonAction[b]->currentIndex()),
            txtConfigButtonLink[b]->text(), txtConfigButtonParameters[b]->text(),
            txtConfigButtonDirectory[b]->text()};
    return s;
}
