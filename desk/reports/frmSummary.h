// frmSummary: the summary window: MSNs or customers, time range, kind of summary, and its creation.
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include "desk/reports/ReportLogon.h"

#include <vector>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmSummary : public QDialog {
    Q_OBJECT
public:
    explicit frmSummary(QWidget *parent = nullptr);
    ~frmSummary() override;

    QTabWidget *SSTab1 = nullptr;
    QListWidget *lstSummaryMSN = nullptr;
    QPushButton *cmdSummarySelectAll = nullptr;
    QPushButton *cmdSummaryDeselectAll = nullptr;
    QListWidget *lstSummaryCustomer = nullptr;
    QPushButton *cmdSummarySelectAllCustomers = nullptr;
    QPushButton *cmdSummaryDeselectAllCustomers = nullptr;
    QCheckBox *chkCustomerAccumulate = nullptr;
    std::vector<QRadioButton *> optSummary;         // 0..4
    std::vector<QCalendarWidget *> cldSummary;      // 0..1
    std::vector<QRadioButton *> optSummarySettings; // 0..2
    QCheckBox *chkAllCompanies = nullptr;
    QComboBox *cmbDailyListing = nullptr;
    QCheckBox *chkSummaryOpenInExcel = nullptr;
    QPushButton *cmdSummaryCreate = nullptr;
    // Shown while a summary is made: MSNs, customers, days or rows done of
    // the total, and the button that stops it.
    QProgressBar *prgSummary = nullptr;
    QPushButton *cmdSummaryCancel = nullptr;

    // summaryMSN[i]: the MSN of entry i of lstSummaryMSN.
    std::vector<QString> summaryMSN;

    // The save dialog: gives the chosen file, or "" when cancelled. Tests
    // put their own answer here.
    std::function<QString(const QString &suggested)> CommonDialog1;

    void SSTab1_Click(int previousTab);
    void optSummary_Click(int index);
    void optSummarySettings_Click(int index);
    void chkAllCompanies_Click();
    // A calendar took a new date; a second date before the first is refused.
    void cldSummary_Change(int index);
    void cmdSummaryCreate_Click();
    bool Running() const { return m_running; }

protected:
    // The close box while a summary is made stops it, then closes the window.
    void reject() override;

private:
    void buildSelection(QWidget *page0, QWidget *page1);
    QGroupBox *buildSettings();
    QHBoxLayout *buildProgress(QWidget *settings);
    void connectRules();
    void Form_Load();
    void updateCaptions();
    void tickAll(QListWidget *list, bool ticked);
    struct SummaryRequest request() const;
    void setRunning(bool running);
    void createSummary();
    friend class SummaryProgress;

    std::array<QDate, 2> m_dates;
    int m_currentTab = 0;
    std::vector<QWidget *> m_choices; // disabled while a summary is made
    bool m_running = false;
    bool m_cancelled = false;
    bool m_closeWhenDone = false;
    ReportLogon m_logon{[this] { return m_cancelled; }};
};
