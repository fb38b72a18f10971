// frmInit: the first-run set-up: the database host, and the import of the databases when the server has none.
#pragma once

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class frmMailSendDialog;

class frmInit : public QDialog {
    Q_OBJECT
public:
    explicit frmInit(QWidget *parent = nullptr);
    ~frmInit() override;

    QTabWidget *SSTab1 = nullptr;
    QLabel *lblUserName = nullptr;
    QPushButton *cmdCont1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtMySQLHost = nullptr;
    QPushButton *cmdCheckMySQL = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *txtMySQLRootPW = nullptr;
    std::vector<QRadioButton *> optCreateDB; // 0 empty, 1 with demonstration data
    QPushButton *cmdInitMySQL = nullptr;

    // Folder of the dump files: "sql" beside the program.
    QString SqlDir;

    void cmdCont1_Click();
    void cmdCheckMySQL_Click();
    void cmdInitMySQL_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QWidget *buildWelcome();
    QWidget *buildServer();
    void Form_Load();
    // Closes without the cancel question: the host is stored.
    void unloadDone();
    void showImportState();

    frmMailSendDialog *progress_ = nullptr;
    bool done_ = false;
    bool importing_ = false;
    // The close box during the import, confirmed: the import stops, then the window closes.
    bool stopImport_ = false;
};
