// frmGlobalLogs: the global log viewer, one month of globallogs filtered by level and MSN.
#pragma once

#include <QDialog>

#include "desk/reports/ReportLogon.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

class frmGlobalLogs : public QDialog {
    Q_OBJECT
public:
    explicit frmGlobalLogs(QWidget *parent = nullptr);
    ~frmGlobalLogs() override;

    QTableWidget *fgrGlobalLogs = nullptr;
    QLabel *txtPleaseWait = nullptr;
    QGroupBox *Frame1 = nullptr;
    std::vector<QCheckBox *> chkLogLevel; // 0..2
    QCheckBox *chkMSNFilter = nullptr;
    QLineEdit *txtMSNFilter = nullptr;
    QComboBox *cmbMonth = nullptr;
    QComboBox *cmbYear = nullptr;
    QPushButton *cmdRefreshLog = nullptr;
    // Over the "Please wait..." box while entries load: entries done of the
    // total, and the button that stops the loading (the entries so far stay).
    QProgressBar *prgLoading = nullptr;
    QPushButton *cmdCancelLoading = nullptr;

    // Reloads the grid for the chosen month, levels and MSN.
    void RefreshLog();
    void fgrGlobalLogs_DblClick();
    // The load of the opening has run (it starts once the window shows) and
    // no load runs now.
    bool Loaded() const { return m_loads > 0 && !m_loading; }

protected:
    void showEvent(QShowEvent *event) override;
    // The close box and Escape while entries load stop the loading first.
    void reject() override;

private:
    void Form_Load();
    void placeFilterStrip();
    void loadEntries(const struct GlobalLogFilter &filter);
    void addEntryRows(const std::vector<struct GlobalLogEntry> &entries);
    void showLoading(bool loading);
    void fitDateAndTimeColumns();
    // A Cancel or a new refresh gives a waiting query up.
    ReportLogon m_logon{[this] { return m_cancelled || m_reload; }};
    int m_loads = 0;
    bool m_opened = false;
    bool m_closeWhenDone = false;
    bool m_loading = false;
    bool m_reload = false;
    bool m_cancelled = false;
};
