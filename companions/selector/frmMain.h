// frmMain: the selector's window with its 15 MSN buttons and the logo.
#pragma once

#include "companions/selector/MsnSelector.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

namespace selector {

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(MsnSelector &logic, QWidget *parent = nullptr);

    // The start-up; false when the program is to end at once.
    bool Form_Load();

    void Command1_Click(int index);
    void Image1_Click();

    std::vector<QPushButton *> Command1;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void reportFailure(const std::optional<StartFailure> &failure);
    void EndProgram();

    MsnSelector &logic_;
};

} // namespace selector
