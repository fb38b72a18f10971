// frmGlobalLogs: the global log viewer, one month of globallogs filtered by level and MSN.
#pragma once

#include <QDialog>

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

private:
    void Form_Load();
    void placeFilterStrip();
    void loadEntries(const struct GlobalLogFilter &filter);
    void addEntryRows(const std::vector<struct GlobalLogEntry> &entries);
    void showLoading(bool loading);
    void fitDateAndTimeColumns();

    bool m_loading = false;
    bool m_reload = false;
    bool m_cancelled = false;
};
