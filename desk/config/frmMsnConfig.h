// frmMsnConfig: the MSN configuration window: one MSN's texts, defaults, recipients and extended buttons.
#pragma once

#include "desk/config/MsnConfig.h"
#include "desk/config/MsnConfigStore.h"

#include <QDialog>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class frmArdena;

class frmMsnConfig : public QDialog {
    Q_OBJECT
public:
    // owner: the call window, whose client list the window keeps in step
    // with its own MSN list (none in some tests). Loads the window.
    explicit frmMsnConfig(QWidget *owner = nullptr);

    // --- column 1
    QGroupBox *fraMsnList = nullptr;
    QListWidget *lstConfigmsn = nullptr;
    QGroupBox *fraSelectedMSN = nullptr;
    QLabel *lblSelectedMSN = nullptr;
    // --- column 2
    QGroupBox *fraCompany = nullptr;
    QLineEdit *txtConfigcompanyname = nullptr;
    QGroupBox *fraGreetingmessage = nullptr;
    QPlainTextEdit *txtConfiggreetingmsg = nullptr;
    QCheckBox *chkGreetingmessageSize = nullptr;
    QSlider *sldGreetingmessageSize = nullptr;
    QLabel *lblGreetingmessageSize = nullptr;
    QGroupBox *fraMessages = nullptr;
    QTabWidget *sstMsgType = nullptr;
    std::vector<QListWidget *> lstMessages; // 0..2 by message type
    std::vector<QLabel *> lblName;
    std::vector<QLineEdit *> txtName;
    std::vector<QLabel *> lblAddress;
    std::vector<QLineEdit *> txtAddress;
    std::vector<QPushButton *> cmdAdd;
    std::vector<QPushButton *> cmdDelete;
    QGroupBox *fraPrinter = nullptr;
    QCheckBox *chkConfigprintersend = nullptr;
    // --- column 3
    QGroupBox *fraCustomer = nullptr;
    QComboBox *cmbCustomer = nullptr;
    QGroupBox *fraLanguage = nullptr;
    QComboBox *cmbLanguages = nullptr;
    QGroupBox *fraYouveBeen = nullptr;
    QComboBox *cmbConfigyouvebeen = nullptr;
    QCheckBox *chkConfigSetYouvebeen = nullptr;
    QGroupBox *fraTheCaller = nullptr;
    QComboBox *cmbConfigthecaller = nullptr;
    QCheckBox *chkConfigSetThecaller = nullptr;
    QGroupBox *fraMoreInfos = nullptr;
    QPlainTextEdit *txtConfigmoreinfos = nullptr;
    QPushButton *cmdConfigNew = nullptr;
    QPushButton *cmdConfigDelete = nullptr;
    std::vector<QPushButton *> cmdConfigSave; // 0 this MSN, 1 all MSNs of the customer
    // --- column 4
    QGroupBox *fraButtons = nullptr;
    QTabWidget *sstButtons = nullptr;
    std::vector<QGroupBox *> fraButtonNr; // 0..11
    std::vector<QLabel *> lblConfigButtonCaption;
    std::vector<QLineEdit *> txtConfigButtonCaption;
    std::vector<QLabel *> lblConfigButtonAction;
    std::vector<QComboBox *> cmbConfigButtonAction;
    std::vector<QLabel *> lblConfigButtonLink;
    std::vector<QLineEdit *> txtConfigButtonLink;
    std::vector<QPushButton *> cmdLinkSelect;
    std::vector<QLabel *> lblConfigButtonParameters;
    std::vector<QLineEdit *> txtConfigButtonParameters;
    std::vector<QLabel *> lblConfigButtonDirectory;
    std::vector<QLineEdit *> txtConfigButtonDirectory;
    std::vector<QPushButton *> cmdConfigButtonTest;
    QGroupBox *fraImpInfos = nullptr;
    QPlainTextEdit *txtConfigImpInfo = nullptr;
    QGroupBox *fraInfos = nullptr;
    QPlainTextEdit *txtConfigInfo = nullptr;

    // --- window-level state
    std::vector<int> langIDs; // LangID of entry i of cmbLanguages
    int langLastIndex = -1;
    // Row r of type t is entry r of lstMessages(t).
    std::array<std::vector<QString>, MsnRecipientTypes> rcptAddress;
    std::array<std::vector<QString>, MsnRecipientTypes> rcptName;
    std::array<int, MsnRecipientTypes> rcptLast{-1, -1, -1};

    // --- loading and editor state (frmMsnConfigLoad.cpp)
    void Form_Load();
    // Clears and disables the editors without a selected MSN, enables them with one.
    void UpdateEditorState();
    void lstConfigmsn_Click(); // loads the selected MSN
    void cmbLanguages_Click();
    void chkGreetingmessageSize_Click();
    void sldGreetingmessageSize_Change();

    // --- commands (frmMsnConfigCommands.cpp)
    void cmdConfigNew_Click();
    void cmdConfigDelete_Click();
    void cmdConfigSave_Click(int index);
    // The editors' contents as a save writes them.
    MsnSettings EditorSettings() const;

    // --- buttons and recipients (frmMsnConfigEditors.cpp)
    void cmbConfigButtonAction_Click(int button); // the action rule
    void cmdLinkSelect_Click(int button);
    void cmdConfigButtonTest_Click(int button);
    void lstMessages_Click(int type); // shows the selected recipient
    void sstMsgType_Click(int previousTab);
    void cmdAdd_Click(int type);
    void cmdDelete_Click(int type);
    void txtName_Change(int type);
    void txtAddress_Change(int type);

    // Runs a button as the call window would (action, link, parameters,
    // directory); tests put a recorder here.
    using ButtonRunner = std::function<bool(int, const QString &, const QString &, const QString &)>;
    static ButtonRunner &RunButton();

private:
    void buildColumnMsns(QWidget *column);
    void buildColumnTexts(QWidget *column);
    QWidget *buildRecipientTab(int type);
    void buildColumnDefaults(QWidget *column);
    void buildColumnButtons(QWidget *column);
    QWidget *buildButtonTab(int button);
    void connectEditors();

    void showSettings(const MsnSettings &settings);
    void showRecipients(const MsnSettings &settings);
    void showButtons(const MsnSettings &settings);
    void clearEditors();
    void setEditorsEnabled(bool on);
    void selectLanguage(int index);
    void showNoLanguage(); // no language chosen, both answer lists empty
    void setButtonAction(int button, int action);
    void selectRecipient(int type, int row);
    void selectMsn(int row);
    void renameSavedEntries(const std::vector<QString> &msns);
    // Runs a command; a database failure shows its box and ends the command.
    void guarded(const std::function<void()> &command);

    frmArdena *m_callWindow = nullptr;
    std::vector<CustomerChoice> m_customers;
    std::vector<QWidget *> m_editors; // enabled exactly while an MSN is selected
    // The selected MSN as loaded and as shown after loading (or as the last
    // save left them): a save writes only what differs from shown.
    MsnSettingsEdit m_edit;
};
