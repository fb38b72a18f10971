// frmGlobalLogs: the global log viewer, one month of globallogs filtered by level and MSN.
#include "desk/reports/frmGlobalLogs.h"

#include "common/db/Connection.h"
#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "common/db/Recordset.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"
#include "desk/reports/GlobalLogQuery.h"
#include "desk/reports/ReportMonth.h"
#include "platform/Clock.h"
#include "platform/gui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

// Registered under the dialog's object name; the factory builds a new frmGlobalLogs owned by the
// widget it is given.
static const RegisteredDialog registered(QStringLiteral("frmGlobalLogs"),
                                         [](QWidget *owner) { return new frmGlobalLogs(owner); });

namespace {

// The window answers while entries load: events are taken and the rows
// read so far added this often.
constexpr qint64 sliceMs = 50;
// Entries gather in a slice and go to the grid 500 at a time, so rows are added in blocks, not one
// by one; the rest follows when the load ends.
constexpr size_t blockRows = 500; // grid rows added at once

// Levels 0, 1 and 2 are navy, green and red; any other level is black.
QColor levelColour(int level)
{
    switch (level) {
    case 0: return QColor(0, 0, 128);
    case 1: return QColor(0, 128, 0);
    case 2: return QColor(255, 0, 0);
    default: return QColor(0, 0, 0);
    }
}

} // namespace

frmGlobalLogs::frmGlobalLogs(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmGlobalLogs"));
    setWindowTitle(QStringLiteral("Ardena II - Global Logs"));

    // Eight columns, matching the eight header labels and widths set in Form_Load;
    // placeFilterStrip later shortens the grid to fit above the filter strip.
    fgrGlobalLogs = new QTableWidget(0, 8, this);
    fgrGlobalLogs->setObjectName(QStringLiteral("fgrGlobalLogs"));
    fgrGlobalLogs->setGeometry(TwipsRect(120, 120, 16575, 6135));
    fgrGlobalLogs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgrGlobalLogs->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgrGlobalLogs->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    fgrGlobalLogs->verticalHeader()->hide();
    // Tab goes on to the other controls; the arrow keys move between the cells.
    fgrGlobalLogs->setTabKeyNavigation(false);
    connect(fgrGlobalLogs, &QTableWidget::cellDoubleClicked, this, [this] { fgrGlobalLogs_DblClick(); });

    // The label is top-aligned, so the ten leading line breaks push the text down into the middle
    // of the grid it covers.
    txtPleaseWait = new QLabel(QString(10, QLatin1Char('\n')) + QStringLiteral("Please wait...\n"), this);
    txtPleaseWait->setObjectName(QStringLiteral("txtPleaseWait"));
    txtPleaseWait->setGeometry(fgrGlobalLogs->geometry());
    txtPleaseWait->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    txtPleaseWait->setFont(QFont(QStringLiteral("Verdana"), 12, QFont::Bold));
    txtPleaseWait->setAutoFillBackground(true);
    txtPleaseWait->setStyleSheet(QStringLiteral("background: white;"));
    txtPleaseWait->setEnabled(false);
    txtPleaseWait->hide();
    prgLoading = new QProgressBar(this);
    prgLoading->setObjectName(QStringLiteral("prgLoading"));
    // Shows the rows read against the recordset's count, such as "1200 of 40000".
    prgLoading->setFormat(QStringLiteral("%v of %m"));
    prgLoading->hide();
    cmdCancelLoading = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancelLoading->setObjectName(QStringLiteral("cmdCancelLoading"));
    cmdCancelLoading->hide();
    // Cancel only raises the flag; loadEntries sees it at its next row, after the event processing
    // that delivered the click returns.
    connect(cmdCancelLoading, &QPushButton::clicked, this, [this] { m_cancelled = true; });

    Frame1 = new QGroupBox(QStringLiteral(" show the following log types... "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *strip = new QHBoxLayout(Frame1);
    const char *levelCaptions[] = {"Info (Level 0)", "Notice (Level 1)", "Error (Level 2)"};
    // The box index equals the log level: loadEntries uses chkLogLevel[entry.level] to decide
    // whether an entry is shown. Notice and Error start ticked, Info does not.
    for (int i = 0; i < 3; ++i) {
        auto *box = new QCheckBox(QString::fromLatin1(levelCaptions[i]), Frame1);
        box->setObjectName(QStringLiteral("chkLogLevel"));
        box->setProperty("index", i);
        box->setChecked(i > 0);
        connect(box, &QCheckBox::clicked, this, [this] { RefreshLog(); });
        chkLogLevel.push_back(box);
        strip->addWidget(box);
    }
    chkMSNFilter = new QCheckBox(QStringLiteral("only for MSN"), Frame1);
    chkMSNFilter->setObjectName(QStringLiteral("chkMSNFilter"));
    txtMSNFilter = new QLineEdit(Frame1);
    txtMSNFilter->setObjectName(QStringLiteral("txtMSNFilter"));
    txtMSNFilter->setFixedWidth(Px(1935));
    cmbMonth = new QComboBox(Frame1);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    cmbYear = new QComboBox(Frame1);
    cmbYear->setObjectName(QStringLiteral("cmbYear"));
    cmdRefreshLog = new QPushButton(QStringLiteral("refresh"), Frame1);
    cmdRefreshLog->setObjectName(QStringLiteral("cmdRefreshLog"));
    for (QWidget *w : std::initializer_list<QWidget *>{chkMSNFilter, txtMSNFilter, cmbMonth, cmbYear, cmdRefreshLog})
        strip->addWidget(w);
    strip->addStretch();
    // Placed after the controls are added, since the strip's height comes from its sizeHint.
    placeFilterStrip();
    // Wider than a small screen at 120 DPI: there the window scrolls.
    FitDialogOnScreen(this, QSize(Px(16815), Px(7095)));
    ReturnPressesButton(this);

    // The combos are filled here, but the first load waits for showEvent.
    Form_Load();
    connect(cmbMonth, &QComboBox::activated, this, [this] { RefreshLog(); });
    connect(cmbYear, &QComboBox::activated, this, [this] { RefreshLog(); });
    connect(cmdRefreshLog, &QPushButton::clicked, this, [this] { RefreshLog(); });
}

frmGlobalLogs::~frmGlobalLogs() = default;

// The opening's load runs on the shown window, so that it repaints and its
// Cancel and close box can be used while the server is slow.
void frmGlobalLogs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show starts a load; showing the window again keeps the grid as it is.
    if (m_opened)
        return;
    m_opened = true;
    // Deferred to the event loop, so the window is painted before the query blocks.
    QTimer::singleShot(0, this, [this] { RefreshLog(); });
}

void frmGlobalLogs::reject()
{
    // While a load runs, events are processed inside loadEntries; closing now would happen beneath
    // that loop. The flags stop the load instead, and RefreshLog closes the window once it
    // unwinds.
    if (m_loading) {
        m_cancelled = true;
        m_closeWhenDone = true;
        return;
    }
    QDialog::reject();
}


// The strip takes the height its title and controls need (more than its
// 700 twips with most fonts), at the bottom; the grid keeps the rest.
void frmGlobalLogs::placeFilterStrip()
{
    // The strip grows upward from 95 twips above the window's bottom when its sizeHint is taller
    // than 700 twips. The grid then ends 45 twips above the strip and is never taller than its
    // 6135 twips.
    const QRect strip = TwipsRect(120, 6300, 16575, 700);
    const int height = std::max(strip.height(), Frame1->sizeHint().height());
    const int bottom = Px(7095) - Px(95);
    Frame1->setGeometry(strip.left(), bottom - height, strip.width(), height);
    const QRect grid = TwipsRect(120, 120, 16575, 6135);
    fgrGlobalLogs->setGeometry(grid.left(), grid.top(), grid.width(),
                               std::min(grid.height(), Frame1->y() - Px(45) - grid.top()));
    txtPleaseWait->setGeometry(fgrGlobalLogs->geometry());
    const QRect wait = txtPleaseWait->geometry();
    const QSize bar(Px(4000), prgLoading->sizeHint().height());
    // The bar is centred horizontally and sits one bar height below the overlay's centre; Cancel
    // sits two bar heights below the bar's top.
    const QPoint barAt(wait.center().x() - bar.width() / 2, wait.center().y() + bar.height());
    prgLoading->setGeometry(QRect(barAt, bar));
    const QSize cancel = cmdCancelLoading->sizeHint();
    cmdCancelLoading->setGeometry(QRect(QPoint(wait.center().x() - cancel.width() / 2, barAt.y() + bar.height() * 2),
                                        cancel));
}

// The Date and Time columns are at least as wide as their whole text at the
// grid's font (their twips widths cut it with most fonts).
void frmGlobalLogs::fitDateAndTimeColumns()
{
    const QFontMetrics metrics(fgrGlobalLogs->font());
    // Both side margins of the focus frame plus one pixel each, plus both frame widths: room the
    // cell needs besides the text.
    const int margins = 2 * (fgrGlobalLogs->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fgrGlobalLogs) + 1)
                        + 2 * fgrGlobalLogs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, fgrGlobalLogs);
    // The sample texts are measured at the grid's font; max keeps a column's twips width when that
    // is already wider.
    const char *widest[] = {"8888-88-88", "888:88:88"};
    for (int column = 0; column < 2; ++column)
        fgrGlobalLogs->setColumnWidth(column, std::max(fgrGlobalLogs->columnWidth(column),
                                                       metrics.horizontalAdvance(QLatin1String(widest[column])) + margins));
}

void frmGlobalLogs::Form_Load()
{
    // Twips, one per column in header order, converted with Px.
    const int widths[] = {1000, 800, 5200, 500, 2000, 2000, 2500, 2200};
    fgrGlobalLogs->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Event"),
                                              QStringLiteral("Level"), QStringLiteral("MSN"), QStringLiteral("CallerNr"),
                                              QStringLiteral("UserName"), QStringLiteral("ComputerName")});
    for (int column = 0; column < 8; ++column)
        fgrGlobalLogs->setColumnWidth(column, Px(widths[column]));
    fitDateAndTimeColumns();
    const QDate today = Clock::current().now().date();
    cmbMonth->addItems(MonthNames());
    // cmbMonth's index is the month minus one; RefreshLog passes both indexes with the current
    // year to MonthBoundsOf.
    cmbYear->addItems(YearEntries(today.year()));
    cmbMonth->setCurrentIndex(today.month() - 1);
    cmbYear->setCurrentIndex(5);
    // The refresh follows once the window shows (showEvent).
}

void frmGlobalLogs::RefreshLog()
{
    // RefreshLog can be entered again from the event processing inside loadEntries (a level box, a
    // combo or refresh); the nested call only asks the outer loop to start over.
    if (m_loading) {
        // The running load stops at its next slice and starts again.
        m_reload = true;
        return;
    }
    m_loading = true;
    // Each pass clears the grid and reads the filter afresh, so a reload uses the controls as they
    // are now; a Cancel ends the loop even when a reload was asked for.
    do {
        m_reload = false;
        m_cancelled = false;
        showLoading(true);
        fgrGlobalLogs->setRowCount(0);
        const MonthBounds month
            = MonthBoundsOf(Clock::current().now().date().year(), cmbYear->currentIndex(), cmbMonth->currentIndex());
        GlobalLogFilter filter{month.from, month.to, {}, chkMSNFilter->isChecked(), txtMSNFilter->text()};
        for (size_t i = 0; i < 3; ++i)
            filter.levels[i] = chkLogLevel[i]->isChecked();
        // With no level ticked nothing is queried; break still hides the overlay and clears
        // m_loading below.
        if (!AnyLevelChosen(filter)) {
            MessageBox::show(this, QStringLiteral("Ardena"), QStringLiteral("Please select at least one log-level!"));
            break;
        }
        try {
            loadEntries(filter);
        } catch (...) {
            // A load given up for a Cancel or a new refresh is no failure.
            if (!m_cancelled && !m_reload)
                MessageBox::show(this, QString(),
                                 ErrorMessageText(DescribeError(std::current_exception()), sqlServerHost));
        }
    } while (m_reload && !m_cancelled);
    // The newest entries are the last ones: they are in view.
    fgrGlobalLogs->scrollToBottom();
    showLoading(false);
    m_loading = false;
    ++m_loads;
    // A close asked for during the load happens only now, after the overlay is hidden and
    // m_loading is cleared.
    if (m_closeWhenDone) {
        m_closeWhenDone = false;
        QDialog::reject();
    }
}

// Reads the month's entries and adds them slice by slice. An entry whose
// level box was unticked meanwhile is skipped.
void frmGlobalLogs::loadEntries(const GlobalLogFilter &filter)
{
    db::Connection &conn = m_logon.Get();
    conn.SelectDB(QStringLiteral("ardena_user"));
    const BoundQuery query = GlobalLogQuery(filter);
    db::Recordset rs;
    {
        // A busy month is tens of thousands of rows.
        db::ScopedStatementLimit longer(conn, db::Connection::LongStatementLimitMs);
        // The longer limit holds only while the recordset opens; the scope ends before the rows
        // are read.
        rs.Open(query.sql, conn, query.params);
    }
    // The bar's maximum is the number of rows the query returned, counting those skipped for their
    // level.
    prgLoading->setRange(0, rs.RecordCount());
    std::vector<GlobalLogEntry> slice;
    QElapsedTimer tick;
    tick.start();
    int done = 0;
    // The loop also stops when a Cancel, close or new refresh arrives during event processing;
    // done counts every row read.
    for (; !rs.Eof() && !m_reload && !m_cancelled; rs.MoveNext(), ++done) {
        GlobalLogEntry entry = ReadGlobalLogEntry(rs);
        // The boxes are checked row by row, so unticking one mid-load hides later entries of that
        // level; a negative level is never shown.
        if (entry.level >= 0 && chkLogLevel[size_t(entry.level)]->isChecked())
            slice.push_back(std::move(entry));
        if (slice.size() >= blockRows) {
            addEntryRows(slice);
            slice.clear();
        }
        // Every 50 ms the bar moves and events are processed; this is where the nested calls above
        // run.
        if (tick.elapsed() >= sliceMs) {
            prgLoading->setValue(done + 1);
            QCoreApplication::processEvents();
            tick.restart();
        }
    }
    // A stopped load drops its last partial slice; the next pass clears the grid anyway.
    if (!m_reload && !m_cancelled)
        addEntryRows(slice);
    rs.Close();
}

void frmGlobalLogs::showLoading(bool loading)
{
    for (QWidget *w : std::initializer_list<QWidget *>{txtPleaseWait, prgLoading, cmdCancelLoading}) {
        w->setVisible(loading);
        // The overlay goes on top of the grid; the bar restarts at zero both when it shows and
        // when it hides.
        w->raise();
    }
    prgLoading->setValue(0);
}

void frmGlobalLogs::addEntryRows(const std::vector<GlobalLogEntry> &entries)
{
    if (entries.empty())
        return;
    const int first = fgrGlobalLogs->rowCount();
    // One row-count change covers the whole slice, rows first to first + size - 1.
    fgrGlobalLogs->setRowCount(first + int(entries.size()));
    // The new rows are told to the view once, not cell by cell.
    QAbstractItemModel *model = fgrGlobalLogs->model();
    {
        // The blocker keeps setItem from signalling each cell; the single dataChanged below covers
        // rows first to the new last row, columns 0 to 7.
        const QSignalBlocker quiet(model);
        for (size_t i = 0; i < entries.size(); ++i) {
            const GlobalLogEntry &entry = entries[i];
            const QColor colour = levelColour(entry.level);
            for (int column = 0; column < 8; ++column) {
                auto *cell = new QTableWidgetItem(entry.cells[size_t(column)]);
                // Date, Time and Level are centred; the other columns are left-aligned.
                const bool centred = column <= 1 || column == 3;
                cell->setTextAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
                cell->setForeground(colour);
                fgrGlobalLogs->setItem(first + int(i), column, cell);
            }
        }
    }
    emit model->dataChanged(model->index(first, 0), model->index(fgrGlobalLogs->rowCount() - 1, 7));
}

void frmGlobalLogs::fgrGlobalLogs_DblClick()
{
    // currentRow is -1 when no cell is current, so nothing is copied.
    const int row = fgrGlobalLogs->currentRow();
    if (row < 0)
        return;
    // The row's MSN (column 4) becomes the filter and the box is ticked; neither is connected to
    // RefreshLog, so the filter takes effect at the next refresh.
    txtMSNFilter->setText(fgrGlobalLogs->item(row, 4)->text());
    chkMSNFilter->setChecked(true);
    fgrGlobalLogs->selectRow(row);
}
