// frmSettings: the monitor's settings dialog: lines per column, alternative names, on top, transparency.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTableWidget;

namespace monitor {

class frmMain;

class frmSettings : public QDialog {
    Q_OBJECT
public:
    explicit frmSettings(frmMain &main);

    void Form_Load();
    void chkOnTop_Click();
    void sldTransp_Change();
    void fgrAltNames_DblClick();
    void cmdSave_Click();

    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *txtLinesPerCol;
    QTableWidget *fgrAltNames;
    QGroupBox *Frame1;
    QSlider *sldTransp;
    QCheckBox *chkOnTop;
    QPushButton *cmdSave;

    // The input box: prompt and default answer in, the answer out ("" on Cancel).
    std::function<QString(const QString &prompt, const QString &defaultText)> inputBox;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    frmMain &main_;
};

} // namespace monitor
