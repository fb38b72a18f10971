// frmSummary: the summary window: MSNs or customers, time range, kind of summary, and its creation.
#include "desk/reports/frmSummary.h"
#include "common/db/Connection.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/WindowPlacement.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "desk/reports/Spreadsheet.h"
#include "desk/reports/SummaryExport.h"
#include "desk/reports/SummaryFile.h"
#include "platform/Clock.h"
#include "platform/gui/MessageBox.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

// Registers a factory for this dialog under "frmSummary". The operator ticks MSNs or customers on
// two tabs, picks a time range and a kind of summary, and writes the summary to a file. The
// builder methods create the widgets. connectRules and SSTab1_Click keep dependent controls
// consistent and enable Create only while the current tab has a ticked entry. createSummary asks
// for a file name, turns the widgets into a SummaryRequest through request(), and runs
// WriteSummary through a SummaryProgress that writes each line and keeps events flowing. While it
// runs, the choice groups in m_choices are disabled; Cancel and the close box only set flags that
// the run checks.
static const RegisteredDialog registered(QStringLiteral("frmSummary"),
                                         [](QWidget *owner) { return new frmSummary(owner); });

namespace {

// The "index" property is set only for members of a button or calendar group, which are passed an
// index of 0 or more.
template <typename Widget> Widget *named(Widget *w, const char *name, int index = -1)
{
    w->setObjectName(QString::fromLatin1(name));
    if (index >= 0)
        w->setProperty("index", index);
    return w;
}

int tickedCount(const QListWidget *list)
{
    int count = 0;
    for (int i = 0; i < list->count(); ++i)
        count += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    return count;
}

// Showing or hiding the widget moves nothing: its place is kept.
void keepPlaceWhenHidden(QWidget *w)
{
    QSizePolicy keep = w->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    w->setSizePolicy(keep);
}

// Every loaded entry is checkable and starts ticked, so Create is enabled once a list has any
// entry.
QListWidgetItem *tickedEntry(QListWidget *list, const QString &text)
{
    auto *item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
    return item;
}

// What became of the file, and of an older one, when writing it failed.
QString writeFailureText(const SummaryFileResult &written)
{
    const QString outcome = written.removed ? QStringLiteral("The summary has not been saved.")
                            : written.kept  ? QStringLiteral("The summary has not been saved; the file holds what "
                                                             "it held before.")
                                            : QStringLiteral("The file is incomplete.");
    return QStringLiteral("Error while writing the output file (") + written.reason + QStringLiteral(")! ") + outcome;
}

} // namespace

frmSummary::frmSummary(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSummary"));
    setWindowTitle(QStringLiteral("Ardena II - Summary"));

    auto *selection = new QGroupBox(QStringLiteral(" Selection "), this);
    SSTab1 = named(new QTabWidget(selection), "SSTab1");
    auto *page0 = new QWidget(SSTab1);
    auto *page1 = new QWidget(SSTab1);
    SSTab1->addTab(page0, QStringLiteral("MSNs"));
    SSTab1->addTab(page1, QStringLiteral("Customers"));
    (new QVBoxLayout(selection))->addWidget(SSTab1);
    buildSelection(page0, page1);

    // The selection group is the first of the containers that setRunning disables during a run.
    m_choices.push_back(selection);
    // On a screen smaller than the window (above 96 DPI) the page scrolls.
    QWidget *page = AddScrollingPage(this);
    auto *layout = new QHBoxLayout(page);
    UseWindowMargins(this, page);
    layout->addWidget(selection, 1);
    layout->addWidget(buildSettings(), 1);

    // An empty return, as when the save dialog is cancelled, makes createSummary stop without
    // doing anything.
    CommonDialog1 = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(
            this, QStringLiteral("Ardena 3 - Save summary as..."), suggested,
            QStringLiteral("Text (*.txt);;comma separated value (*.csv);;all files (*)"));
    };

    Form_Load();
    // The tab held before the change is passed as previousTab, so SSTab1_Click can tell a real
    // switch from a plain refresh.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) { SSTab1_Click(m_currentTab); });
    // Every entry of the lists is shown whole.
    for (QListWidget *list : {lstSummaryMSN, lstSummaryCustomer})
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth()
                              + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    // Placed once sized: centring needs the final size.
    FixSizeWithinScreen(this, page);
    // Centring comes last because it needs the final size fixed just above.
    ReturnPressesButton(this);
    CentreOnOwner(this);
}

// Each tab holds a list with its select and deselect buttons; the customer tab also has the
// accumulate option.
void frmSummary::buildSelection(QWidget *page0, QWidget *page1)
{
    auto *msns = new QGridLayout(page0);
    lstSummaryMSN = named(new QListWidget(page0), "lstSummaryMSN");
    cmdSummarySelectAll = named(new QPushButton(QStringLiteral("select all"), page0), "cmdSummarySelectAll");
    cmdSummaryDeselectAll = named(new QPushButton(QStringLiteral("deselect all"), page0), "cmdSummaryDeselectAll");
    msns->addWidget(lstSummaryMSN, 0, 0, 1, 2);
    msns->addWidget(cmdSummarySelectAll, 1, 0);
    msns->addWidget(cmdSummaryDeselectAll, 1, 1);

    auto *customers = new QGridLayout(page1);
    lstSummaryCustomer = named(new QListWidget(page1), "lstSummaryCustomer");
    cmdSummarySelectAllCustomers
        = named(new QPushButton(QStringLiteral("select all"), page1), "cmdSummarySelectAllCustomers");
    cmdSummaryDeselectAllCustomers
        = named(new QPushButton(QStringLiteral("deselect all"), page1), "cmdSummaryDeselectAllCustomers");
    chkCustomerAccumulate = named(new QCheckBox(QStringLiteral("Accumulate all MSNs for each customer"), page1),
                                  "chkCustomerAccumulate");
    customers->addWidget(lstSummaryCustomer, 0, 0, 1, 2);
    customers->addWidget(cmdSummarySelectAllCustomers, 1, 0);
    customers->addWidget(cmdSummaryDeselectAllCustomers, 1, 1);
    customers->addWidget(chkCustomerAccumulate, 2, 0, 1, 2);

    connect(cmdSummarySelectAll, &QPushButton::clicked, this, [this] { tickAll(lstSummaryMSN, true); });
    connect(cmdSummaryDeselectAll, &QPushButton::clicked, this, [this] { tickAll(lstSummaryMSN, false); });
    connect(cmdSummarySelectAllCustomers, &QPushButton::clicked, this, [this] { tickAll(lstSummaryCustomer, true); });
    connect(cmdSummaryDeselectAllCustomers, &QPushButton::clicked, this,
            [this] { tickAll(lstSummaryCustomer, false); });
    // Passing 0 as the previous tab means that on the customer tab each tick reapplies the
    // customer restrictions; on the MSN tab it only updates Create.
    for (QListWidget *list : {lstSummaryMSN, lstSummaryCustomer})
        connect(list, &QListWidget::itemChanged, this, [this] { SSTab1_Click(0); });
}

// The initial checks are made before connectRules runs, so no toggled handler fires for them.
QGroupBox *frmSummary::buildSettings()
{
    auto *settings = new QGroupBox(QStringLiteral(" summary settings "), this);
    auto *column = new QVBoxLayout(settings);

    auto *range = new QGroupBox(QStringLiteral(" time range "), settings);
    auto *rangeLayout = new QGridLayout(range);
    const char *rangeCaptions[] = {"last month", "this month", "total", "from... / to...", "on..."};
    for (int i = 0; i < 5; ++i) {
        optSummary.push_back(named(new QRadioButton(QString::fromLatin1(rangeCaptions[i]), range), "optSummary", i));
        rangeLayout->addWidget(optSummary.back(), i, 0, 1, 2);
    }
    optSummary[0]->setChecked(true);
    const char *calendarFrames[] = {" from / on ", " to "};
    for (int i = 0; i < 2; ++i) {
        auto *frame = new QGroupBox(QString::fromLatin1(calendarFrames[i]), range);
        cldSummary.push_back(named(new QCalendarWidget(frame), "cldSummary", i));
        (new QVBoxLayout(frame))->addWidget(cldSummary.back());
        // The calendars stay hidden until a "from... / to..." or "on..." range is chosen, and
        // their space is kept so the layout does not shift.
        keepPlaceWhenHidden(cldSummary.back());
        cldSummary.back()->hide();
        rangeLayout->addWidget(frame, 5, i);
        connect(cldSummary.back(), &QCalendarWidget::selectionChanged, this, [this, i] { cldSummary_Change(i); });
    }
    column->addWidget(range);
    m_choices.push_back(range);

    auto *kind = new QGroupBox(QStringLiteral("summary type"), settings);
    auto *kindLayout = new QVBoxLayout(kind);
    const char *kindCaptions[] = {"short summary (brief, one line for each company)",
                                  "long summary (verbose, one line for each call)", "day-by-day listing for all"};
    for (int i = 0; i < 3; ++i) {
        optSummarySettings.push_back(
            named(new QRadioButton(QString::fromLatin1(kindCaptions[i]), kind), "optSummarySettings", i));
        kindLayout->addWidget(optSummarySettings.back());
    }
    optSummarySettings[0]->setChecked(true);
    chkAllCompanies = named(
        new QCheckBox(QStringLiteral("all companies, even if they are not listed in the 'company list'"), kind),
        "chkAllCompanies");
    // This starts disabled and is enabled only by choosing the long summary.
    chkAllCompanies->setEnabled(false);
    cmbDailyListing = named(new QComboBox(kind), "cmbDailyListing");
    cmbDailyListing->addItems({QStringLiteral("calls"), QStringLiteral("e-mails"), QStringLiteral("sms"),
                               QStringLiteral("fax"), QStringLiteral("prints")});
    // The daily column starts unselected, so request() passes -1 unless the daily listing set
    // index 0.
    cmbDailyListing->setCurrentIndex(-1);
    cmbDailyListing->setEnabled(false);
    kindLayout->addWidget(chkAllCompanies);
    kindLayout->addWidget(cmbDailyListing);
    column->addWidget(kind);
    m_choices.push_back(kind);

    auto *create = new QWidget(settings);
    auto *createLayout = new QVBoxLayout(create);
    createLayout->setContentsMargins(0, 0, 0, 0);
    chkSummaryOpenInExcel = named(new QCheckBox(QStringLiteral("... and open it in Microsoft\u00ae Excel\u00ae"), create),
                                  "chkSummaryOpenInExcel");
    // Form_Load clears and disables this when no spreadsheet program is found.
    chkSummaryOpenInExcel->setChecked(true);
    cmdSummaryCreate = named(new QPushButton(QStringLiteral("create summary"), create), "cmdSummaryCreate");
    connect(cmdSummaryCreate, &QPushButton::clicked, this, [this] { cmdSummaryCreate_Click(); });
    createLayout->addWidget(chkSummaryOpenInExcel);
    createLayout->addWidget(cmdSummaryCreate);
    column->addWidget(create);
    m_choices.push_back(create);

    // The progress row lies outside m_choices, so Cancel stays usable while the other controls are
    // disabled.
    column->addLayout(buildProgress(settings));
    connectRules();
    return settings;
}

QHBoxLayout *frmSummary::buildProgress(QWidget *settings)
{
    auto *progress = new QHBoxLayout;
    prgSummary = named(new QProgressBar(settings), "prgSummary");
    // The bar shows counts, for example "120 of 500".
    prgSummary->setFormat(QStringLiteral("%v of %m"));
    cmdSummaryCancel = named(new QPushButton(QStringLiteral("Cancel"), settings), "cmdSummaryCancel");
    // Only sets the flag; the run stops at its next Progress call.
    connect(cmdSummaryCancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    for (QWidget *w : std::initializer_list<QWidget *>{prgSummary, cmdSummaryCancel}) {
        keepPlaceWhenHidden(w);
        w->hide();
        progress->addWidget(w);
    }
    return progress;
}

// toggled fires for the button turned off as well as the one turned on, so checking on makes each
// change run its handler once.
void frmSummary::connectRules()
{
    // The rules follow the options however they were chosen: a click, the
    // keyboard or the accessibility path.
    for (int i = 0; i < 5; ++i)
        connect(optSummary[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optSummary_Click(i);
        });
    for (int i = 0; i < 3; ++i)
        connect(optSummarySettings[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optSummarySettings_Click(i);
        });
    connect(chkAllCompanies, &QCheckBox::toggled, this, [this] { chkAllCompanies_Click(); });
}

void frmSummary::Form_Load()
{
    const QDate today = Clock::current().now().date();
    for (int i = 0; i < 2; ++i) {
        // Signals are blocked so setting today's date does not run cldSummary_Change, and both
        // stored dates begin as today.
        const QSignalBlocker block(cldSummary[size_t(i)]);
        cldSummary[size_t(i)]->setSelectedDate(today);
        m_dates[size_t(i)] = today;
    }
    updateCaptions();
    // Blocks itemChanged while the entries are added ticked; the blockers last until the end of
    // the method.
    const QSignalBlocker blockMsns(lstSummaryMSN);
    const QSignalBlocker blockCustomers(lstSummaryCustomer);
    try {
        dbConnection.SelectDB(QStringLiteral("ardena_client"));
        dbRecordset.Open(QStringLiteral("select * from msn_data order by `CompanyName`"), dbConnection);
        for (; !dbRecordset.Eof(); dbRecordset.MoveNext()) {
            const QString msn = dbRecordset.Fields(QStringLiteral("MSN")).Value();
            // summaryMSN keeps the same order as the list rows, which request() relies on to map
            // ticked rows to MSNs.
            summaryMSN.push_back(msn);
            tickedEntry(lstSummaryMSN, dbRecordset.Fields(QStringLiteral("CompanyName")).Value()
                                           + QStringLiteral(" [") + msn + QLatin1Char(']'));
        }
        dbRecordset.Close();
        dbRecordset.Open(QStringLiteral("SELECT * FROM `customers` ORDER BY `DisplayName`"), dbConnection);
        for (; !dbRecordset.Eof(); dbRecordset.MoveNext()) {
            QString entry = dbRecordset.Fields(QStringLiteral("DisplayName")).Value();
            const QString number = dbRecordset.Fields(QStringLiteral("CustomerNr")).Value();
            // The customer number is appended only when it is present, and the row keeps the
            // customer's ID for request().
            if (!number.isEmpty())
                entry += QStringLiteral(" [") + number + QLatin1Char(']');
            tickedEntry(lstSummaryCustomer, entry)
                ->setData(Qt::UserRole, dbRecordset.Fields(QStringLiteral("ID")).Value().toInt());
        }
        dbRecordset.Close();
    } catch (...) {
        // On a database error the lists keep whatever rows were read before it.
        MessageBox::show(this, QString(), ErrorMessageText(DescribeError(std::current_exception()), sqlServerHost));
    }
    // With the MSN tab current, this records the tab and sets Create from the ticked count.
    SSTab1_Click(0);
    if (!FindSpreadsheet()) {
        chkSummaryOpenInExcel->setChecked(false);
        chkSummaryOpenInExcel->setEnabled(false);
    }
}

void frmSummary::updateCaptions()
{
    optSummary[3]->setText(FromToCaption(m_dates[0], m_dates[1]));
    optSummary[4]->setText(OnCaption(m_dates[0]));
}

void frmSummary::cldSummary_Change(int index)
{
    // Works on a copy so the stored dates change only when the pair stays in order. Equal dates
    // are accepted.
    std::array<QDate, 2> dates = m_dates;
    dates[size_t(index)] = cldSummary[size_t(index)]->selectedDate();
    if (dates[1] < dates[0]) {
        MessageBox::show(this, QString(), QStringLiteral("Second date must be greater than first date!"));
        // With signals blocked, the calendar goes back to its last valid date without calling this
        // method again. For example, with "from" on the 10th, picking the 5th as "to" is undone.
        const QSignalBlocker block(cldSummary[size_t(index)]);
        cldSummary[size_t(index)]->setSelectedDate(m_dates[size_t(index)]);
        return;
    }
    m_dates = dates;
    updateCaptions();
}

void frmSummary::optSummary_Click(int index)
{
    // The first calendar serves both "from" and "on"; the second is shown only for a from/to
    // range.
    cldSummary[0]->setVisible(index == RangeFromTo || index == RangeOn);
    cldSummary[1]->setVisible(index == RangeFromTo);
}

void frmSummary::optSummarySettings_Click(int index)
{
    // The all-companies option applies only to the long summary and is cleared for the others.
    if (index != SummaryLong)
        chkAllCompanies->setChecked(false);
    chkAllCompanies->setEnabled(index == SummaryLong);
    cmbDailyListing->setEnabled(index == SummaryDaily);
    if (index == SummaryDaily) {
        cmbDailyListing->setCurrentIndex(0);
        // A daily listing cannot cover the total range, so a checked total moves to last month
        // before total is disabled; any other kind enables it again.
        if (optSummary[RangeTotal]->isChecked())
            optSummary[RangeLastMonth]->setChecked(true);
    }
    optSummary[RangeTotal]->setEnabled(index != SummaryDaily);
}

void frmSummary::chkAllCompanies_Click()
{
    // Ticking it locks the MSN list and its buttons but leaves their ticks as they are; request()
    // still collects them.
    const bool free = !chkAllCompanies->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lstSummaryMSN, cmdSummarySelectAll, cmdSummaryDeselectAll})
        w->setEnabled(free);
}

void frmSummary::tickAll(QListWidget *list, bool ticked)
{
    {
        // Blocked so itemChanged does not fire once per row; a single SSTab1_Click follows.
        const QSignalBlocker block(list);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    SSTab1_Click(0);
}

void frmSummary::SSTab1_Click(int previousTab)
{
    const int current = SSTab1->currentIndex();
    if (current != previousTab) {
        // Back on the MSN tab, the long and daily options and the daily column are enabled again.
        if (current == 0) {
            lstSummaryMSN->setCurrentRow(-1);
            for (QWidget *w : std::initializer_list<QWidget *>{optSummarySettings[1], optSummarySettings[2], cmbDailyListing})
                w->setEnabled(true);
        } else {
            lstSummaryCustomer->setCurrentRow(-1);
            // Checking the short summary runs optSummarySettings_Click through toggled, and the
            // other kinds are then disabled.
            optSummarySettings[SummaryShort]->setChecked(true);
            for (QWidget *w : std::initializer_list<QWidget *>{optSummarySettings[1], optSummarySettings[2],
                                                              chkAllCompanies, cmbDailyListing})
                w->setEnabled(false);
        }
    }
    m_currentTab = current;
    // Create needs at least one ticked entry on the tab now shown.
    cmdSummaryCreate->setEnabled(tickedCount(current == 0 ? lstSummaryMSN : lstSummaryCustomer) > 0);
}

SummaryRequest frmSummary::request() const
{
    SummaryRequest r;
    // The last checked kind wins, and the kind is left unchanged when none is checked.
    for (int i = 0; i < 3; ++i)
        if (optSummarySettings[size_t(i)]->isChecked())
            r.kind = i;
    r.customers = SSTab1->currentIndex() == 1;
    r.accumulate = chkCustomerAccumulate->isChecked();
    r.allCompanies = chkAllCompanies->isChecked();
    r.dailyColumn = cmbDailyListing->currentIndex();
    // Rows are matched to summaryMSN by index, and the loop stops at the shorter of the two.
    for (int i = 0; i < lstSummaryMSN->count() && i < int(summaryMSN.size()); ++i)
        if (lstSummaryMSN->item(i)->checkState() == Qt::Checked)
            r.msns << summaryMSN[size_t(i)];
    for (int i = 0; i < lstSummaryCustomer->count(); ++i)
        if (lstSummaryCustomer->item(i)->checkState() == Qt::Checked)
            r.customerIds.push_back(lstSummaryCustomer->item(i)->data(Qt::UserRole).toInt());
    // Last month is used if no range button is checked.
    int option = RangeLastMonth;
    for (int i = 0; i < 5; ++i)
        if (optSummary[size_t(i)]->isChecked())
            option = i;
    r.range = SummaryTimeRange(option, Clock::current().now().date(), m_dates[0], m_dates[1]);
    return r;
}

// Writes the lines to the file and keeps the window answering: every
// 50 ms it shows how far the summary is and takes the operator's events.
class SummaryProgress : public SummarySink {
public:
    // The timer starts here, so the first display update comes 50 ms after the run begins.
    SummaryProgress(frmSummary &window, SummaryFile &file) : m_window(window), m_file(file) { m_tick.start(); }

    void Line(const QString &line) override { m_file.Write(line); }
    void Utf8Line(QByteArrayView line) override { m_file.WriteUtf8(line); }
    // Refreshes the bar at most every 50 ms, clamped to INT_MAX because QProgressBar takes int.
    // processEvents can run Cancel or reject(), and the result becomes false once either has set
    // m_cancelled.
    bool Progress(qint64 done, qint64 total) override
    {
        if (m_tick.elapsed() >= 50) {
            m_window.prgSummary->setRange(0, int(std::min<qint64>(total, INT_MAX)));
            m_window.prgSummary->setValue(int(std::min<qint64>(done, INT_MAX)));
            QCoreApplication::processEvents();
            m_tick.restart();
        }
        return !m_window.m_cancelled;
    }

private:
    frmSummary &m_window;
    SummaryFile &m_file;
    QElapsedTimer m_tick;
};

frmSummary::~frmSummary() = default;

void frmSummary::setRunning(bool running)
{
    m_running = running;
    // Clears the flag both at the start and the end of a run, which is why createSummary reads
    // m_cancelled before ending the run.
    m_cancelled = false;
    // Containers only: each control keeps its own state for afterwards.
    for (QWidget *w : m_choices)
        w->setEnabled(!running);
    // A range of 0 to 0 makes the bar a busy indicator until the first Progress call sets real
    // counts.
    prgSummary->setRange(0, 0);
    prgSummary->setVisible(running);
    cmdSummaryCancel->setVisible(running);
    // Where the page scrolls (above 96 DPI), the Cancel that has just come is scrolled into view once laid out.
    if (running)
        QTimer::singleShot(0, this, [this] {
            if (auto *page = findChild<QScrollArea *>(QStringLiteral("scrPage")))
                page->ensureWidgetVisible(cmdSummaryCancel);
        });
}

void frmSummary::reject()
{
    // While a run is going this only asks it to stop; the window closes in cmdSummaryCreate_Click
    // once createSummary returns.
    if (m_running) {
        m_cancelled = true;
        m_closeWhenDone = true;
    } else {
        QDialog::reject();
    }
}

void frmSummary::cmdSummaryCreate_Click()
{
    createSummary();
    if (m_closeWhenDone) {
        m_closeWhenDone = false;
        QDialog::reject();
    }
}

void frmSummary::createSummary()
{
    // The suggested name is built from today's date.
    const QString file = CommonDialog1(SummaryFileName(Clock::current().now().date()));
    if (file.isEmpty())
        return;
    const SummaryRequest r = request();
    SummaryFile out;
    // A file that cannot be opened ends the attempt before any run starts.
    if (out.Open(file).kind != SummaryFileResult::Written) {
        MessageBox::show(this, QStringLiteral("Error"),
                         QStringLiteral("Error while opening the output file! Please check the path and filename, "
                                        "and make sure the same file is not opened at the moment."));
        return;
    }
    setRunning(true);
    SummaryProgress progress(*this, out);
    bool complete = false;
    std::exception_ptr failed;
    try {
        // complete is false when the run stops early or throws.
        complete = WriteSummary(m_logon.Get(), r, progress);
    } catch (...) {
        failed = std::current_exception();
    }
    const bool cancelled = m_cancelled;
    setRunning(false);
    if (!complete) {
        // Part of a summary is none: a new file goes, an older one stays.
        out.Discard();
        // An error is shown only for an exception that was not caused by cancelling.
        if (failed && !cancelled)
            MessageBox::show(this, QString(), ErrorMessageText(DescribeError(failed), sqlServerHost));
        return;
    }
    const SummaryFileResult written = out.Finish();
    // Only WriteFailed is reported; the spreadsheet and the notice follow any other result.
    if (written.kind == SummaryFileResult::WriteFailed) {
        MessageBox::show(this, QStringLiteral("Error"), writeFailureText(written));
        return;
    }
    if (chkSummaryOpenInExcel->isChecked())
        OpenInSpreadsheet(file);
    ShowSubtitle(QStringLiteral("Summary has been created!"), 3, 28);
}
