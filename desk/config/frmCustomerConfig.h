// frmCustomerConfig: the dialog that lists, edits, adds and deletes the customers.
#pragma once

#include "desk/config/CustomerConfig.h"

#include <QDialog>

#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class frmCustomerConfig : public QDialog {
    Q_OBJECT
public:
    explicit frmCustomerConfig(QWidget *parent = nullptr);

    QListWidget *lstCustomers = nullptr;
    QGroupBox *fraCustomersName = nullptr;
    QLineEdit *txtCustomersName = nullptr;
    QGroupBox *fraExtInfo = nullptr;
    QLabel *lblCustomerNr = nullptr;
    QLineEdit *txtCustomerNr = nullptr;
    QLabel *lblAddress = nullptr;
    QPlainTextEdit *txtAddress = nullptr;
    QLabel *lblTelephone = nullptr;
    QLineEdit *txtTelephone = nullptr;
    QLabel *lblEMail = nullptr;
    QLineEdit *txtEMail = nullptr;
    QLabel *lblNotes = nullptr;
    QLineEdit *txtNotes = nullptr;
    QGroupBox *fraMSNs = nullptr;
    QListWidget *lstMSNs = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdSave = nullptr;

    // customerIDs[i]: the ID of entry i of lstCustomers.
    std::vector<int> customerIDs;

    void lstCustomers_Click();
    void cmdNew_Click();
    void cmdSave_Click();
    void cmdDelete_Click();
    // Enables the details exactly while an editable customer is selected.
    void CheckSelection();

private:
    void buildDetails();
    void Form_Load();
    void showDetails(const CustomerDetails &details);
    CustomerDetails shownDetails() const;
    int selectedID() const;

    // The selected customer as shown after loading (or as the last save left
    // it) and as stored then: a save writes only what differs from shown.
    CustomerDetails m_shown;
    RowTexts m_loaded;
};
