// frmArdena, client display: loading a client and a language, recipients, type boxes, buttons, preview.
#include "desk/core/frmArdena.h"

#include "desk/core/ClientDisplay.h"
#include "desk/core/MessagePreview.h"
#include "desk/core/StartupErrors.h"
#include "desk/core/frmPreview.h"
#include "desk/core/modDeklaration.h"
#include "platform/Clock.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>

namespace {

// Runs an action on a double-click of the watched widget.
class DoubleClickFilter : public QObject {
public:
    // The filter is parented to the window, so it lives as long as the window does. The action is
    // moved into it.
    DoubleClickFilter(QObject *parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A double-click is consumed (true is returned), so the viewport's own handling never sees
        // it. All other events pass on unchanged.
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

// The pictures of the button actions 1 open, 2 print, 3 explore, 4 call
// (the icon store frmArdenaIcons): the desktop theme's icons where it has
// them, otherwise the style's own.
QIcon actionPicture(int action)
{
    // Action numbers outside 1 to 4 give a null icon, so such a button shows no picture.
    QStyle *style = QApplication::style();
    switch (action) {
    case 1:
        return QIcon::fromTheme(
            QStringLiteral("document-open"), style->standardIcon(QStyle::SP_DialogOpenButton));
    case 2:
        return QIcon::fromTheme(QStringLiteral("document-print"), style->standardIcon(QStyle::SP_FileIcon));
    case 3:
        return QIcon::fromTheme(QStringLiteral("folder-open"), style->standardIcon(QStyle::SP_DirOpenIcon));
    case 4:
        return QIcon::fromTheme(QStringLiteral("call-start"), style->standardIcon(QStyle::SP_ArrowRight));
    default:
        return {};
    }
}

Qt::CheckState checkState(int boxState)
{
    // A state of 1 ticks the box, 2 greys it, and any other value leaves it unticked.
    return boxState == 1 ? Qt::Checked : boxState == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// Database texts keep their CR LF; the text box wants plain line feeds.
QString plainLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

void frmArdena::wireClientDisplay()
{
    // The filter goes on the viewport because a QTextEdit receives its mouse events there. It is
    // installed before the layout check, so the ringing window gets it as well.
    txtInfos->viewport()->installEventFilter(new DoubleClickFilter(this, [this] { txtInfos_DblClick(); }));
    // The ringing layout has no lists, type boxes or send controls to wire.
    if (!m_fullLayout)
        return;
    for (int type = 0; type < 3; ++type) {
        // itemChanged also fires when a check state changes, so ticking a recipient recomputes
        // that type's box.
        connect(
            lstMessages[type], &QListWidget::itemChanged, this, [this, type] { lstMessages_Click(type); });
        connect(chkMsgType[type], &QCheckBox::clicked, this, [this, type] { chkMsgType_Click(type); });
    }
    connect(cmdButtonShift, &QPushButton::clicked, this, [this] { cmdButtonShift_Click(); });
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(txtUserInitials, &QLineEdit::textChanged, this, [this] { txtUserInitials_Change(); });
    // The captions come from the language table, and plain-text format keeps them from being read
    // as markup.
    for (QLabel *caption : {frmYouveBeen, frmTheCaller})
        caption->setTextFormat(Qt::PlainText);
}

void frmArdena::cmbCompname_Click()
{
    // The call start and the duration timer restart on every client pick, even when the index is
    // out of range.
    callStartTime = Clock::current().now();
    tmrDurationShow->start();
    const int index = cmbCompname->currentIndex();
    if (index < 0 || index >= int(clientMSN.size()))
        return;
    try {
        ShowClient(LoadClientDisplay(dbConnection, clientMSN[index]));
    } catch (...) {
        ReportError(*this, std::current_exception());
    }
}

void frmArdena::ShowClient(const ClientDisplay &client)
{
    QFont greetingFont = txtGrmsg->font();
    greetingFont.setPointSize(client.greeting.pointSize);
    txtGrmsg->setFont(greetingFont);
    txtGrmsg->setPlainText(plainLines(client.greeting.text));
    ShowInfos(client.impInfo, client.info);
    txtCompname->setText(client.companyName);
    // The ringing window shows only the greeting, the information and the company name.
    if (!m_fullLayout)
        return;
    showRecipients(client);
    sstMsgType->setCurrentIndex(0);
    // Without a printer the start-up has switched Print off for good.
    chkMsgType[3]->setChecked(chkMsgType[3]->isEnabled() && client.printSelected);

    // The search stops at the shorter of the ID list and the list widget. A match loads the
    // language, which clears and refills both answer boxes. That is why the default answers are
    // chosen only after this loop.
    for (int i = 0; i < int(languageIDs.size()) && i < lstLanguages->count(); ++i) {
        if (languageIDs[i] == client.stdLanguage) {
            lstLanguages->setCurrentRow(i);
            lstLanguages_Click();
            break;
        }
    }
    // A negative index leaves the box as the language load left it.
    const int youveBeen = AnswerIndex(client.stdYouveBeen, cmbYouvebeen->count());
    if (youveBeen >= 0)
        cmbYouvebeen->setCurrentIndex(youveBeen);
    const int theCaller = AnswerIndex(client.stdTheCaller, cmbThecaller->count());
    if (theCaller >= 0)
        cmbThecaller->setCurrentIndex(theCaller);
    txtMoreinfos->setPlainText(plainLines(client.stdCallerInfos));
    showButtons(client);
}

// Important information bold and red with an empty line after it, then the
// general information; both as plain text, never as markup.
void frmArdena::ShowInfos(const QString &impInfo, const QString &info)
{
    txtInfos->clear();
    QTextCursor cursor(txtInfos->document());
    QTextCharFormat format;
    if (!impInfo.isEmpty()) {
        format.setFontWeight(QFont::Bold);
        format.setForeground(QColor(255, 0, 0));
        // The two line feeds leave one empty line between the important and the general
        // information.
        cursor.insertText(plainLines(impInfo) + QStringLiteral("\n\n"), format);
    }
    // The same format object is reused, so weight and colour must be reset, or the general text
    // would stay bold and red.
    format.setFontWeight(QFont::Normal);
    format.setForeground(QColor(0, 0, 0));
    cursor.insertText(plainLines(info), format);
    // The view scrolls back to the top after the insertion.
    txtInfos->moveCursor(QTextCursor::Start);
}

void frmArdena::showRecipients(const ClientDisplay &client)
{
    for (int type = 0; type < 3; ++type) {
        QListWidget *list = lstMessages[type];
        // The blocker stops a lstMessages_Click for every added item. A single call follows once
        // the list is full.
        const QSignalBlocker quiet(list);
        list->clear();
        MsgAddresses[type].clear();
        for (const ClientRecipient &recipient : client.recipients[type]) {
            // Entry i of MsgAddresses[type] stays parallel with row i of the list.
            MsgAddresses[type].push_back(recipient.address);
            auto *item = new QListWidgetItem(recipient.name);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(recipient.selected ? Qt::Checked : Qt::Unchecked);
            list->addItem(item);
        }
        // A type with no recipients gets its box disabled.
        chkMsgType[type]->setEnabled(list->count() > 0);
        lstMessages_Click(type);
        if (list->count() > 0)
            list->setCurrentRow(0);
    }
}

void frmArdena::showButtons(const ClientDisplay &client)
{
    // Exactly twelve buttons are filled, so client.buttons must hold twelve entries.
    for (int i = 0; i < 12; ++i) {
        const ClientButton &button = client.buttons[i];
        cmdExtbutton[i]->setText(button.caption);
        cmdExtbutton[i]->setEnabled(button.enabled);
        cmdExtbutton[i]->setIcon(actionPicture(button.picture));
    }
}

void frmArdena::lstLanguages_Click()
{
    // In the ringing layout lstLanguages is null, and nothing happens.
    if (!lstLanguages)
        return;
    const int index = lstLanguages->currentRow();
    if (index < 0 || index >= int(languageIDs.size()))
        return;
    try {
        const LanguageDisplay language = LoadLanguageDisplay(dbConnection, languageIDs[index]);
        frmYouveBeen->setText(language.youveBeenCaption);
        frmTheCaller->setText(language.theCallerCaption);
        for (auto [box, choices] : {std::pair{cmbYouvebeen, &language.youveBeenChoices},
                 std::pair{cmbThecaller, &language.theCallerChoices}}) {
            box->clear();
            box->addItems(*choices);
            // After refilling, no answer is chosen until the client's defaults pick one.
            box->setCurrentIndex(-1);
        }
    } catch (...) {
        ReportError(*this, std::current_exception());
    }
}

void frmArdena::SetTypeBox(int type, int state)
{
    QCheckBox *box = chkMsgType[type];
    // The box is tristate only while it is greyed. Once it is ticked or unticked, a click just
    // toggles between those two states.
    box->setTristate(state == 2);
    box->setCheckState(checkState(state));
}

void frmArdena::lstMessages_Click(int type)
{
    // This flag is set while chkMsgType_Click ticks each row, so the box is not recomputed from a
    // half-ticked list.
    if (MsgTypeChanged)
        return;
    std::vector<bool> ticks;
    QListWidget *list = lstMessages[type];
    for (int i = 0; i < list->count(); ++i)
        ticks.push_back(list->item(i)->checkState() == Qt::Checked);
    SetTypeBox(type, TypeBoxState(ticks));
}

// A click ticks or unticks the whole list. A greyed box ticks on a click,
// so the operator reaches "all" from "some" at once.
void frmArdena::chkMsgType_Click(int type)
{
    // Index 3 is the Print box, which has no recipient list.
    if (type == 3)
        return;
    QCheckBox *box = chkMsgType[type];
    // This reads the state after Qt's own click has cycled it. A greyed tristate box has moved on
    // to Checked, which counts as 1, and SetTypeBox then turns tristate off.
    const int state = box->checkState() == Qt::Unchecked ? 0 : 1;
    SetTypeBox(type, state);
    QListWidget *list = lstMessages[type];
    const int current = list->currentRow();
    MsgTypeChanged = true;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state == 1 ? Qt::Checked : Qt::Unchecked);
    MsgTypeChanged = false;
    list->setCurrentRow(current);
    // The tab of the clicked type is brought forward.
    sstMsgType->setCurrentIndex(type);
}

void frmArdena::cmdButtonShift_Click()
{
    // A ">" caption means layer 1 (buttons 0 to 5) is showing. The click shows buttons 6 to 11 and
    // hides the others, and the reverse applies on "<".
    const bool toSecond = cmdButtonShift->text() == QStringLiteral(">");
    for (int i = 0; i < 12; ++i)
        cmdExtbutton[i]->setVisible(toSecond == (i >= 6));
    cmdButtonShift->setText(toSecond ? QStringLiteral("<") : QStringLiteral(">"));
    fraButtons->setTitle(
        toSecond ? QStringLiteral("Buttons - Layer 2") : QStringLiteral("Buttons - Layer 1"));
}

void frmArdena::txtInfos_DblClick()
{
    if (cmbCompname->currentIndex() < 0)
        return;
    // When the dialog has closed, the client is reloaded so that the changed information appears.
    openDialog(QStringLiteral("frmChangeImpInfo"), [this] { cmbCompname_Click(); });
}

void frmArdena::txtUserInitials_Change()
{
    // A fourth character is cut off, so "ABCD" becomes "ABC". The setText triggers this handler
    // again, but at three characters it stops.
    if (txtUserInitials->text().size() >= 4) {
        txtUserInitials->setText(txtUserInitials->text().left(3));
        txtUserInitials->setCursorPosition(3);
    }
}

CallInputs frmArdena::CurrentCallInputs() const
{
    CallInputs in;
    const int client = cmbCompname->currentIndex();
    if (client >= 0 && client < int(clientMSN.size()))
        in.clientMSN = clientMSN[client];
    in.callerCompany = txtCallcomp->text();
    in.callerPerson = txtCallperson->text();
    in.callerCity = txtCallcity->text();
    in.callerPhoneNr = txtCallphonenr->text();
    // Typing into the box leaves the list: the typed text is the answer.
    const auto answer = [](const QComboBox *box, int &index, QString &text) {
        text = box->currentText();
        index = box->currentIndex();
        // For example, if "Called" is chosen and then edited to "Called twice", the index becomes
        // -1 and the typed text is sent as the answer.
        if (index >= 0 && box->itemText(index) != text)
            index = -1;
    };
    answer(cmbYouvebeen, in.youveBeenIndex, in.youveBeenText);
    answer(cmbThecaller, in.theCallerIndex, in.theCallerText);
    in.emailOrTel = txtEmailortel->text();
    in.moreInfos = txtMoreinfos->toPlainText();
    in.userInitials = txtUserInitials->text();
    in.userName = currentUserName;
    return in;
}

int frmArdena::CurrentLangID() const
{
    const int index = lstLanguages->currentRow();
    // The result is -1 when no row is chosen or the row has no ID.
    return index >= 0 && index < int(languageIDs.size()) ? languageIDs[index] : -1;
}

void frmArdena::cmdPreview_Click()
{
    if (cmbCompname->currentIndex() < 0) {
        MessageBox::show(this, QStringLiteral("Ardena II"), QStringLiteral("No client selected!"));
        return;
    }
    chkOnTop->setChecked(false);
    chkOnTop_Click();
    // This is checked before Load, so that only a newly made preview is centred and one the
    // operator has moved keeps its place.
    const bool loaded = frmPreview::Loaded() != nullptr;
    frmPreview *preview = frmPreview::Load();
    try {
        // If building the messages fails, the error is reported but the preview window is still
        // shown.
        preview->ShowPreview(BuildPreviewMessages(dbConnection, CurrentCallInputs(), CurrentLangID()));
    } catch (...) {
        ReportError(*this, std::current_exception());
    }
    if (!loaded)
        preview->CentreOn(this);
    preview->show();
    preview->raise();
}
