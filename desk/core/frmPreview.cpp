// frmPreview: the message view, one tab per message type, HTML texts shown rendered.
#include "desk/core/frmPreview.h"

#include "common/gui/ScrollingPage.h"
#include "common/gui/WindowPlacement.h"

#include "desk/core/HtmlText.h"
#include "platform/gui/ScreenWorkArea.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

// A QPointer turns null once the window is deleted, and WA_DeleteOnClose deletes it on close, so
// after a close Load() builds a fresh window with LockTab back at -1.
QPointer<frmPreview> frmPreview::s_instance;

SafeHtmlView::SafeHtmlView(QWidget *parent)
    : QTextBrowser(parent)
{
    // A click on a link is not followed: with both off the browser neither opens the target itself
    // nor hands it on to the system.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
}

// Templates come from the database: an image or style sheet they name must
// not make the desk read files or reach other hosts.
QVariant SafeHtmlView::loadResource(int, const QUrl &)
{
    // An empty result for every request leaves each image, style sheet or other named resource
    // unloaded.
    return {};
}

// The window is made without a parent, so it lives until it is closed and is not tied to any other
// window.
frmPreview *frmPreview::Load()
{
    if (!s_instance)
        s_instance = new frmPreview();
    return s_instance;
}

frmPreview *frmPreview::Loaded()
{
    return s_instance;
}

frmPreview::frmPreview(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ardena II - Message view"));

    auto *layout = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1);
    // The tab order fixes the type numbers used everywhere: 0 E-Mail, 1 SMS, 2 Fax, 3 Print.
    const QString captions[]
        = {QStringLiteral("E-Mail"), QStringLiteral("SMS"), QStringLiteral("Fax"), QStringLiteral("Print")};
    for (int type = 0; type < 4; ++type)
        buildTab(type, captions[type]);
    SSTab1->setCurrentIndex(0);
    // currentChanged reports only the new tab, so the lambda passes m_shownTab, the tab shown
    // before the switch, for SSTab1_Click to compare against.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) { SSTab1_Click(m_shownTab); });
    FitDesignWithinScreen(this, QSize(720, 560));
}

namespace {

// The "index" property carries the tab number, so the widgets that share one object name on
// different tabs can be told apart.
template <typename Widget> Widget *indexed(QWidget *parent, const char *name, int index)
{
    auto *w = new Widget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setProperty("index", index);
    return w;
}

QLineEdit *lockedBox(QWidget *parent, const char *name, int index)
{
    auto *box = indexed<QLineEdit>(parent, name, index);
    box->setReadOnly(true);
    return box;
}

} // namespace

// The per-type vectors grow by push_back, so the position of an entry equals its type only while
// the tabs are built in order 0 to 3, as the constructor does.
void frmPreview::buildTab(int type, const QString &caption)
{
    auto *page = new QWidget(SSTab1);
    auto *grid = new QGridLayout(page);
    int row = 0;
    // The Print tab has no recipient or subject, so txtRecipient, txtSubject, txtMsgTimeToSend and
    // txtMsgSent hold only three entries and its text starts at row 0.
    if (type < 3) {
        txtRecipient.push_back(lockedBox(page, "txtRecipient", type));
        grid->addWidget(new QLabel(QStringLiteral("To:"), page), row, 0);
        grid->addWidget(txtRecipient.back(), row++, 1);
        txtSubject.push_back(lockedBox(page, "txtSubject", type));
        grid->addWidget(new QLabel(QStringLiteral("Subject:"), page), row, 0);
        grid->addWidget(txtSubject.back(), row++, 1);
    }
    // The text box and the browser share one place; one of them shows.
    auto *text = indexed<QPlainTextEdit>(page, "txtPreview", type);
    text->setReadOnly(true);
    txtPreview.push_back(text);
    auto *browser = indexed<SafeHtmlView>(page, "WebBrowser1", type);
    browser->hide();
    WebBrowser1.push_back(browser);
    // Both widgets sit in the same cell, and the stretch gives that row all spare height.
    grid->addWidget(text, row, 0, 1, 2);
    grid->addWidget(browser, row, 0, 1, 2);
    grid->setRowStretch(row++, 1);
    connect(text, &QPlainTextEdit::textChanged, this, [this, type] { txtPreview_Change(type); });

    auto *status = new QGroupBox(QStringLiteral("Message status"), page);
    auto *statusGrid = new QGridLayout(status);
    txtMsgDateTime.push_back(lockedBox(status, "txtMsgDateTime", type));
    statusGrid->addWidget(new QLabel(QStringLiteral("Message date/time"), status), 0, 0);
    statusGrid->addWidget(txtMsgDateTime.back(), 1, 0);
    if (type < 3) {
        txtMsgTimeToSend.push_back(lockedBox(status, "txtMsgTimeToSend", type));
        statusGrid->addWidget(new QLabel(QStringLiteral("Time to send"), status), 0, 1);
        statusGrid->addWidget(txtMsgTimeToSend.back(), 1, 1);
        txtMsgSent.push_back(lockedBox(status, "txtMsgSent", type));
        statusGrid->addWidget(new QLabel(QStringLiteral("Date/time sent"), status), 0, 2);
        statusGrid->addWidget(txtMsgSent.back(), 1, 2);
    }
    grid->addWidget(status, row, 0, 1, 2);
    SSTab1->addTab(page, caption);
}

void frmPreview::ShowPreview(const std::array<PreviewMessage, 4> &messages)
{
    const QString none = QStringLiteral("n/a");
    for (int type = 0; type < 4; ++type) {
        if (type < 3) {
            txtRecipient[type]->setText(messages[type].recipient);
            txtSubject[type]->setText(messages[type].subject);
            txtMsgTimeToSend[type]->setText(none);
            txtMsgSent[type]->setText(none);
        }
        {
            // The text's first sign may be typed: the expansion knows what it is.
            const QSignalBlocker once(txtPreview[type]);
            txtPreview[type]->setPlainText(messages[type].text);
        }
        // The expansion's flag decides the view here, not the text's first sign.
        showAs(type, messages[type].html);
        txtMsgDateTime[type]->setText(none);
    }
}

// A text that begins with "<" is HTML: rendered in place of the text box.
// Any other text brings the text box back, so a refilled window never shows
// the rendering of an earlier message.
void frmPreview::txtPreview_Change(int index)
{
    showAs(index, IsHtmlText(txtPreview[index]->toPlainText()));
}

// The browser renders what the text box holds, so the text box has to be filled first, as
// ShowPreview does.
void frmPreview::showAs(int index, bool html)
{
    if (html)
        WebBrowser1[index]->setHtml(txtPreview[index]->toPlainText());
    else
        WebBrowser1[index]->clear();
    WebBrowser1[index]->setVisible(html);
    txtPreview[index]->setVisible(!html);
}

// With LockTab 2 and tab 2 shown, a click on tab 0 gives current 0, which differs from previous 2
// and from the lock, so the tab goes back to 2; the blocker keeps that switch from calling this
// method again.
void frmPreview::SSTab1_Click(int previousTab)
{
    // Updates stay off until the lock is applied, so a refused tab is never painted.
    setUpdatesEnabled(false);
    if (LockTab >= 0 && SSTab1->currentIndex() != previousTab && SSTab1->currentIndex() != LockTab) {
        const QSignalBlocker block(SSTab1);
        SSTab1->setCurrentIndex(LockTab);
    }
    m_shownTab = SSTab1->currentIndex();
    setUpdatesEnabled(true);
}

void frmPreview::CentreOn(const QWidget *owner)
{
    // The area is the owner's frame or, without an owner, the primary screen's work area; with
    // neither, the window stays where it is.
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = ScreenWorkArea(screen);
    if (area.isValid())
        PlaceOnScreen(this, area.center() - rect().center());
}
