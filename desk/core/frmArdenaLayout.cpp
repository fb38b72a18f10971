// frmArdena's layout: the frames and controls of the call and of the ringing window, the status bar and the timers.
#include "desk/core/frmArdena.h"

#include "common/gui/MenuShortcutsWin.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/TabLeavesBox.h"
#include "common/gui/WindowTransparency.h"
#include "desk/core/CallDuration.h"
#include "desk/core/CallLifeCycle.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/BandedPaintStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QValidator>

namespace {

// A plain-text box has no length limit of its own: cut what goes past it, as typing would stop there.
void capPlainText(QPlainTextEdit *box, int maxChars)
{
    // The handler also runs on its own setPlainText, which emits textChanged again; that second
    // pass finds the text within the cap and returns. Example: with a cap of 500, a paste that
    // leaves 520 characters with the caret at 510 keeps the first 500 and puts the caret at 500.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxChars] {
        const QString text = box->toPlainText();
        if (text.size() <= maxChars)
            return;
        QTextCursor cursor = box->textCursor();
        // The caret is clamped to the new end because positions past maxChars no longer exist once
        // the text is cut.
        const int position = std::min<int>(cursor.position(), maxChars);
        box->setPlainText(text.left(maxChars));
        // The cursor is fetched again after the replacement instead of reusing the one read before
        // it, since the document it pointed into was rewritten.
        cursor = box->textCursor();
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
}

// Client area heights of the full and of the ringing window (the ringing
// window is 1620 twips lower, as its outer height of 6300 against 7920).
constexpr int fullClientHeight = 7695;
// 7695 - 1620 gives 6075, the client height the ringing layout is fitted to.
constexpr int ringingClientHeight = fullClientHeight - (7920 - 6300);
// Both layouts share this width; only the height passed to fitToScreen differs.
constexpr int clientWidth = 14535;

const QColor callerBlue(0, 0, 0xC0);
const QColor greetingRed(0xFF, 0, 0);

// Sets parent, object name and geometry in one call and hands back the same pointer with its own
// type, so callers can keep the typed widget. A null name leaves the widget unnamed, as the
// captions made by label are.
template <class W> W *place(W *widget, const char *name, QWidget *parent, QRect twips)
{
    widget->setParent(parent);
    if (name)
        widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twips);
    return widget;
}

// The band painting is applied before the box is placed into its parent.
QGroupBox *frame(QWidget *parent, const char *name, const QString &caption, QRect twips)
{
    auto *box = new QGroupBox(caption);
    PaintInBands(box);
    return place(box, name, parent, twips);
}

QLabel *label(QWidget *parent, const QString &text, QRect twips)
{
    // Captions are not kept anywhere; callers that need one later keep the returned pointer.
    return place(new QLabel(text), nullptr, parent, twips);
}

// Bold is off unless asked for.
QFont arial(double points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Only the Text and Base roles change; the other colours stay those of the widget's palette.
void paintBlueOnWhite(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, callerBlue);
    palette.setColor(QPalette::Base, Qt::white);
    widget->setPalette(palette);
}

// Typing into an answer box stops at its column width; an entry chosen from
// the list may be longer and stays whole (setText is not validated), and can
// still be shortened.
class TypedLengthCap : public QValidator {
public:
    // The validator is parented to the combo box, so it is deleted with it. The allowance starts
    // at the plain cap until an entry is chosen.
    TypedLengthCap(QComboBox *box, int maxChars)
        : QValidator(box), m_maxChars(maxChars), m_allowed(maxChars)
    {
        // Each index change sets the allowance to the longer of the cap and the chosen entry.
        // Example: cap 50 and a chosen entry of 72 characters give 72, so that entry can be edited
        // but not lengthened past 72; index -1 falls back to 50.
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int index) {
            m_allowed = std::max<int>(m_maxChars, index < 0 ? 0 : box->itemText(index).size());
        });
    }
    // Only Acceptable or Invalid come back, never Intermediate, so a keystroke that goes past the
    // allowance is refused outright.
    State validate(QString &input, int &) const override { return input.size() <= m_allowed ? Acceptable : Invalid; }

private:
    const int m_maxChars;
    int m_allowed;
};

} // namespace

frmArdena::frmArdena(QWidget *parent, Layout kind)
    : QMainWindow(parent)
    , m_fullLayout(kind == Layout::Full)
{
    setObjectName(QStringLiteral("frmArdena"));
    setWindowTitle(QStringLiteral("Ardena II - Message Center"));
    // The flags list no maximize button hint.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    // The frames stand on a page that scrolls on a screen smaller than the window.
    QWidget *client = m_client = AddScrollingPage(this);
    client->setObjectName(QStringLiteral("client"));

    // Controls with text load the font database and the menu bar the icons;
    // a window that is never shown needs neither.
    const bool controls = kind != Layout::Hidden;
    if (controls) {
        buildFrames(client);
        // Return presses the button that has the focus, as Space does ("send message" after a note).
        for (QPushButton *button : client->findChildren<QPushButton *>())
            button->setAutoDefault(true);
        MenuShortcutsWin(this); // Ctrl+U unlocks from a box as well, without emptying it
        // The page's own scroll bars as well as those of the frames' controls.
        for (QScrollBar *bar : findChildren<QScrollBar *>())
            PaintInBands(bar);
        // The menus are built after the frames, so that the Message menu finds cmdPreview and
        // cmdSend when the full layout has them and skips them when it does not.
        buildMenus();
    }
    // Only the full layout gets the status bar; otherwise stbPanels stays empty, which
    // tmrDurationShow_Timer checks before writing to panel 3.
    if (m_fullLayout)
        buildStatusBar();
    // Timers are made for every layout, including one without controls.
    buildTimers();
    // The call life cycle exists before the client display and the buttons are wired.
    m_calls = std::make_unique<CallLifeCycle>(*this, *this);
    if (controls) {
        wireClientDisplay();
        wireButtons();
    }
    // Fitted to 7695 twips for the full layout, 6075 for the ringing one.
    fitToScreen(m_fullLayout ? fullClientHeight : ringingClientHeight);
}

frmArdena::~frmArdena() = default;

void frmArdena::fitToScreen(int clientHeightTwips)
{
    // The constants stay in twips and go through Px here.
    FixSizeWithinScreen(this, m_client, Px(clientWidth), Px(clientHeightTwips));
}

void frmArdena::buildFrames(QWidget *client)
{
    QGroupBox *company = frame(client, "fraCompname", QStringLiteral("Name of company"), TwipsRect(120, 120, 14295, 975));
    // Read-only: the code writes it, as SelectClientByMSN does with its "not found" text.
    txtCompname = place(new QLineEdit, "txtCompname", company, TwipsRect(120, 240, 14055, 615));
    txtCompname->setReadOnly(true);
    txtCompname->setAlignment(Qt::AlignCenter);
    txtCompname->setFont(arial(24));

    QGroupBox *greeting = frame(client, "fraGrmsg", QStringLiteral("Greetingmessage"), TwipsRect(120, 1200, 8775, 2775));
    txtGrmsg = place(new QTextEdit, "txtGrmsg", greeting, TwipsRect(120, 240, 8535, 2415));
    txtGrmsg->setReadOnly(true);
    txtGrmsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Form_Load shrinks this font to 10 points until a client is loaded.
    txtGrmsg->setFont(arial(24, true));
    // setTextColor colours text inserted with the current character format, while the palette's
    // Text role covers text that carries no colour of its own; both are set red.
    txtGrmsg->setTextColor(greetingRed);
    QPalette red = txtGrmsg->palette();
    red.setColor(QPalette::Text, greetingRed);
    txtGrmsg->setPalette(red);

    QGroupBox *info = frame(client, "fraInfos", QStringLiteral("Information about the client"), TwipsRect(9000, 1200, 5415, 2775));
    label(info, QStringLiteral("Client"), TwipsRect(120, 300, 600, 255));
    cmbCompname = place(new QComboBox, "cmbCompname", info, TwipsRect(720, 240, 4575, 315));
    // activated fires only on a user's choice, not on setCurrentIndex, so code that changes the
    // index (SelectClientByMSN, the Languages menu) calls cmbCompname_Click itself.
    connect(cmbCompname, &QComboBox::activated, this, [this](int) { cmbCompname_Click(); });
    txtInfos = place(new QTextEdit, "txtInfos", info, TwipsRect(120, 630, 5175, 2025));
    txtInfos->setReadOnly(true);

    buildCallerFrame(client);

    chkOnTop = place(new QCheckBox(QStringLiteral("on &Top")), "chkOnTop", client, TwipsRect(13440, 75, 975, 225));
    // Starts ticked; ApplyOnTop reads this box. clicked fires only on a user click, so ShowDialog
    // and mnuOnTop_Click call chkOnTop_Click after setChecked.
    chkOnTop->setChecked(true);
    connect(chkOnTop, &QCheckBox::clicked, this, [this] { chkOnTop_Click(); });

    // The ringing window shows only the frames above; it ends rather than
    // grows into the call window, so it never builds the rest.
    if (!m_fullLayout)
        return;

    fraButtons = frame(client, "fraButtons", QStringLiteral("Buttons - Layer 1"), TwipsRect(7560, 4080, 6855, 1215));
    // Twelve buttons in two rows of six: column is i % 6 and row i / 6. Example: i = 7 gives
    // column 1, row 1, so x = 120 + 1020 = 1140 and y = 240 + 450 = 690.
    for (int i = 0; i < 12; ++i) {
        const int column = i % 6;
        const int row = i / 6;
        auto *button = place(new QPushButton(QStringLiteral("Button %1").arg(i + 1)), "cmdExtbutton", fraButtons,
                             TwipsRect(120 + column * 1020, 240 + row * 450, 960, 420));
        // All twelve share one object name; the index property tells them apart.
        button->setProperty("index", i);
        button->setEnabled(false);
        // Only the first row is visible and every button starts disabled.
        button->setVisible(i < 6);
        cmdExtbutton.push_back(button);
    }
    cmdButtonShift = place(new QPushButton(QStringLiteral(">")), "cmdButtonShift", fraButtons, TwipsRect(6300, 240, 420, 420));

    buildMessageFrame(client);
    buildSendFrame(client);
}

void frmArdena::buildCallerFrame(QWidget *client)
{
    // Built for both layouts, so the ringing window shows the caller as well.
    QGroupBox *caller = frame(client, "fraCaller", QStringLiteral("Information about the caller"), TwipsRect(120, 4080, 7335, 1215));
    label(caller, QStringLiteral("Company"), TwipsRect(120, 300, 840, 255));
    label(caller, QStringLiteral("Person"), TwipsRect(120, 720, 840, 255));
    label(caller, QStringLiteral("City"), TwipsRect(3720, 300, 900, 255));
    label(caller, QStringLiteral("Telephone"), TwipsRect(3720, 720, 900, 255));
    txtCallcomp = place(new QLineEdit, "txtCallcomp", caller, TwipsRect(960, 240, 2640, 345));
    txtCallperson = place(new QLineEdit, "txtCallperson", caller, TwipsRect(960, 660, 2640, 345));
    txtCallcity = place(new QLineEdit, "txtCallcity", caller, TwipsRect(4680, 240, 2520, 345));
    txtCallphonenr = place(new QLineEdit, "txtCallphonenr", caller, TwipsRect(4680, 660, 2520, 345));
    // Capped at the width of the msg_content columns they are stored in.
    txtCallcomp->setMaxLength(50);
    txtCallperson->setMaxLength(50);
    txtCallcity->setMaxLength(50);
    txtCallphonenr->setMaxLength(30);
    // The number is shown, not typed: ShowCaller writes it here and into txtEmailortel.
    txtCallphonenr->setEnabled(false);
    txtCallphonenr->setReadOnly(true);
    for (QWidget *box : {static_cast<QWidget *>(txtCallcomp), static_cast<QWidget *>(txtCallperson),
                         static_cast<QWidget *>(txtCallcity), static_cast<QWidget *>(txtCallphonenr)})
        paintBlueOnWhite(box);
}

void frmArdena::buildMessageFrame(QWidget *client)
{
    fraMessage = frame(client, "fraMessage", QStringLiteral("Message"), TwipsRect(120, 5400, 8655, 2175));
    label(fraMessage, QStringLiteral("Lang."), TwipsRect(120, 270, 735, 255));
    lstLanguages = place(new QListWidget, "lstLanguages", fraMessage, TwipsRect(120, 540, 735, 1515));
    // itemClicked comes only from the mouse, so FillLanguageList selects row 0 and calls
    // lstLanguages_Click itself.
    connect(lstLanguages, &QListWidget::itemClicked, this, [this] { lstLanguages_Click(); });
    // Editable before the boxes after them are made: the text part joins the focus chain where the list
    // stands, so Shift+Tab goes back through the boxes as Tab goes forward.
    const auto answerList = [this](const char *name, QRect twips) {
        auto *box = place(new QComboBox, name, fraMessage, twips);
        box->setEditable(true);
        // The validator is parented to its box, and each box gets its own allowance.
        box->setValidator(new TypedLengthCap(box, 50));
        return box;
    };
    frmYouveBeen = label(fraMessage, QStringLiteral("(You've been...)"), TwipsRect(960, 240, 3600, 255));
    cmbYouvebeen = answerList("cmbYouvebeen", TwipsRect(960, 480, 3600, 315));
    frmTheCaller = label(fraMessage, QStringLiteral("(The caller...)"), TwipsRect(960, 840, 3600, 255));
    cmbThecaller = answerList("cmbThecaller", TwipsRect(960, 1080, 3600, 315));
    label(fraMessage, QStringLiteral("E-Mail/Tel."), TwipsRect(960, 1530, 1000, 255));
    txtEmailortel = place(new QLineEdit, "txtEmailortel", fraMessage, TwipsRect(1980, 1470, 2580, 345));
    label(fraMessage, QStringLiteral("More information"), TwipsRect(4680, 240, 3855, 255));
    txtMoreinfos = place(new QPlainTextEdit, "txtMoreinfos", fraMessage, TwipsRect(4680, 480, 3855, 1575));
    // Same 30 characters as txtCallphonenr, so the number ShowCaller copies in fits whole.
    txtEmailortel->setMaxLength(30);
    capPlainText(txtMoreinfos, 500);
    TabLeavesBox(txtMoreinfos);
    for (QWidget *box : {static_cast<QWidget *>(lstLanguages), static_cast<QWidget *>(cmbYouvebeen),
                         static_cast<QWidget *>(cmbThecaller), static_cast<QWidget *>(txtEmailortel),
                         static_cast<QWidget *>(txtMoreinfos)})
        paintBlueOnWhite(box);
}

void frmArdena::buildSendFrame(QWidget *client)
{
    fraSend = frame(client, "fraSend", QStringLiteral("Recipients"), TwipsRect(8880, 5400, 5535, 2175));
    sstMsgType = place(new QTabWidget, "sstMsgType", fraSend, TwipsRect(120, 240, 3615, 1815));
    const QString tabs[] = {QStringLiteral("E-Mail"), QStringLiteral("SMS"), QStringLiteral("Fax")};
    for (int i = 0; i < 3; ++i) {
        // Three tab lists share the object name lstMessages; the index property 0 to 2 matches the
        // tab order.
        auto *list = new QListWidget;
        list->setObjectName(QStringLiteral("lstMessages"));
        list->setProperty("index", i);
        sstMsgType->addTab(list, tabs[i]);
        lstMessages.push_back(list);
    }
    const QString types[] = {QStringLiteral("E-Mail"), QStringLiteral("SMS"), QStringLiteral("Fax"), QStringLiteral("Print")};
    // Four boxes, 225 twips apart, so Print at index 3 sits at 915. Only Print starts enabled;
    // DisablePrintWithoutPrinter unticks and disables index 3 when the printer list comes back
    // empty.
    for (int i = 0; i < 4; ++i) {
        auto *box = place(new QCheckBox(types[i]), "chkMsgType", fraSend, TwipsRect(3840, 240 + i * 225, 1575, 240));
        box->setProperty("index", i);
        box->setEnabled(i == 3);
        chkMsgType.push_back(box);
    }
    label(fraSend, QStringLiteral("Initials"), TwipsRect(3840, 1200, 660, 255));
    txtUserInitials = place(new QLineEdit, "txtUserInitials", fraSend, TwipsRect(4500, 1170, 915, 300));
    // Three characters; SetUserInitialsBox fills it.
    txtUserInitials->setMaxLength(3);
    txtUserInitials->setAlignment(Qt::AlignCenter);
    cmdPreview = place(new QPushButton(QStringLiteral("&Preview")), "cmdPreview", fraSend, TwipsRect(3840, 1500, 1575, 300));
    // mnuSendMessage clicks this button, so the menu and the button run the same handler.
    cmdSend = place(new QPushButton(QStringLiteral("&send message")), "cmdSend", fraSend, TwipsRect(3840, 1815, 1575, 330));
    cmdSend->setFont(arial(9.75, true));
}

void frmArdena::buildStatusBar()
{
    stbInfos = new QStatusBar(this);
    stbInfos->setObjectName(QStringLiteral("stbInfos"));
    stbInfos->setSizeGripEnabled(false);
    setStatusBar(stbInfos);
    // Panel 0 shows the user, 1 the date, 2 the time and 3 the call duration, widths in the ratio
    // 3:1:1:1; tmrDurationShow_Timer writes panel 3.
    const QString texts[] = {QStringLiteral("Logged in as: [USER]"), QString(), QString(), FormatCallDuration(0)};
    const int stretch[] = {3, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(texts[i]);
        panel->setObjectName(QStringLiteral("stbPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        stbInfos->addPermanentWidget(panel, stretch[i]);
        stbPanels.push_back(panel);
    }
    // The date and time panels follow the clock.
    auto *clockPanels = new ClockTimer(this);
    connect(clockPanels, &ClockTimer::timeout, this, &frmArdena::showDateAndTime);
    clockPanels->start(1000);
    // Filled at once, so the panels are not empty during the first second.
    showDateAndTime();
}

void frmArdena::showDateAndTime()
{
    const QDateTime now = Clock::current().now();
    // Runs only from buildStatusBar and its timer, so panels 1 and 2 exist.
    stbPanels[1]->setText(QLocale::system().toString(now.date(), QLocale::ShortFormat));
    stbPanels[2]->setText(QLocale::system().toString(now.time(), QLocale::ShortFormat));
}

void frmArdena::buildTimers()
{
    tmrCheckTemp = new ClockTimer(this);
    tmrCheckTemp->setObjectName(QStringLiteral("tmrCheckTemp"));
    // Polled every 500 ms; tmrCheckTemp_Timer stops it during each poll and restarts it only while
    // tmrTimeOut runs and the call has not ended.
    tmrCheckTemp->setInterval(500);
    connect(tmrCheckTemp, &ClockTimer::timeout, this, &frmArdena::tmrCheckTemp_Timer);
    tmrTimeOut = new ClockTimer(this);
    tmrTimeOut->setObjectName(QStringLiteral("tmrTimeOut"));
    // After 30000 ms m_calls->TimeOut() runs; StopRingingTimers stops it together with the poll.
    tmrTimeOut->setInterval(30000);
    connect(tmrTimeOut, &ClockTimer::timeout, this, &frmArdena::tmrTimeOut_Timer);
    tmrDurationShow = new ClockTimer(this);
    tmrDurationShow->setObjectName(QStringLiteral("tmrDurationShow"));
    tmrDurationShow->setInterval(1000);
    connect(tmrDurationShow, &ClockTimer::timeout, this, &frmArdena::tmrDurationShow_Timer);
}

void frmArdena::MakeRingingWindow(bool translucent)
{
    // The menus are used without a null check, so this needs a window built with controls.
    for (QMenu *m : {mnuExtras, mnuMessage, mnuFile, mnuConfiguration})
        m->menuAction()->setEnabled(false);
    if (translucent)
        SetWindowTransparency(this, 230);
    tmrCheckTemp->start();
    // Both start together: the poll restarts itself only while tmrTimeOut is active.
    tmrTimeOut->start();
    cmbCompname->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(fraButtons), static_cast<QWidget *>(fraMessage),
                       static_cast<QWidget *>(fraSend), static_cast<QWidget *>(stbInfos)})
        if (w)
            w->hide();
    // Shrinks the window to the 6075-twip ringing height.
    fitToScreen(ringingClientHeight);
}
