// frmMsnConfig: layout of the MSN configuration window and the wiring of its controls.
#include "desk/config/frmMsnConfig.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/TabLeavesBox.h"
#include "common/gui/WindowPlacement.h"
#include "desk/config/frmMsnConfigWidgets.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/Twips.h"
#include "desk/core/frmArdena.h"
#include "platform/gui/CloseBoxOnly.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

// Registers the window's object name with a factory that builds it on the given owner; the owner
// becomes the call window when it is a frmArdena.
static const RegisteredDialog registered(QStringLiteral("frmMsnConfig"),
    [](QWidget *owner) { return new frmMsnConfig(owner); });

namespace {

// Sets the object name and returns the same pointer, so each widget can be created, named and
// stored in one expression.
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// Members of a control array share their name and carry their index.
template <typename W> W *named(W *widget, const char *name, int index = -1)
{
    // The default index of -1 marks a widget that is not part of a control array, so no "index"
    // property is set for it.
    if (index >= 0)
        widget->setProperty("index", index);
    return named(widget, QString::fromLatin1(name));
}

// Wraps a layout in a named, captioned group box; the box takes the layout over as its own.
QGroupBox *frame(const char *name, const QString &caption, QLayout *layout)
{
    auto *box = named(new QGroupBox(caption), name);
    box->setLayout(layout);
    return box;
}

// Multi-line boxes let Tab move focus out of the box instead of inserting a tab character, and
// their height is fixed in twips.
QPlainTextEdit *textBox(const char *name, int heightTwips)
{
    auto *box = named(new QPlainTextEdit, name);
    TabLeavesBox(box);
    box->setFixedHeight(Px(heightTwips));
    return box;
}

// Widths of the columns that store the boxes' texts.
constexpr int CompanyNameWidth = 255;
constexpr int InfoWidth = 2000;
// 65535 - 4 = 65531 characters.
constexpr int GreetingWidth = 65535 - 4; // a text column, less the size prefix
constexpr int RecipientWidth = 500;
constexpr int ButtonCaptionWidth = 50;
constexpr int ButtonTextWidth = 500;

} // namespace

// qobject_cast yields nullptr when the owner is null or is not a frmArdena, so m_callWindow may be
// null.
frmMsnConfig::frmMsnConfig(QWidget *owner)
    : QDialog(owner)
    , m_callWindow(qobject_cast<frmArdena *>(owner))
{
    setObjectName(QStringLiteral("frmMsnConfig"));
    setWindowTitle(QStringLiteral("Ardena II - MSN Configuration"));
    AskForCloseBoxOnly(*this);

    // The columns stand on a page that scrolls where the screen is smaller
    // than the window (a desktop above 96 DPI); at 96 DPI it shows whole.
    QWidget *page = AddScrollingPage(this);
    auto *columns = new QHBoxLayout(page);
    UseWindowMargins(this, page);
    // Design widths of the four columns in twips, indexed like the columns created below.
    const int widths[] = {2400, 4200, 3600, 5400};
    // Creates four empty columns first; the build functions then fill them by position, so their
    // order has to match the widths array.
    for (int c = 0; c < 4; ++c) {
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        columns->addWidget(column);
    }
    // The columns are the only items in this layout, so item c is column c.
    buildColumnMsns(columns->itemAt(0)->widget());
    buildColumnTexts(columns->itemAt(1)->widget());
    buildColumnDefaults(columns->itemAt(2)->widget());
    buildColumnButtons(columns->itemAt(3)->widget());
    // A column is as wide as its design, or wider where this desktop's font
    // needs it to show every caption whole.
    for (int c = 0; c < 4; ++c) {
        QWidget *column = columns->itemAt(c)->widget();
        // For example, column 0 gets Px(2400) unless its minimum size hint is wider, in which case
        // the hint wins.
        column->setFixedWidth(std::max(Px(widths[c]), column->minimumSizeHint().width()));
    }
    // Runs after the column widths are fixed, so the 16200 x 7095 twips window and the page's
    // scrolling are based on the final widths.
    FixSizeWithinScreen(this, page, Px(16200), Px(7095));
    ReturnPressesButton(this);
    CentreOnOwner(this);

    connectEditors();
    // Loading happens only after connectEditors, so the signal handlers are already attached when
    // Form_Load fills the widgets.
    guarded([this] { Form_Load(); });
}

void frmMsnConfig::buildColumnMsns(QWidget *column)
{
    auto *layout = column->layout();
    lstConfigmsn = named(new QListWidget, "lstConfigmsn");
    // Long MSN texts do not add a horizontal scroll bar; the list stays at its column's width.
    lstConfigmsn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *listLayout = new QVBoxLayout;
    listLayout->addWidget(lstConfigmsn);
    fraMsnList = frame("fraMsnList", QStringLiteral("MSN list"), listLayout);
    layout->addWidget(fraMsnList);

    lblSelectedMSN = named(new QLabel, "lblSelectedMSN");
    // Plain text, so an MSN is shown literally and never interpreted as rich text.
    lblSelectedMSN->setTextFormat(Qt::PlainText);
    lblSelectedMSN->setFrameShape(QFrame::Box);
    auto *selectedLayout = new QVBoxLayout;
    selectedLayout->addWidget(lblSelectedMSN);
    fraSelectedMSN = frame("fraSelectedMSN", QStringLiteral("selected MSN"), selectedLayout);
    layout->addWidget(fraSelectedMSN);
}

void frmMsnConfig::buildColumnTexts(QWidget *column)
{
    auto *layout = column->layout();
    txtConfigcompanyname = named(new QLineEdit, "txtConfigcompanyname");
    txtConfigcompanyname->setMaxLength(CompanyNameWidth);
    auto *companyLayout = new QVBoxLayout;
    companyLayout->addWidget(txtConfigcompanyname);
    fraCompany = frame("fraCompany", QStringLiteral("Name of company"), companyLayout);
    layout->addWidget(fraCompany);

    txtConfiggreetingmsg = textBox("txtConfiggreetingmsg", 1200);
    MsnConfigCapPlainText(txtConfiggreetingmsg, GreetingWidth);
    chkGreetingmessageSize = named(new QCheckBox(QStringLiteral("Size")), "chkGreetingmessageSize");
    sldGreetingmessageSize = named(new QSlider(Qt::Horizontal), "sldGreetingmessageSize");
    // The slider spans 3 to 48 and starts at its minimum; the size label shows the placeholder
    // "00" and starts disabled.
    sldGreetingmessageSize->setRange(3, 48);
    sldGreetingmessageSize->setTickInterval(5);
    sldGreetingmessageSize->setTickPosition(QSlider::TicksBelow);
    sldGreetingmessageSize->setValue(3);
    lblGreetingmessageSize = named(new QLabel(QStringLiteral("00")), "lblGreetingmessageSize");
    lblGreetingmessageSize->setEnabled(false);
    lblGreetingmessageSize->setFrameShape(QFrame::Box);
    lblGreetingmessageSize->setAlignment(Qt::AlignCenter);
    lblGreetingmessageSize->setFixedSize(Px(450), Px(315));
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(chkGreetingmessageSize);
    sizeRow->addWidget(sldGreetingmessageSize, 1);
    sizeRow->addWidget(lblGreetingmessageSize);
    auto *greetingLayout = new QVBoxLayout;
    greetingLayout->addWidget(txtConfiggreetingmsg);
    greetingLayout->addLayout(sizeRow);
    fraGreetingmessage = frame("fraGreetingmessage", QStringLiteral("Greetingmessage"), greetingLayout);
    layout->addWidget(fraGreetingmessage);

    sstMsgType = named(new QTabWidget, "sstMsgType");
    const QString tabs[] = {QStringLiteral("E-Mail"), QStringLiteral("SMS"), QStringLiteral("Fax")};
    // buildRecipientTab is called with t = 0, 1, 2 in order, and it appends to the per-type
    // vectors, so tab t's widgets end up at index t of each vector.
    for (int t = 0; t < MsnRecipientTypes; ++t)
        sstMsgType->addTab(buildRecipientTab(t), tabs[t]);
    auto *messagesLayout = new QVBoxLayout;
    messagesLayout->addWidget(sstMsgType);
    fraMessages = frame("fraMessages", QStringLiteral("Recipients"), messagesLayout);
    layout->addWidget(fraMessages);

    chkConfigprintersend =
        named(new QCheckBox(QStringLiteral("Print messages by default")), "chkConfigprintersend");
    auto *printerLayout = new QVBoxLayout;
    printerLayout->addWidget(chkConfigprintersend);
    fraPrinter = frame("fraPrinter", QStringLiteral("Printer"), printerLayout);
    layout->addWidget(fraPrinter);
}

QWidget *frmMsnConfig::buildRecipientTab(int t)
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    // push_back assumes ascending t. Indexing lstMessages[t] just after it is only valid because
    // of that order.
    lstMessages.push_back(named(new QListWidget, "lstMessages", t));
    lstMessages[t]->setFixedSize(Px(1700), Px(1500));
    lblName.push_back(named(new QLabel(QStringLiteral("name")), "lblName", t));
    txtName.push_back(named(new QLineEdit, "txtName", t));
    lblAddress.push_back(named(new QLabel(QStringLiteral("address")), "lblAddress", t));
    txtAddress.push_back(named(new QLineEdit, "txtAddress", t));
    cmdAdd.push_back(named(new QPushButton(QStringLiteral("add")), "cmdAdd", t));
    cmdDelete.push_back(named(new QPushButton(QStringLiteral("delete")), "cmdDelete", t));
    txtName[t]->setMaxLength(RecipientWidth);
    txtAddress[t]->setMaxLength(RecipientWidth);
    // The list spans grid rows 0 to 4 in column 0; the name and address boxes and the button row
    // stack down column 1.
    grid->addWidget(lstMessages[t], 0, 0, 5, 1);
    grid->addWidget(lblName[t], 0, 1);
    grid->addWidget(txtName[t], 1, 1);
    grid->addWidget(lblAddress[t], 2, 1);
    grid->addWidget(txtAddress[t], 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAdd[t]);
    buttons->addWidget(cmdDelete[t]);
    grid->addLayout(buttons, 4, 1);
    return tab;
}

void frmMsnConfig::buildColumnDefaults(QWidget *column)
{
    auto *layout = column->layout();
    // Wraps a single widget in its own vertical layout, ready to be handed to frame().
    const auto single = [](QWidget *content) {
        auto *l = new QVBoxLayout;
        l->addWidget(content);
        return l;
    };
    cmbCustomer = named(new QComboBox, "cmbCustomer");
    // The assignment inside the call stores the group box in its member while adding it to the
    // column.
    layout->addWidget(fraCustomer = frame("fraCustomer", QStringLiteral("Customer"), single(cmbCustomer)));
    cmbLanguages = named(new QComboBox, "cmbLanguages");
    layout->addWidget(fraLanguage = frame("fraLanguage", QStringLiteral("Default Language"), single(cmbLanguages)));

    cmbConfigyouvebeen = named(new QComboBox, "cmbConfigyouvebeen");
    // Starts disabled; the "Set default" check box toggles it through the connection in
    // connectEditors.
    cmbConfigyouvebeen->setEnabled(false);
    chkConfigSetYouvebeen =
        named(new QCheckBox(QStringLiteral("Set default \"You've been\"-message")), "chkConfigSetYouvebeen");
    auto *youveBeen = single(cmbConfigyouvebeen);
    youveBeen->addWidget(chkConfigSetYouvebeen);
    layout->addWidget(fraYouveBeen = frame("fraYouveBeen", QStringLiteral("(You've been...)"), youveBeen));

    cmbConfigthecaller = named(new QComboBox, "cmbConfigthecaller");
    cmbConfigthecaller->setEnabled(false);
    chkConfigSetThecaller =
        named(new QCheckBox(QStringLiteral("Set default \"The caller\"-message")), "chkConfigSetThecaller");
    auto *theCaller = single(cmbConfigthecaller);
    theCaller->addWidget(chkConfigSetThecaller);
    layout->addWidget(fraTheCaller = frame("fraTheCaller", QStringLiteral("(The caller...)"), theCaller));

    txtConfigmoreinfos = textBox("txtConfigmoreinfos", 1200);
    MsnConfigCapPlainText(txtConfigmoreinfos, InfoWidth);
    layout->addWidget(
        fraMoreInfos = frame("fraMoreInfos", QStringLiteral("More information"), single(txtConfigmoreinfos)));

    cmdConfigNew = named(new QPushButton(QStringLiteral("Create new MSN")), "cmdConfigNew");
    cmdConfigDelete = named(new QPushButton(QStringLiteral("Delete this MSN")), "cmdConfigDelete");
    // Both save buttons share one name and differ only by index: 0 saves this MSN, 1 saves all
    // MSNs of the customer.
    cmdConfigSave.push_back(named(new QPushButton(QStringLiteral("Save configuration")), "cmdConfigSave", 0));
    cmdConfigSave.push_back(
        named(new QPushButton(QStringLiteral("... for all MSNs by this Customer")), "cmdConfigSave", 1));
    for (QPushButton *button : {cmdConfigNew, cmdConfigDelete, cmdConfigSave[0], cmdConfigSave[1]})
        layout->addWidget(button);
}

void frmMsnConfig::buildColumnButtons(QWidget *column)
{
    auto *layout = column->layout();
    sstButtons = named(new QTabWidget, "sstButtons");
    // Tab captions run from 1 to MsnButtonCount while the widget vectors are indexed from 0.
    for (int b = 0; b < MsnButtonCount; ++b)
        sstButtons->addTab(buildButtonTab(b), QString::number(b + 1));
    auto *buttonsLayout = new QVBoxLayout;
    buttonsLayout->addWidget(sstButtons);
    layout->addWidget(fraButtons = frame("fraButtons", QStringLiteral("Buttons"), buttonsLayout));

    txtConfigImpInfo = textBox("txtConfigImpInfo", 1300);
    // Works on a copy of the box's palette with the text colour changed, then sets it back so only
    // this box shows red text.
    QPalette red = txtConfigImpInfo->palette();
    red.setColor(QPalette::Text, Qt::red);
    txtConfigImpInfo->setPalette(red);
    MsnConfigCapPlainText(txtConfigImpInfo, InfoWidth);
    auto *impLayout = new QVBoxLayout;
    impLayout->addWidget(txtConfigImpInfo);
    layout->addWidget(
        fraImpInfos = frame("fraImpInfos", QStringLiteral("Important information about the client"), impLayout));

    txtConfigInfo = textBox("txtConfigInfo", 1300);
    MsnConfigCapPlainText(txtConfigInfo, InfoWidth);
    auto *infoLayout = new QVBoxLayout;
    infoLayout->addWidget(txtConfigInfo);
    layout->addWidget(fraInfos = frame("fraInfos", QStringLiteral("Information about the client"), infoLayout));
}

QWidget *frmMsnConfig::buildButtonTab(int b)
{
    auto *grid = new QGridLayout;
    // Adds a named, indexed label in column 0 and the given widget in column 1 of row r, and
    // returns the label so it can go into its lbl vector.
    const auto row = [&](int r, const char *labelName, const QString &caption, QWidget *box) {
        auto *label = named(new QLabel(caption), labelName, b);
        grid->addWidget(label, r, 0);
        grid->addWidget(box, r, 1);
        return label;
    };
    txtConfigButtonCaption.push_back(named(new QLineEdit, "txtConfigButtonCaption", b));
    txtConfigButtonCaption[b]->setMaxLength(ButtonCaptionWidth);
    lblConfigButtonCaption.push_back(
        row(0, "lblConfigButtonCaption", QStringLiteral("Caption"), txtConfigButtonCaption[b]));
    cmbConfigButtonAction.push_back(named(new QComboBox, "cmbConfigButtonAction", b));
    cmbConfigButtonAction[b]->addItems({QStringLiteral("No Action"), QStringLiteral("Open / Execute"),
        QStringLiteral("Print"), QStringLiteral("Explore"), QStringLiteral("Call")});
    lblConfigButtonAction.push_back(
        row(1, "lblConfigButtonAction", QStringLiteral("Action"), cmbConfigButtonAction[b]));

    txtConfigButtonLink.push_back(named(new QLineEdit, "txtConfigButtonLink", b));
    cmdLinkSelect.push_back(named(new QPushButton(QStringLiteral("...")), "cmdLinkSelect", b));
    cmdLinkSelect[b]->setFixedWidth(Px(450));
    // The link box and its "..." button share one container widget, so they fill a single grid
    // cell.
    auto *link = new QWidget;
    auto *linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addWidget(txtConfigButtonLink[b], 1);
    linkRow->addWidget(cmdLinkSelect[b]);
    lblConfigButtonLink.push_back(row(2, "lblConfigButtonLink", QStringLiteral("File / Website"), link));

    txtConfigButtonParameters.push_back(named(new QLineEdit, "txtConfigButtonParameters", b));
    lblConfigButtonParameters.push_back(
        row(3, "lblConfigButtonParameters", QStringLiteral("Parameters"), txtConfigButtonParameters[b]));
    txtConfigButtonDirectory.push_back(named(new QLineEdit, "txtConfigButtonDirectory", b));
    lblConfigButtonDirectory.push_back(
        row(4, "lblConfigButtonDirectory", QStringLiteral("Default Directory"), txtConfigButtonDirectory[b]));
    for (QLineEdit *box : {txtConfigButtonLink[b], txtConfigButtonParameters[b], txtConfigButtonDirectory[b]})
        box->setMaxLength(ButtonTextWidth);

    cmdConfigButtonTest.push_back(named(new QPushButton(QStringLiteral("Test")), "cmdConfigButtonTest", b));
    // The Test button sits alone in row 5, aligned to the right of column 1.
    grid->addWidget(cmdConfigButtonTest[b], 5, 1, Qt::AlignRight);

    // frame() names the box without an index, so the index property is set separately.
    fraButtonNr.push_back(frame("fraButtonNr", QStringLiteral("Button %1").arg(b + 1), grid));
    fraButtonNr[b]->setProperty("index", b);
    auto *tab = new QWidget;
    auto *tabLayout = new QVBoxLayout(tab);
    tabLayout->addWidget(fraButtonNr[b]);
    return tab;
}

void frmMsnConfig::connectEditors()
{
    // currentRowChanged also fires with -1 when the list is cleared or emptied; skipping that case
    // means only a real row loads an MSN.
    connect(lstConfigmsn, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            guarded([this] { lstConfigmsn_Click(); });
    });
    // The language change, the MSN selection and the New, Delete and Save commands run through
    // guarded; the size, button and recipient handlers are called directly.
    connect(cmbLanguages, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { cmbLanguages_Click(); }); });
    connect(chkGreetingmessageSize, &QCheckBox::toggled, this, [this] { chkGreetingmessageSize_Click(); });
    connect(sldGreetingmessageSize, &QSlider::valueChanged, this, [this] { sldGreetingmessageSize_Change(); });
    // These check boxes drive the combo boxes' enabled state directly, with no handler in between.
    connect(chkConfigSetYouvebeen, &QCheckBox::toggled, cmbConfigyouvebeen, &QWidget::setEnabled);
    connect(chkConfigSetThecaller, &QCheckBox::toggled, cmbConfigthecaller, &QWidget::setEnabled);

    connect(cmdConfigNew, &QPushButton::clicked, this, [this] { guarded([this] { cmdConfigNew_Click(); }); });
    connect(cmdConfigDelete, &QPushButton::clicked, this, [this] { guarded([this] { cmdConfigDelete_Click(); }); });
    // index is captured by value, so each save button passes its own 0 or 1 to
    // cmdConfigSave_Click.
    for (int index = 0; index < 2; ++index)
        connect(cmdConfigSave[index], &QPushButton::clicked, this,
            [this, index] { guarded([this, index] { cmdConfigSave_Click(index); }); });

    for (int b = 0; b < MsnButtonCount; ++b) {
        connect(cmbConfigButtonAction[b], &QComboBox::currentIndexChanged, this,
            [this, b] { cmbConfigButtonAction_Click(b); });
        connect(cmdLinkSelect[b], &QPushButton::clicked, this, [this, b] { cmdLinkSelect_Click(b); });
        connect(cmdConfigButtonTest[b], &QPushButton::clicked, this, [this, b] { cmdConfigButtonTest_Click(b); });
    }

    // The new tab index from the signal is dropped, and sstMsgType_Click is always given -1.
    connect(sstMsgType, &QTabWidget::currentChanged, this, [this](int) { sstMsgType_Click(-1); });
    for (int t = 0; t < MsnRecipientTypes; ++t) {
        connect(lstMessages[t], &QListWidget::currentRowChanged, this, [this, t] { lstMessages_Click(t); });
        connect(cmdAdd[t], &QPushButton::clicked, this, [this, t] { cmdAdd_Click(t); });
        connect(cmdDelete[t], &QPushButton::clicked, this, [this, t] { cmdDelete_Click(t); });
        connect(txtName[t], &QLineEdit::textChanged, this, [this, t] { txtName_Change(t); });
        connect(txtAddress[t], &QLineEdit::textChanged, this, [this, t] { txtAddress_Change(t); });
        // Both boxes of each recipient tab select their whole text when they take focus.
        MsnConfigSelectAllOnFocus(txtName[t]);
        MsnConfigSelectAllOnFocus(txtAddress[t]);
    }

    // Everything but the MSN list and "Create new MSN" works only on a selected MSN.
    m_editors = {fraSelectedMSN, lblSelectedMSN, fraCompany, txtConfigcompanyname, fraGreetingmessage,
        txtConfiggreetingmsg, chkGreetingmessageSize, fraMessages, sstMsgType, fraPrinter, chkConfigprintersend,
        fraCustomer, cmbCustomer, fraLanguage, cmbLanguages, fraYouveBeen, chkConfigSetYouvebeen, fraTheCaller,
        chkConfigSetThecaller, fraMoreInfos, txtConfigmoreinfos, fraButtons, sstButtons, fraImpInfos,
        txtConfigImpInfo, fraInfos, txtConfigInfo, cmdConfigDelete, cmdConfigSave[0], cmdConfigSave[1]};
    // Appends every recipient-tab widget and, below, every button-tab widget. A new editor widget
    // must be added to m_editors as well, or it stays enabled when no MSN is selected.
    for (int t = 0; t < MsnRecipientTypes; ++t)
        m_editors.insert(m_editors.end(),
            {lstMessages[t], lblName[t], txtName[t], lblAddress[t], txtAddress[t], cmdAdd[t], cmdDelete[t]});
    for (int b = 0; b < MsnButtonCount; ++b)
        m_editors.insert(m_editors.end(),
            {fraButtonNr[b], lblConfigButtonCaption[b], txtConfigButtonCaption[b], lblConfigButtonAction[b],
                cmbConfigButtonAction[b], lblConfigButtonLink[b], txtConfigButtonLink[b], cmdLinkSelect[b],
                lblConfigButtonParameters[b], txtConfigButtonParameters[b], lblConfigButtonDirectory[b],
                txtConfigButtonDirectory[b], cmdConfigButtonTest[b]});
}
