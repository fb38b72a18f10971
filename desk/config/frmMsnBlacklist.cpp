// frmMsnBlacklist: the dialog that lists, adds and removes the blacklisted MSNs.
#include "desk/config/frmMsnBlacklist.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "desk/config/MsnBlacklist.h"
#include "desk/config/frmConfigShared.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

// Registers the dialog's object name with a factory lambda that builds a new frmMsnBlacklist on
// the given owner widget.
static const RegisteredDialog registered(QStringLiteral("frmMsnBlacklist"),
                                         [](QWidget *owner) { return new frmMsnBlacklist(owner); });

namespace {
// The box's maxLength is this column width, so typing stops at 30 characters; TextsFitDatabase
// still checks the text before any insert.
constexpr int msnWidth = 30; // msn_blacklist.MSN
} // namespace

frmMsnBlacklist::frmMsnBlacklist(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmMsnBlacklist"));
    setWindowTitle(QStringLiteral("Ardena II - MSN Blacklist"));
    AskForCloseBoxOnly(*this);

    lstMSNBlacklist = new QListWidget(this);
    lstMSNBlacklist->setObjectName(QStringLiteral("lstMSNBlacklist"));
    // Positions and sizes are given in twips and converted by TwipsRect, so the layout scales with
    // the desktop's DPI.
    lstMSNBlacklist->setGeometry(TwipsRect(120, 120, 3600, 4935));
    txtAddMSNtoBlacklist = new QLineEdit(this);
    txtAddMSNtoBlacklist->setObjectName(QStringLiteral("txtAddMSNtoBlacklist"));
    txtAddMSNtoBlacklist->setGeometry(TwipsRect(120, 5160, 3600, 315));
    txtAddMSNtoBlacklist->setMaxLength(msnWidth);
    cmdAddMSNtoBlacklist = new QPushButton(QStringLiteral("Add MSN to blacklist"), this);
    cmdAddMSNtoBlacklist->setObjectName(QStringLiteral("cmdAddMSNtoBlacklist"));
    cmdAddMSNtoBlacklist->setGeometry(TwipsRect(120, 5580, 1755, 495));
    cmdRemoveMSNfromBlacklist = new QPushButton(QStringLiteral("Remove MSN from blacklist"), this);
    cmdRemoveMSNfromBlacklist->setObjectName(QStringLiteral("cmdRemoveMSNfromBlacklist"));
    cmdRemoveMSNfromBlacklist->setGeometry(TwipsRect(1965, 5580, 1755, 495));

    connect(cmdAddMSNtoBlacklist, &QPushButton::clicked, this, [this] { cmdAddMSNtoBlacklist_Click(); });
    // Enter in the box adds, as the button does (and does not close the dialog).
    connect(txtAddMSNtoBlacklist, &QLineEdit::returnPressed, this, [this] { cmdAddMSNtoBlacklist_Click(); });
    connect(cmdRemoveMSNfromBlacklist, &QPushButton::clicked, this, [this] { cmdRemoveMSNfromBlacklist_Click(); });

    // Fits the 3840 x 6210 twips client size within the screen before the list is filled.
    FitDialogOnScreen(this, QSize(Px(3840), Px(6210)));
    ReturnPressesButton(this);
    // Form_Load runs last, once every widget it touches exists.
    Form_Load();
}

void frmMsnBlacklist::Form_Load()
{
    // Clearing first means a failed load leaves an empty list rather than stale entries.
    lstMSNBlacklist->clear();
    try {
        lstMSNBlacklist->addItems(LoadBlacklist(dbConnection));
    } catch (...) {
        ReportDatabaseError(this);
    }
}

// Gathers the list's texts in row order; the add handler passes them to SortedInsertIndex to find
// where a new MSN goes.
QStringList frmMsnBlacklist::listed() const
{
    QStringList entries;
    for (int i = 0; i < lstMSNBlacklist->count(); ++i)
        entries << lstMSNBlacklist->item(i)->text();
    return entries;
}

void frmMsnBlacklist::cmdAddMSNtoBlacklist_Click()
{
    const QString msn = txtAddMSNtoBlacklist->text();
    // A text the database column cannot hold ends the add here, before any database call.
    if (!TextsFitDatabase(this, {msn}))
        return;
    try {
        // On a false result the list and the box are left as they are; the typed text stays for
        // the user to change.
        if (!AddToBlacklist(dbConnection, msn))
            return;
    } catch (...) {
        ReportDatabaseError(this);
        return;
    }
    // The list is only touched once the database add has succeeded. The new MSN goes in at the
    // index SortedInsertIndex computes from the current entries, and the box is then cleared for
    // the next entry.
    lstMSNBlacklist->insertItem(SortedInsertIndex(listed(), msn), msn);
    txtAddMSNtoBlacklist->clear();
}

void frmMsnBlacklist::cmdRemoveMSNfromBlacklist_Click()
{
    // A negative row means nothing is selected, so there is nothing to remove.
    const int row = SelectedRow(lstMSNBlacklist);
    if (row < 0)
        return;
    try {
        // A row another desk removed meanwhile leaves the list all the same.
        RemoveFromBlacklist(dbConnection, lstMSNBlacklist->item(row)->text());
    } catch (...) {
        ReportDatabaseError(this);
        return;
    }
    // takeItem detaches the item from the list and delete frees it, because the list no longer
    // owns it.
    delete lstMSNBlacklist->takeItem(row);
    // Keeps the selection on the same index, or on the new last row. Removing row 4 of 5 leaves 4
    // rows and selects row 3; removing the only row gives min(0, -1) = -1, which clears the
    // selection.
    lstMSNBlacklist->setCurrentRow(std::min(row, lstMSNBlacklist->count() - 1));
}
