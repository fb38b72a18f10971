// frmHeaderFooter: the editor of the mail header and footer that the templates take in.
#include "desk/config/frmHeaderFooter.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/TabLeavesBox.h"
#include "desk/config/BodyEditor.h"
#include "desk/config/BodyEditorText.h"
#include "desk/config/HeaderFooter.h"
#include "desk/config/frmBodyEditor.h"
#include "desk/config/frmConfigShared.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/Twips.h"
#include "desk/core/frmSubtitle.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/MessageBox.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Registers a factory under the form's name during static initialisation, so the dialog can be
// created by that name for its owner.
static const RegisteredDialog registered(QStringLiteral("frmHeaderFooter"),
    [](QWidget *owner) { return new frmHeaderFooter(owner); });

namespace {
// Builds a box that fills its frame through a vertical layout. It wraps at its own width with no
// horizontal scroll bar, always shows the vertical one, and has a white base colour.
QPlainTextEdit *whiteBox(QGroupBox *frame, const char *name)
{
    auto *box = new QPlainTextEdit(frame);
    box->setObjectName(QLatin1String(name));
    TabLeavesBox(box);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = box->palette();
    white.setColor(QPalette::Base, Qt::white);
    box->setPalette(white);
    // The layout sizes the box to the frame, whose geometry the constructor sets right after this
    // returns.
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(box);
    return box;
}
} // namespace

frmHeaderFooter::frmHeaderFooter(QWidget *owner)
    : QDialog(owner, kDesignerDialogFlags)
{
    SetUpDesignerDialog(this, "frmHeaderFooter", "Ardena II - Header/Footer");
    AskForCloseBoxOnly(*this);

    fraMailHeader = new QGroupBox(QStringLiteral("mail header"), this);
    fraMailHeader->setObjectName(QStringLiteral("fraMailHeader"));
    fraMailHeader->setGeometry(TwipsRect(120, 120, 6780, 4920));
    txtMailHeader = whiteBox(fraMailHeader, "txtMailHeader");

    fraMailFooter = new QGroupBox(QStringLiteral("mail footer"), this);
    fraMailFooter->setObjectName(QStringLiteral("fraMailFooter"));
    fraMailFooter->setGeometry(TwipsRect(7020, 120, 6780, 4920));
    txtMailFooter = whiteBox(fraMailFooter, "txtMailFooter");

    cmdMsgCommonSave = new QPushButton(QStringLiteral("Save settings"), this);
    cmdMsgCommonSave->setObjectName(QStringLiteral("cmdMsgCommonSave"));
    cmdMsgCommonSave->setGeometry(TwipsRect(11880, 5160, 1920, 420));
    connect(cmdMsgCommonSave, &QPushButton::clicked, this, [this] { cmdMsgCommonSave_Click(); });

    // The size is fitted before Form_Load fills the boxes; centring on the owner is done later, in
    // showEvent.
    FitDesignWithinScreen(this, QSize(Px(13935), Px(5910)));
    ReturnPressesButton(this);
    Form_Load();
}

void frmHeaderFooter::showEvent(QShowEvent *event)
{
    // Centres on every show, before the base class handles the event.
    CentreOnOwner(this);
    QDialog::showEvent(event);
}

void frmHeaderFooter::Form_Load()
{
    try {
        // LoadHeaderFooter also fills m_loaded with the row as stored. Each text goes into its box
        // in the form that ToBoxLines produces.
        const MailHeaderFooter texts = LoadHeaderFooter(dbConnection, &m_loaded);
        txtMailHeader->setPlainText(ToBoxLines(texts.header));
        txtMailFooter->setPlainText(ToBoxLines(texts.footer));
        // Read back through FromBoxLines, so m_shown is exactly what saving untouched boxes would
        // store.
        m_shown = boxes();
    } catch (...) {
        // On an error, the boxes and m_shown keep whatever they held before the call.
        ReportDesignerError(this);
    }
}

MailHeaderFooter frmHeaderFooter::boxes() const
{
    return {FromBoxLines(txtMailHeader->toPlainText()), FromBoxLines(txtMailFooter->toPlainText())};
}

void frmHeaderFooter::cmdMsgCommonSave_Click()
{
    const MailHeaderFooter edited = boxes();
    // The code-page check comes first and the length check second; either one stops the save with
    // a box and keeps the edits.
    if (!TextsFitDatabase(this, {edited.header, edited.footer}))
        return;
    // Each is a text column, which would keep only its first 65,535 characters.
    const std::pair<QString, QString> texts[]
        = {{QStringLiteral("mail header"), edited.header}, {QStringLiteral("mail footer"), edited.footer}};
    for (const auto &[name, text] : texts) {
        // TextTooLongMessage gives an empty text when the text fits. The first text that is too
        // long stops the save.
        if (const QString tooLong = TextTooLongMessage(name, text); !tooLong.isEmpty()) {
            MessageBox::show(this, QStringLiteral("Ardena II"), tooLong);
            return;
        }
    }
    try {
        const SaveResult saved = SaveAskingOverwrite(this, QStringLiteral("header and footer"), [&](bool overwrite) {
            // m_shown and m_loaded let SaveHeaderFooter detect a change another desk made since
            // loading, which leads to the overwrite question.
            return SaveHeaderFooter(dbConnection, m_shown, edited, m_loaded, overwrite);
        });
        // Changed needs no action here: the user kept the other desk's change, and the edits stay
        // in the boxes.
        if (saved.outcome == SaveOutcome::Saved) {
            // The window stays open: the next save compares with this one.
            m_shown = edited;
            m_loaded = saved.stored;
            ShowSubtitle(QStringLiteral("Settings have been saved!"), 3, 28);
        } else if (saved.outcome == SaveOutcome::Gone) {
            MessageBox::show(this, QString(), QStringLiteral("Settings not found in database!"));
        }
    } catch (...) {
        ReportDesignerError(this);
    }
}
