// The send-progress tool window: a status line, a progress bar and the percentage.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class frmMailSendDialog : public QWidget {
    Q_OBJECT
public:
    explicit frmMailSendDialog(QWidget *owner = nullptr);

    QLabel *lblStatus;
    QProgressBar *pgbEmailSendPercent;
    QLabel *lblEmailSendPercent;

protected:
    void showEvent(QShowEvent *event) override;
};
