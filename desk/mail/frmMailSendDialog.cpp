// Layout of the send-progress window; its owners write the controls.
#include "desk/mail/frmMailSendDialog.h"

#include "common/gui/ScrollingPage.h"
#include "common/gui/WindowPlacement.h"

namespace {
// Converts twips to pixels at 15 twips per pixel, truncating; for example 5055 twips gives 337 px
// and 255 gives 17.
constexpr int px(int twips) { return twips / 15; }
}

// A tool window that shows a title bar without the usual buttons and stays above other windows;
// the three controls are parented to it, so it owns and deletes them.
frmMailSendDialog::frmMailSendDialog(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      lblStatus(new QLabel(QStringLiteral("Status:"), this)),
      pgbEmailSendPercent(new QProgressBar(this)),
      lblEmailSendPercent(new QLabel(this))
{
    setObjectName(QStringLiteral("frmMailSendDialog"));
    setWindowTitle(QString());
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameShape(QFrame::Box);
    lblStatus->setGeometry(px(120), px(120), px(5055), px(255));
    pgbEmailSendPercent->setObjectName(QStringLiteral("pgbEmailSendPercent"));
    pgbEmailSendPercent->setGeometry(px(120), px(360), px(4215), px(375));
    // Owners write whole percentages straight into the bar; its own text is hidden because the
    // label beside it shows the figure.
    pgbEmailSendPercent->setRange(0, 100);
    pgbEmailSendPercent->setTextVisible(false);
    lblEmailSendPercent->setObjectName(QStringLiteral("lblEmailSendPercent"));
    lblEmailSendPercent->setFrameShape(QFrame::Box);
    lblEmailSendPercent->setGeometry(px(4440), px(480), px(735), px(255));
    // The design size of 5295 by 855 twips comes to 353 by 57 pixels before it is passed on.
    FitDesignWithinScreen(this, QSize(px(5295), px(855)));
}

void frmMailSendDialog::showEvent(QShowEvent *event)
{
    // Centred on its owner each time it appears, wholly on the screen.
    if (parentWidget())
        CentreOnOwner(this);
    // Centring is done before the base handler runs, so the window is placed by the time it is
    // shown.
    QWidget::showEvent(event);
}
