// frmJournal: the journal of stored call notes and their deliveries, per client and month.
#include "desk/reports/frmJournal.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "desk/core/DeskStartup.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/Twips.h"
#include "desk/core/frmArdena.h"
#include "desk/core/frmPreview.h"
#include "desk/core/modDeklaration.h"
#include "desk/reports/JournalData.h"
#include "platform/Clock.h"
#include "platform/gui/MessageBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Registers a factory for this dialog under "frmJournal" and shows one client's stored call notes
// for a chosen month as a tree: each note is a bold top-level node and its deliveries are its
// children. Each node holds its key in Qt::UserRole, and the key's first letter picks the action:
// 'C' can open the note's content, and 'O' can view the delivery or open its parent note. Refresh
// rebuilds the tree and ends by calling trvJournal_NodeClick, which keeps the two action buttons
// in step with the current node. "open content" copies the note into the owning call window and
// closes the journal; "view message" shows the delivery in a modal frmPreview.
static const RegisteredDialog registered(QStringLiteral("frmJournal"),
                                         [](QWidget *owner) { return new frmJournal(owner); });

namespace {

const QString ardenaTitle = QStringLiteral("Ardena II");

// Returns the widget it was given, so a new widget can be named, parented and placed in one
// expression.
template <typename Widget> Widget *place(Widget *w, const char *name, QWidget *parent, const QRect &geometry)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setParent(parent);
    w->setGeometry(geometry);
    return w;
}

} // namespace

// m_desk is null when the owner is not a frmArdena; as a QPointer it also becomes null if that
// window is destroyed, and both actions check it before use.
frmJournal::frmJournal(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowCloseButtonHint)
    , m_desk(qobject_cast<frmArdena *>(owner))
{
    setObjectName(QStringLiteral("frmJournal"));
    setWindowTitle(QStringLiteral("Ardena II - Journal"));

    Label2 = place(new QLabel(QStringLiteral("Client")), "Label2", this, TwipsRect(120, 150, 600, 255));
    cmbMSNList = place(new QComboBox, "cmbMSNList", this, TwipsRect(720, 120, 4575, 315));
    cmbMonth = place(new QComboBox, "cmbMonth", this, TwipsRect(5400, 120, 1500, 315));
    cmbYear = place(new QComboBox, "cmbYear", this, TwipsRect(7020, 120, 915, 315));
    trvJournal = place(new QTreeWidget, "trvJournal", this, TwipsRect(120, 540, 7815, 5175));
    trvJournal->setHeaderHidden(true);
    trvJournal->setExpandsOnDoubleClick(false);

    Frame1 = place(new QGroupBox, "Frame1", this, TwipsRect(8040, 480, 1935, 1215));
    cmdOpenContent = place(new QPushButton(QStringLiteral("open content")), "cmdOpenContent", Frame1,
                           TwipsRect(120, 240, 1695, 375));
    Label1 = place(new QLabel(QStringLiteral("will overwrite all current content!")), "Label1", Frame1,
                   TwipsRect(120, 660, 1695, 495));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Frame2 = place(new QGroupBox, "Frame2", this, TwipsRect(8040, 1800, 1935, 735));
    cmdViewMessage = place(new QPushButton(QStringLiteral("view message")), "cmdViewMessage", Frame2,
                           TwipsRect(120, 240, 1695, 375));
    cmdCollapseAll = place(new QPushButton(QStringLiteral("collapse all")), "cmdCollapseAll", this,
                           TwipsRect(120, 5820, 1335, 375));
    cmdExpandAll = place(new QPushButton(QStringLiteral("expand all")), "cmdExpandAll", this,
                         TwipsRect(1560, 5820, 1335, 375));
    // Both actions stay disabled until a node with a 'C' or 'O' key becomes current.
    cmdOpenContent->setEnabled(false);
    cmdViewMessage->setEnabled(false);

    // The lists are filled before the signals are connected. QComboBox::activated fires only on
    // the operator's choice, so Form_Load calls Refresh itself when it picks a client.
    Form_Load();
    connect(cmbMSNList, &QComboBox::activated, this, [this] { Refresh(); });
    connect(cmbMonth, &QComboBox::activated, this, [this] { Refresh(); });
    connect(cmbYear, &QComboBox::activated, this, [this] { Refresh(); });
    connect(trvJournal, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { trvJournal_NodeClick(node); });
    connect(trvJournal, &QTreeWidget::itemDoubleClicked, this, [this] { trvJournal_DblClick(); });
    connect(cmdExpandAll, &QPushButton::clicked, this, [this] { cmdExpandAll_Click(); });
    connect(cmdCollapseAll, &QPushButton::clicked, this, [this] { cmdCollapseAll_Click(); });
    connect(cmdOpenContent, &QPushButton::clicked, this, [this] { cmdOpenContent_Click(); });
    connect(cmdViewMessage, &QPushButton::clicked, this, [this] { cmdViewMessage_Click(); });
    FitDialogOnScreen(this, QSize(Px(10095), Px(6390)));
    ReturnPressesButton(this);
}

void frmJournal::Form_Load()
{
    try {
        // If loading fails, the error is shown and the month and year lists are still filled.
        // Refresh reads clientMSN at the same index as the chosen entry.
        cmbMSNList->addItems(JournalClientEntries(dbConnection, dbRecordset, clientMSN));
    } catch (...) {
        showError();
    }
    const QDate today = Clock::current().now().date();
    cmbMonth->addItems(MonthNames());
    cmbYear->addItems(YearEntries(today.year()));
    // Month names are indexed from 0, so March selects index 2.
    cmbMonth->setCurrentIndex(today.month() - 1);
    // Index 5 of the year list is preselected; MonthBoundsOf later turns this index back into a
    // year, together with the current year.
    cmbYear->setCurrentIndex(5);
    // With no client chosen, Refresh returns at once, so the tree stays empty unless the owner's
    // client index applies below.
    cmbMSNList->setCurrentIndex(-1);
    // The owner's company index is reused as it stands, and only when it lies within this list.
    const int client = m_desk ? m_desk->cmbCompname->currentIndex() : -1;
    if (client >= 0 && client < cmbMSNList->count()) {
        cmbMSNList->setCurrentIndex(client);
        Refresh();
    }
}

QString frmJournal::NodeKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

void frmJournal::Refresh()
{
    // A negative index leaves the old tree untouched.
    const int client = cmbMSNList->currentIndex();
    if (client < 0)
        return;
    trvJournal->clear();
    // The MSN is empty when clientMSN holds fewer entries than the list.
    const QString msn = client < int(clientMSN.size()) ? clientMSN[size_t(client)] : QString();
    const MonthBounds month
        = MonthBoundsOf(Clock::current().now().date().year(), cmbYear->currentIndex(), cmbMonth->currentIndex());
    try {
        // Each note becomes current as it is added, so the last note ends up selected and scrolled
        // into view.
        for (const JournalNode &note : JournalNotes(dbConnection, dbRecordset, msn, month)) {
            auto *node = new QTreeWidgetItem(trvJournal, {note.text});
            node->setData(0, Qt::UserRole, note.key);
            QFont bold = node->font(0);
            bold.setBold(true);
            node->setFont(0, bold);
            trvJournal->setCurrentItem(node);
            trvJournal->scrollToItem(node);
        }
        // This second pass asks for each note's deliveries by the id in its key. A note is
        // expanded only when it has at least one delivery, and the last delivery added becomes
        // current.
        const int notes = trvJournal->topLevelItemCount();
        for (int i = 0; i < notes; ++i) {
            QTreeWidgetItem *note = trvJournal->topLevelItem(i);
            for (const JournalNode &delivery : JournalDeliveries(dbConnection, dbRecordset, NodeId(NodeKey(note)))) {
                auto *node = new QTreeWidgetItem(note, {delivery.text});
                node->setData(0, Qt::UserRole, delivery.key);
                note->setExpanded(true);
                trvJournal->setCurrentItem(node);
                trvJournal->scrollToItem(node);
            }
        }
    } catch (...) {
        // A failure partway through leaves the nodes added so far; the buttons are still updated
        // below.
        showError();
    }
    // On an empty tree the current item is null, so both actions end up disabled.
    trvJournal_NodeClick(trvJournal->currentItem());
}

void frmJournal::trvJournal_NodeClick(QTreeWidgetItem *node)
{
    // Clears both actions first, so a node with another key, or none, leaves nothing enabled.
    for (QPushButton *button : {cmdOpenContent, cmdViewMessage}) {
        button->setEnabled(false);
        button->setDefault(false);
    }
    const QString key = NodeKey(node);
    if (key.startsWith(u'C')) {
        cmdOpenContent->setEnabled(true);
        cmdOpenContent->setDefault(true);
    } else if (key.startsWith(u'O')) {
        cmdOpenContent->setEnabled(true);
        cmdViewMessage->setEnabled(true);
        cmdViewMessage->setDefault(true);
    }
}

void frmJournal::trvJournal_DblClick()
{
    QTreeWidgetItem *node = trvJournal->currentItem();
    if (!node)
        return; // an empty tree
    // Expansion is toggled here because the tree's own double-click expansion is turned off in the
    // constructor.
    node->setExpanded(!node->isExpanded());
    const QString key = NodeKey(node);
    if (key.startsWith(u'C'))
        cmdOpenContent_Click();
    else if (key.startsWith(u'O'))
        cmdViewMessage_Click();
}

void frmJournal::cmdExpandAll_Click()
{
    if (trvJournal->topLevelItemCount() > 0)
        trvJournal->expandAll();
}

void frmJournal::cmdCollapseAll_Click()
{
    if (trvJournal->topLevelItemCount() > 0)
        trvJournal->collapseAll();
}

void frmJournal::cmdOpenContent_Click()
{
    QTreeWidgetItem *node = trvJournal->currentItem();
    const QString key = NodeKey(node);
    // A delivery resolves to its parent note. Any key that is neither 'C' nor 'O', or a delivery
    // with no parent, ends at the message below.
    if (key.startsWith(u'O'))
        node = node->parent();
    else if (!key.startsWith(u'C'))
        node = nullptr;
    if (!node) {
        MessageBox::show(this, ardenaTitle, QStringLiteral("unknown node selected!"));
        return;
    }
    std::optional<StoredNote> note;
    try {
        // The note is read through dbRecordset3, not through the recordset the tree was filled
        // with.
        note = LoadStoredNote(dbConnection, dbRecordset3, NodeId(NodeKey(node)));
    } catch (...) {
        showError();
        return;
    }
    const int client = note ? FindClientIndex(note->msn) : -1;
    // This covers a missing note, an MSN with no client, a closed or absent call window, and an
    // index outside its company list.
    if (client < 0 || !m_desk || client >= m_desk->cmbCompname->count()) {
        MessageBox::show(this, ardenaTitle, QStringLiteral("The selected MSN was not found!"));
        return;
    }
    frmArdena &desk = *m_desk;
    // The company is chosen and its click handler runs before the caller fields are set, so the
    // note's values overwrite anything the handler puts there.
    desk.cmbCompname->setCurrentIndex(client);
    desk.cmbCompname_Click();
    desk.Param2 = note->callerNr;
    // Param2 keeps the number as stored, even when it is empty; only the text box shows "unknown".
    desk.txtCallphonenr->setText(note->callerNr.isEmpty() ? QStringLiteral("unknown") : note->callerNr);
    desk.txtCallcomp->setText(note->callerComp);
    desk.txtCallperson->setText(note->callerPerson);
    desk.txtCallcity->setText(note->callerCity);
    desk.cmbYouvebeen->setCurrentText(note->youveBeen);
    desk.cmbThecaller->setCurrentText(note->theCaller);
    desk.txtEmailortel->setText(note->emailOrTel);
    desk.txtMoreinfos->setPlainText(note->callerInfos);
    accept();
}

void frmJournal::cmdViewMessage_Click()
{
    // The current node's key is used whatever its type; a missing delivery or an unknown type
    // shows nothing.
    const QString key = NodeKey(trvJournal->currentItem());
    std::optional<StoredDelivery> delivery;
    try {
        delivery = LoadStoredDelivery(dbConnection, dbRecordset, NodeId(key));
    } catch (...) {
        showError();
        return;
    }
    // Only the four tabs exist; a row of another type has nothing to show.
    if (!delivery || delivery->type < 0 || delivery->type > 3)
        return;
    const int t = delivery->type;
    frmPreview *preview = frmPreview::Load();
    preview->LockTab = t;
    preview->SSTab1->setCurrentIndex(t);
    preview->txtPreview[size_t(t)]->setPlainText(delivery->text);
    preview->txtMsgDateTime[size_t(t)]->setText(delivery->dateTime);
    // Tab 3 gets only the text and the date; the other tabs also get recipient, subject, send time
    // and sent state.
    if (t != 3) {
        preview->txtRecipient[size_t(t)]->setText(delivery->recipient);
        preview->txtSubject[size_t(t)]->setText(delivery->subject);
        preview->txtMsgTimeToSend[size_t(t)]->setText(delivery->timeToSend);
        preview->txtMsgSent[size_t(t)]->setText(delivery->sent);
    }
    // The preview is reparented with its own flags kept, centred on the journal, and run modally
    // until it closes.
    preview->setParent(this, preview->windowFlags());
    preview->CentreOn(this);
    preview->setWindowModality(Qt::ApplicationModal);
    preview->exec();
}

void frmJournal::showError()
{
    // Reads std::current_exception, so this only gives a meaningful text when called from inside a
    // catch block.
    MessageBox::show(this, QString(), ErrorMessageText(DescribeError(std::current_exception()), sqlServerHost));
}
