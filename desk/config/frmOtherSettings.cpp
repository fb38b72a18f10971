// frmOtherSettings: the dialog of the desk's six on/off options and the TAPI server host.
#include "desk/config/frmOtherSettings.h"

#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "desk/config/OtherSettings.h"
#include "desk/config/frmConfigShared.h"
#include "desk/core/DialogRegistry.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Registers a factory under this name so the dialog can be created by name with an owner.
static const RegisteredDialog registered(QStringLiteral("frmOtherSettings"),
                                         [](QWidget *owner) { return new frmOtherSettings(owner); });

namespace {
constexpr int hostWidth = 255; // settings.TAPIServer
// This is the shared width in twips of the full-width rows inside the frame.
constexpr int boxWidth = 6255;
}

frmOtherSettings::frmOtherSettings(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmOtherSettings"));
    setWindowTitle(QStringLiteral("Ardena II - other settings"));
    AskForCloseBoxOnly(*this);

    fraSettings = new QGroupBox(QStringLiteral(" Settings "), this);
    fraSettings->setGeometry(TwipsRect(120, 60, 6495, 4560));
    // The width shrinks by the indent so every right edge lines up. For example, left 480 gives
    // width 5895, ending at 6375 like a box at 120.
    auto check = [this](const char *name, const QString &caption, int left, int top) {
        auto *box = new QCheckBox(caption, fraSettings);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(TwipsRect(left, top, boxWidth - (left - 120), 315));
        return box;
    };
    auto rule = [this](int top) {
        auto *r = new QFrame(fraSettings);
        r->setFrameShape(QFrame::HLine);
        r->setFrameShadow(QFrame::Sunken);
        r->setGeometry(TwipsRect(120, top, boxWidth, 30));
    };
    chkAskBeforeCancel = check("chkAskBeforeCancel",
                               QStringLiteral("Ask before quitting the program without sending an email"), 120, 300);
    chkAskBeforeChange = check("chkAskBeforeChange",
                               QStringLiteral("Ask before changing client MSN, when changes are not saved"), 120, 660);
    chkTransparentIncomingWindow = check("chkTransparentIncomingWindow",
                                         QStringLiteral("Show transparent \"Incoming call\" window"), 120, 1020);
    chkCloseWinAfterRingStops = check(
        "chkCloseWinAfterRingStops",
        QStringLiteral("Close windows after ring stops (disable for rotating ring signal)"), 120, 1380);
    rule(1800);
    auto *subtitles = new QLabel(QStringLiteral("Show subtitles for..."), fraSettings);
    subtitles->setGeometry(TwipsRect(120, 1920, boxWidth, 255));
    chkSubtitleCallAnsweredBy = check("chkSubtitleCallAnsweredBy", QStringLiteral("call answered by someone else"), 480, 2220);
    chkSubtitleBlacklistedMSN = check("chkSubtitleBlacklistedMSN", QStringLiteral("incoming call for blacklisted MSN"), 480, 2580);
    rule(3000);
    auto *host = new QLabel(QStringLiteral("TAPI server host:"), fraSettings);
    host->setGeometry(TwipsRect(120, 3150, 1575, 255));
    txtTAPIServer = new QLineEdit(fraSettings);
    txtTAPIServer->setObjectName(QStringLiteral("txtTAPIServer"));
    txtTAPIServer->setGeometry(TwipsRect(1800, 3120, 4575, 315));
    // The limit matches the column width, so the typed host cannot be longer than what is stored.
    txtTAPIServer->setMaxLength(hostWidth);
    auto *note = new QLabel(QStringLiteral("This field is required if you are running a 3rd party CTI connection with "
                                           "Ardena Caller. If you don't use Ardena Caller, this field may be left blank."),
                            fraSettings);
    note->setWordWrap(true);
    note->setGeometry(TwipsRect(120, 3540, boxWidth, 855));

    cmdSaveConfiguration = new QPushButton(QStringLiteral("save settings"), this);
    cmdSaveConfiguration->setObjectName(QStringLiteral("cmdSaveConfiguration"));
    cmdSaveConfiguration->setGeometry(TwipsRect(5040, 4740, 1575, 435));
    connect(cmdSaveConfiguration, &QPushButton::clicked, this, [this] { cmdSaveConfiguration_Click(); });

    // The size is given in twips, converted to pixels and fitted to the screen.
    FitDialogOnScreen(this, QSize(Px(6735), Px(5355)));
    ReturnPressesButton(this);
    // Loading comes last, after every box exists.
    Form_Load();
}

// The order is fixed and is paired index by index with OtherSettings::options in both loading and
// saving.
std::array<QCheckBox *, 6> frmOtherSettings::options() const
{
    return {chkAskBeforeCancel,        chkAskBeforeChange,        chkTransparentIncomingWindow,
            chkCloseWinAfterRingStops, chkSubtitleCallAnsweredBy, chkSubtitleBlacklistedMSN};
}

void frmOtherSettings::Form_Load()
{
    try {
        // The loader fills m_loaded, which later serves as the baseline for the save.
        const OtherSettings s = LoadOtherSettings(dbConnection, &m_loaded);
        for (std::size_t i = 0; i < s.options.size(); ++i)
            options()[i]->setChecked(s.options[i]);
        txtTAPIServer->setText(s.tapiServer);
    } catch (...) {
        // On any error the boxes stay as created, unticked and empty.
        ReportDatabaseError(this);
    }
    // The shown baseline is taken from the boxes even after an error, so it always matches what
    // the dialog shows.
    m_shown = boxes();
}

OtherSettings frmOtherSettings::boxes() const
{
    OtherSettings s;
    for (std::size_t i = 0; i < s.options.size(); ++i)
        s.options[i] = options()[i]->isChecked();
    s.tapiServer = txtTAPIServer->text();
    return s;
}

void frmOtherSettings::cmdSaveConfiguration_Click()
{
    const OtherSettings s = boxes();
    // Only the host is a text and needs its width checked; the options are plain flags.
    if (!TextsFitDatabase(this, {s.tapiServer}))
        return;
    SaveSettingsAndClose(this, QStringLiteral("other settings"), [&](bool overwrite) {
        // The save receives the shown and loaded baselines together with the new values and the
        // overwrite flag from SaveSettingsAndClose.
        return SaveOtherSettings(dbConnection, m_shown, s, m_loaded, overwrite);
    });
}
