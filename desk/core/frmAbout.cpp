// frmAbout: the About box with the version and the details of the MySQL connection.
#include "desk/core/frmAbout.h"

#include "common/gui/ScrollingPage.h"
#include "common/gui/WindowPlacement.h"
#include "desk/core/Twips.h"
#include "desk/core/modDeklaration.h"
#include "platform/gui/CloseBoxOnly.h"
#include "platform/gui/ScreenWorkArea.h"

#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

#include <functional>

namespace {
// The window is 6000 twips wide, which is 400 pixels at 15 twips per pixel.
constexpr int windowWidth = 6000;
// Compact: a 3150-twip window (210 px) with a 2550-twip frame (170 px). Extended: 6400 twips (426
// px, as the integer division drops the 0.67) with a 5800-twip frame (386 px).
constexpr int compactHeight = 3150, compactFrame = 2550;
constexpr int extendedHeight = 6400, extendedFrame = 5800;

// A label that reports clicks.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // This may stay empty, so the release handler checks it before calling.
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // The click fires on the release of the left button only, so a press that is dragged off
        // and released elsewhere does not count.
        if (event->button() == Qt::LeftButton && clicked) clicked();
    }
};
} // namespace

// Each of the three parts is preceded by the CR LF CR LF gap, so the text itself starts with an
// empty line.
QString frmAbout::InfoText(const QString &iniFile, const QString &host, const QString &user) {
    const QString gap = QStringLiteral("\r\n\r\n");
    return gap + QStringLiteral("Using INI file '") + iniFile + '\'' + gap + QStringLiteral("Connected to MySQL server '") +
           host + '\'' + gap + QStringLiteral("Logged in as '") + user + '\'';
}

frmAbout::frmAbout(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Ardena II - About"));
    AskForCloseBoxOnly(*this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(60, 107, 174));
    setPalette(pal);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(8.25);

    Frame1 = new QFrame(this);
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setAutoFillBackground(true);
    QPalette white = Frame1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Frame1->setPalette(white);
    // The frame is inset 120 twips (8 px) on each side, so its width is 6000 - 240 = 5760 twips,
    // or 384 px.
    Frame1->setGeometry(TwipsRect(120, 120, windowWidth - 240, compactFrame));

    // The logo: the program's name in its blue, drawn, as no picture file ships with it.
    Image1 = new QLabel(Frame1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(TwipsRect(240, 600, windowWidth - 720, 1140));
    QFont logo(QStringLiteral("Verdana"), 28, QFont::Bold);
    Image1->setFont(logo);
    Image1->setStyleSheet(QStringLiteral("color: rgb(60, 107, 174);"));
    Image1->setText(QStringLiteral("Ardena II"));
    Image1->setAlignment(Qt::AlignCenter);

    lblAboutVersion = new QLabel(Frame1);
    lblAboutVersion->setFont(verdana);
    lblAboutVersion->setGeometry(TwipsRect(240, 240, 3000, 300));
    lblInfos = new QLabel(Frame1);
    lblInfos->setFont(verdana);
    lblInfos->setWordWrap(true);
    lblInfos->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The box starts 2700 twips (180 px) down, below the 170-px compact frame. It is therefore cut
    // off until the frame grows to 386 px.
    lblInfos->setGeometry(TwipsRect(240, 2700, windowWidth - 720, 2400));
    auto *more = new ClickLabel(Frame1);
    lblMore = more;
    QFont underlined = verdana;
    underlined.setUnderline(true);
    lblMore->setFont(underlined);
    lblMore->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192); background: transparent;"));
    lblMore->setCursor(Qt::PointingHandCursor);
    lblMore->setGeometry(TwipsRect(240, 1860, 1200, 300));
    // The lambda captures this. The label is a child of the frame, which the dialog owns, so the
    // label dies with the dialog.
    more->clicked = [this] { lblMore_Click(); };

    // Its geometry is set by lblMore_Click, once the frame's height for the current state is
    // known.
    bottomLine = new QLabel(QStringLiteral("Ardena II - the message center of the telephone answering service"), Frame1);
    bottomLine->setObjectName(QStringLiteral("lblBottomLine"));
    bottomLine->setFont(verdana);
    bottomLine->setAlignment(Qt::AlignCenter);
    bottomLine->setFrameShape(QFrame::Box);
    bottomLine->setAutoFillBackground(true);
    bottomLine->setPalette(white);

    // Form_Load ends in lblMore_Click. The link's text is still empty at that point, so the first
    // call chooses the compact size and sets the text to "more...".
    Form_Load();
    // The dialog is centred only after Form_Load has given it its size, since rect() must already
    // hold the final dimensions.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        PlaceOnScreen(this, ScreenWorkArea(screen).center() - rect().center());
}

void frmAbout::Form_Load() {
    lblAboutVersion->setText(appVersion);
    lblInfos->setText(InfoText(iniFilePath, dbConnection.Host(), dbConnection.User()));
    lblMore_Click();
}

void frmAbout::lblMore_Click() {
    // The link's own text holds the state: "more..." means it is compact now, so the click extends
    // it. Any other text, including the empty text at start, means compact.
    const bool extend = lblMore->text() == QStringLiteral("more...");
    FitDesignWithinScreen(this, QSize(Px(windowWidth), Px(extend ? extendedHeight : compactHeight)));
    Frame1->resize(Frame1->width(), Px(extend ? extendedFrame : compactFrame));
    // The bottom line is 20 px high (300 twips) and sits at the frame's foot, for example at y 150
    // in the 170-px compact frame.
    bottomLine->setGeometry(0, Frame1->height() - Px(300), Frame1->width(), Px(300));
    lblMore->setText(extend ? QStringLiteral("less...") : QStringLiteral("more..."));
    // Grown while shown, it stays wholly on the screen.
    if (isVisible())
        PlaceOnScreen(this, frameGeometry().topLeft());
}
