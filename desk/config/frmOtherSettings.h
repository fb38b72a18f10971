// frmOtherSettings: the dialog of the desk's six on/off options and the TAPI server host.
#pragma once

#include "desk/config/OtherSettings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmOtherSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmOtherSettings(QWidget *parent = nullptr);

    QGroupBox *fraSettings = nullptr;
    QCheckBox *chkAskBeforeCancel = nullptr;
    QCheckBox *chkAskBeforeChange = nullptr;
    QCheckBox *chkTransparentIncomingWindow = nullptr;
    QCheckBox *chkCloseWinAfterRingStops = nullptr;
    QCheckBox *chkSubtitleCallAnsweredBy = nullptr;
    QCheckBox *chkSubtitleBlacklistedMSN = nullptr;
    QLineEdit *txtTAPIServer = nullptr;
    QPushButton *cmdSaveConfiguration = nullptr;

    // The six boxes in the order of their columns (OtherSettingsColumns).
    std::array<QCheckBox *, 6> options() const;

    void cmdSaveConfiguration_Click();

private:
    void Form_Load();
    OtherSettings boxes() const; // what the boxes hold

    OtherSettings m_shown; // the boxes right after loading
    RowTexts m_loaded;     // the row as loaded
};
