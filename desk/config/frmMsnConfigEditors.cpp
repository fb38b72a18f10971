// frmMsnConfig, editors: the extended buttons (action rule, link picker, test) and the recipient lists.
#include "desk/config/frmMsnConfig.h"

#include "desk/config/frmMsnConfigWidgets.h"
#include "desk/core/RunButtonAction.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <initializer_list>

// ---- extended buttons

void frmMsnConfig::setButtonAction(int b, int action)
{
    {
        // The signal is blocked and the rule is applied explicitly next, so it also runs when the
        // index does not change.
        const QSignalBlocker block(cmbConfigButtonAction[b]);
        cmbConfigButtonAction[b]->setCurrentIndex(action);
    }
    cmbConfigButtonAction_Click(b);
}

void frmMsnConfig::cmbConfigButtonAction_Click(int b)
{
    // These values follow the combo box indexes 0 to 4.
    enum { NoAction, Open, Print, Explore, Call };
    const int action = cmbConfigButtonAction[b]->currentIndex();
    const bool any = action > NoAction;
    static const char *const linkCaptions[] = {"File / Website", "File / Website", "File", "Directory", "Number"};
    // An index outside 0 to 4, such as -1 when nothing is chosen, falls back to the first caption.
    lblConfigButtonLink[b]->setText(QString::fromLatin1(linkCaptions[action >= 0 && action < 5 ? action : 0]));
    for (QWidget *w : std::initializer_list<QWidget *>{lblConfigButtonCaption[b], txtConfigButtonCaption[b],
             lblConfigButtonLink[b], txtConfigButtonLink[b],
             cmdConfigButtonTest[b]})
        w->setEnabled(any);
    // A call number has no file to pick.
    cmdLinkSelect[b]->setEnabled(any && action != Call);
    const bool openOnly = action == Open;
    // Parameters and the working directory apply only to Open.
    for (QWidget *w : std::initializer_list<QWidget *>{lblConfigButtonParameters[b],
             txtConfigButtonParameters[b], lblConfigButtonDirectory[b],
             txtConfigButtonDirectory[b]})
        w->setEnabled(openOnly);
    // Action 0 or an index out of range gives an empty tab icon.
    sstButtons->setTabIcon(b, MsnConfigActionPicture(action));
}

void frmMsnConfig::cmdLinkSelect_Click(int b)
{
    // Buttons are numbered from 1 in the title, so b=0 gives "button 1".
    const QString title = QStringLiteral("Ardena II - Find link for button ") + QString::number(b + 1)
        + QStringLiteral(" ...");
    const QString filter = QStringLiteral("Executables (*.exe);;Word documents (*.doc*);;Excel sheets (*.xls*);;"
                                          "Portable document format (*.pdf);;Text documents (*.txt);;all files (*)");
    // The dialog goes through MsnConfigFileOpen, so it can be replaced with another function.
    const std::optional<QString> file = MsnConfigFileOpen()(this, title, filter);
    if (!file)
        return;
    // The box would cut the path, file name first.
    const int width = txtConfigButtonLink[b]->maxLength();
    // For example, with a maxLength of 255 a 300-character path gets the message and the link
    // stays unchanged.
    if (file->size() > width) {
        MessageBox::show(this, QStringLiteral("Ardena II"),
            QStringLiteral("The path of the chosen file is too long for the link: it may be at most ")
                + QString::number(width) + QStringLiteral(" characters long."));
        return;
    }
    txtConfigButtonLink[b]->setText(*file);
}

void frmMsnConfig::cmdConfigButtonTest_Click(int b)
{
    // The editor's values as they stand, saved or not; the result is not used.
    // A database error (reading the telephony server) gets the usual box.
    // Busy while it runs: a call may take a while, and the window goes on meanwhile.
    cmdConfigButtonTest[b]->setEnabled(false);
    // guarded catches any exception from the run and shows the error box, so the button is always
    // re-enabled below.
    guarded([&] {
        RunButton()(cmbConfigButtonAction[b]->currentIndex(), txtConfigButtonLink[b]->text(),
            txtConfigButtonParameters[b]->text(), txtConfigButtonDirectory[b]->text());
    });
    // The button comes back only if an action is still chosen, the same rule
    // cmbConfigButtonAction_Click applies.
    cmdConfigButtonTest[b]->setEnabled(cmbConfigButtonAction[b]->currentIndex() > 0);
}

frmMsnConfig::ButtonRunner &frmMsnConfig::RunButton()
{
    // The call window's own button action; its boxes are owned by this window.
    static ButtonRunner run = [](int action, const QString &link, const QString &parameters, const QString &directory) {
        return RunButtonAction(action, link, parameters, directory, [](const QString &title, const QString &text) {
            MessageBox::show(QApplication::activeModalWidget(), title, text);
        });
    };
    return run;
}

// ---- recipients

void frmMsnConfig::selectRecipient(int t, int row)
{
    {
        const QSignalBlocker block(lstMessages[t]);
        // The signal is blocked; lstMessages_Click runs explicitly below so the boxes follow even
        // when the row is unchanged.
        lstMessages[t]->setCurrentRow(row);
        if (row < 0)
            lstMessages[t]->clearSelection();
    }
    lstMessages_Click(t);
}

void frmMsnConfig::lstMessages_Click(int t)
{
    const int r = lstMessages[t]->currentRow();
    // rcptLast[t] is the last valid index, and -1 for an empty list.
    const bool shown = r >= 0 && r <= rcptLast[t];
    txtAddress[t]->setText(shown ? rcptAddress[t][r] : QString());
    txtName[t]->setText(shown ? rcptName[t][r] : QString());
    for (QWidget *w : std::initializer_list<QWidget *>{lblName[t], txtName[t],
             lblAddress[t], txtAddress[t],
             cmdDelete[t]})
        w->setEnabled(shown);
}

void frmMsnConfig::sstMsgType_Click(int previousTab)
{
    const int now = sstMsgType->currentIndex();
    // The boxes are refreshed only for the newly shown type, and only when the tab really changed.
    if (now != previousTab && now >= 0 && now < MsnRecipientTypes)
        lstMessages_Click(now);
}

void frmMsnConfig::cmdAdd_Click(int t)
{
    // rcptLast is raised first and then sizes both vectors. For example, with 2 recipients
    // (rcptLast 1), r becomes 2 and the vectors grow to 3.
    const int r = ++rcptLast[t];
    rcptAddress[t].resize(r + 1);
    rcptName[t].resize(r + 1);
    rcptAddress[t][r] = QStringLiteral("New Address");
    rcptName[t][r] = QStringLiteral("New Name");
    {
        const QSignalBlocker block(lstMessages[t]);
        auto *item = new QListWidgetItem(QStringLiteral("New Name"));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked); // preselected in the call window until unticked
        lstMessages[t]->insertItem(r, item);
    }
    selectRecipient(t, r);
}

void frmMsnConfig::cmdDelete_Click(int t)
{
    const int j = lstMessages[t]->currentRow();
    // The range check also rejects the case where no row is selected.
    if (j < 0 || j > rcptLast[t])
        return;
    rcptAddress[t].erase(rcptAddress[t].begin() + j);
    rcptName[t].erase(rcptName[t].begin() + j);
    --rcptLast[t];
    {
        const QSignalBlocker block(lstMessages[t]);
        delete lstMessages[t]->takeItem(j);
    }
    // The same row stays selected if one follows it, otherwise the new last row, or none when the
    // list is empty. For example, deleting row 2 of 3 selects row 1.
    selectRecipient(t, rcptLast[t] >= j ? j : rcptLast[t]);
}

void frmMsnConfig::txtName_Change(int t)
{
    const int r = lstMessages[t]->currentRow();
    if (r < 0 || r > rcptLast[t])
        return;
    rcptName[t][r] = txtName[t]->text();
    // The list shows names, so the item text follows each edit of the name; an address edit
    // changes only rcptAddress.
    lstMessages[t]->item(r)->setText(txtName[t]->text());
}

void frmMsnConfig::txtAddress_Change(int t)
{
    const int r = lstMessages[t]->currentRow();
    if (r < 0 || r > rcptLast[t])
        return;
    rcptAddress[t][r] = txtAddress[t]->text();
}
