// frmCustomerConfig: the dialog that lists, edits, adds and deletes the customers.
#include "desk/config/frmCustomerConfig.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/TabLeavesBox.h"
#include "desk/config/frmChangeImpInfo.h"
#include "desk/config/frmConfigShared.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/Twips.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

// Registers a factory under the form's name during static initialisation, so the dialog can be
// created by that name for a given owner.
static const RegisteredDialog registered(QStringLiteral("frmCustomerConfig"),
                                         [](QWidget *owner) { return new frmCustomerConfig(owner); });

namespace {

// Title of this dialog's boxes: the new-customer prompt, the delete question and the missing-row
// notice.
const QString boxTitle = QStringLiteral("Ardena 3 Control Center");
// Width of each detail column; Notes holds more.
constexpr int columnWidth = 50;
// Cap of txtNotes alone; every other detail box is capped at columnWidth.
constexpr int notesWidth = 500;

} // namespace

frmCustomerConfig::frmCustomerConfig(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmCustomerConfig"));
    setWindowTitle(QStringLiteral("Ardena II - Customer Configuration"));
    AskForCloseBoxOnly(*this);

    lstCustomers = new QListWidget(this);
    lstCustomers->setObjectName(QStringLiteral("lstCustomers"));
    lstCustomers->setGeometry(TwipsRect(120, 120, 2655, 5160));
    buildDetails();

    fraMSNs = new QGroupBox(QStringLiteral("Assigned MSNs"), this);
    fraMSNs->setGeometry(TwipsRect(5880, 60, 2745, 3840));
    lstMSNs = new QListWidget(fraMSNs);
    lstMSNs->setObjectName(QStringLiteral("lstMSNs"));
    lstMSNs->setGeometry(TwipsRect(120, 300, 2505, 3420));
    // The MSN list only displays the selected customer's MSNs. NoSelection keeps a click in it
    // from selecting anything.
    lstMSNs->setSelectionMode(QAbstractItemView::NoSelection);

    auto button = [this](const char *name, const char *caption, int row) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        // The buttons stack down the right-hand column 420 apart: row 0 at top 4020, row 1 at
        // 4440, row 2 at 4860, each 375 high.
        b->setGeometry(TwipsRect(5880, 4020 + row * 420, 2745, 375));
        return b;
    };
    cmdNew = button("cmdNew", "New Customer", 0);
    cmdDelete = button("cmdDelete", "Delete Customer", 1);
    cmdSave = button("cmdSave", "Save Settings", 2);
    // Delete and Save start disabled; the CheckSelection call at the end of Form_Load then sets
    // them from the selection.
    cmdDelete->setEnabled(false);
    cmdSave->setEnabled(false);

    // A click is a new selection; the current row alone (given on focus) is none.
    connect(lstCustomers, &QListWidget::itemSelectionChanged, this, [this] {
        // itemSelectionChanged also fires when the selection is cleared. The guard keeps that case
        // from loading details for no row.
        if (SelectedRow(lstCustomers) >= 0)
            lstCustomers_Click();
    });
    connect(cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });

    // The window is sized before Form_Load fills the list.
    FitDialogOnScreen(this, QSize(Px(8745), Px(5430)));
    ReturnPressesButton(this);
    Form_Load();
}

void frmCustomerConfig::buildDetails()
{
    fraCustomersName = new QGroupBox(QStringLiteral("Customer's Name"), this);
    fraCustomersName->setGeometry(TwipsRect(2895, 60, 2865, 735));
    txtCustomersName = new QLineEdit(fraCustomersName);
    txtCustomersName->setObjectName(QStringLiteral("txtCustomersName"));
    txtCustomersName->setGeometry(TwipsRect(120, 300, 2625, 315));
    // The character cap equals the column width, so a typed name never exceeds what the column
    // holds.
    txtCustomersName->setMaxLength(columnWidth);

    fraExtInfo = new QGroupBox(QStringLiteral("extended information (optional)"), this);
    fraExtInfo->setObjectName(QStringLiteral("fraExtInfo"));
    fraExtInfo->setGeometry(TwipsRect(2895, 900, 2865, 4380));
    auto label = [this](const char *name, const char *caption, int top) {
        auto *l = new QLabel(QLatin1String(caption), fraExtInfo);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(TwipsRect(120, top, 2625, 255));
        return l;
    };
    auto line = [this](const char *name, int top, int maxLength) {
        auto *box = new QLineEdit(fraExtInfo);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(TwipsRect(120, top, 2625, 315));
        box->setMaxLength(maxLength);
        return box;
    };
    lblCustomerNr = label("lblCustomerNr", "Customer Number", 300);
    txtCustomerNr = line("txtCustomerNr", 555, columnWidth);
    lblAddress = label("lblAddress", "Address", 960);
    txtAddress = new QPlainTextEdit(fraExtInfo);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    TabLeavesBox(txtAddress);
    txtAddress->setGeometry(TwipsRect(120, 1215, 2625, 1035));
    // The address box uses CapStoredLength rather than a plain maximum because each line break is
    // stored as CR LF, two characters. For example, two lines of 24 characters count as 50 stored
    // characters, which is exactly columnWidth.
    CapStoredLength(txtAddress, columnWidth);
    lblTelephone = label("lblTelephone", "Telephone", 2340);
    txtTelephone = line("txtTelephone", 2595, columnWidth);
    lblEMail = label("lblEMail", "E-Mail", 3000);
    txtEMail = line("txtEMail", 3255, columnWidth);
    lblNotes = label("lblNotes", "Notes", 3660);
    txtNotes = line("txtNotes", 3915, notesWidth);
}

void frmCustomerConfig::Form_Load()
{
    try {
        // The list and customerIDs are filled in the same order, which keeps customerIDs[i] the ID
        // of list entry i. An error part way stops both at the same length.
        for (const CustomerListEntry &customer : LoadCustomerList(dbConnection)) {
            lstCustomers->addItem(customer.displayName);
            customerIDs.push_back(customer.id);
        }
    } catch (...) {
        ReportDatabaseError(this);
    }
    // Nothing is selected after loading, so this disables the details and the Delete and Save
    // buttons.
    CheckSelection();
}

int frmCustomerConfig::selectedID() const
{
    const int row = SelectedRow(lstCustomers);
    // Gives 0 when nothing is selected or when the row lies beyond customerIDs.
    return row >= 0 && row < int(customerIDs.size()) ? customerIDs[row] : 0;
}

void frmCustomerConfig::CheckSelection()
{
    // CustomerEditable decides from the IDs and the selected row. All the listed controls follow
    // its answer together; cmdNew is not among them, so adding stays possible.
    const bool editable = CustomerEditable(customerIDs, SelectedRow(lstCustomers));
    for (QWidget *control : std::initializer_list<QWidget *>{
             cmdDelete, cmdSave, txtCustomersName, lblCustomerNr, txtCustomerNr, lblAddress, txtAddress, lblTelephone,
             txtTelephone, lblEMail, txtEMail, lblNotes, txtNotes})
        control->setEnabled(editable);
}

void frmCustomerConfig::showDetails(const CustomerDetails &details)
{
    txtCustomersName->setText(details.displayName);
    txtCustomerNr->setText(details.customerNr);
    // The database stores CR LF breaks and the box uses LF. For example, "Main St\r\nTown" shows
    // as two lines, and shownDetails turns it back into the same text, so an untouched address
    // saves unchanged.
    txtAddress->setPlainText(QString(details.address).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    txtTelephone->setText(details.tel);
    txtEMail->setText(details.eMail);
    txtNotes->setText(details.notes);
}

CustomerDetails frmCustomerConfig::shownDetails() const
{
    // Reverses showDetails by turning LF back into CR LF. The fields are listed in
    // CustomerDetails' order.
    return {txtCustomersName->text(), txtCustomerNr->text(),
            txtAddress->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")), txtTelephone->text(),
            txtEMail->text(), txtNotes->text()};
}

void frmCustomerConfig::lstCustomers_Click()
{
    const int id = selectedID();
    try {
        // A row another desk deleted meanwhile shows empty details.
        showDetails(LoadCustomer(dbConnection, id, &m_loaded).value_or(CustomerDetails{}));
        // m_shown is read back from the boxes rather than taken from the loaded details, so it
        // holds the texts after the box conversions, as an untouched save would store them.
        m_shown = shownDetails();
        lstMSNs->clear();
        lstMSNs->addItems(LoadCustomerMSNs(dbConnection, id));
    } catch (...) {
        ReportDatabaseError(this);
    }
    // Runs even after an error, so the enabled controls always match the current selection.
    CheckSelection();
}

void frmCustomerConfig::cmdNew_Click()
{
    const QString name =
        AskDatabaseText(this, QStringLiteral("Please enter the new customer's name"), boxTitle, columnWidth);
    // Empty means the prompt was cancelled or left blank; no customer is added.
    if (name.isEmpty())
        return;
    try {
        // The ID is stored only once AddCustomer succeeds, and the list item is added after it,
        // which keeps both lists in step.
        customerIDs.push_back(AddCustomer(dbConnection, name));
    } catch (...) {
        ReportDatabaseError(this);
        return;
    }
    // Added at the end, not in name order, and not selected.
    lstCustomers->addItem(name);
}

void frmCustomerConfig::cmdSave_Click()
{
    const int row = SelectedRow(lstCustomers);
    if (row < 0)
        return;
    // The details are read once, before any question box, so both save attempts write what the
    // boxes held when Save was clicked.
    const CustomerDetails details = shownDetails();
    if (!TextsFitDatabase(this, {details.displayName, details.customerNr, details.address, details.tel, details.eMail,
                                 details.notes}))
        return;
    try {
        const SaveResult saved = SaveAskingOverwrite(this, QStringLiteral("details of this customer"), [&](bool overwrite) {
            // selectedID is read each time the lambda runs. m_shown and m_loaded let SaveCustomer
            // write only the fields that changed and detect another desk's edit.
            return SaveCustomer(dbConnection, selectedID(), m_shown, details, m_loaded, overwrite);
        });
        if (saved.outcome == SaveOutcome::Changed)
            return;
        if (saved.outcome == SaveOutcome::Gone) {
            // The list follows the row: nothing saved, nothing renamed.
            MessageBox::show(this, boxTitle, QStringLiteral("Customer not found in database!"));
            return;
        }
        // The window stays open: the next save compares with this one.
        m_shown = details;
        m_loaded = saved.stored;
    } catch (...) {
        ReportDatabaseError(this);
        return;
    }
    ShowSubtitle(QStringLiteral("saved settings"), 5, 28);
    // The row was taken before saving, so the entry that was saved is the one renamed to the name
    // now stored.
    lstCustomers->item(row)->setText(txtCustomersName->text());
}

void frmCustomerConfig::cmdDelete_Click()
{
    const int row = SelectedRow(lstCustomers);
    if (row < 0)
        return;
    const auto answer = MessageBox::show(this, boxTitle,
                                         QStringLiteral("Are you really sure you want to delete this customer?\r\n"
                                                        "There is no way to undo this action!"),
                                         MessageBox::Buttons::YesNo, MessageBox::Icon::None, MessageBox::Answer::No);
    if (answer != MessageBox::Answer::Yes)
        return;
    try {
        // Deletes by the row's ID. If this fails, the list and the IDs stay unchanged.
        DeleteCustomer(dbConnection, customerIDs[row]);
    } catch (...) {
        ReportDatabaseError(this);
        return;
    }
    // The ID is removed at the same index as the list item, which keeps customerIDs[i] matched to
    // entry i.
    customerIDs.erase(customerIDs.begin() + row);
    {
        // Signals are blocked so that removing the item and clearing the selection cannot select
        // and load another customer while the row goes.
        QSignalBlocker quiet(lstCustomers);
        delete lstCustomers->takeItem(row);
        lstCustomers->clearSelection();
    }
    // Clears the boxes. With nothing selected, the CheckSelection call below then disables them.
    showDetails(CustomerDetails{});
    // The MSNs shown were the deleted customer's: they belong to "<none>" now.
    lstMSNs->clear();
    CheckSelection();
}
