// frmAbout: the monitor's about box with its version and the TAPI server and own line it found.
#include "companions/monitor/frmAbout.h"

#include "common/gui/ScrollingPage.h"
#include "common/gui/WindowPlacement.h"
#include "platform/gui/ToolWindow.h"

#include <QLabel>

namespace monitor {

namespace {
// Turns twips into pixels at 15 to a pixel by integer division, so any remainder is dropped; for
// example, 3495 twips gives 233 pixels.
constexpr int px(int twips) { return twips / 15; }
// Every value, position and size alike, goes through px; for example, (120, 120, 6015, 3495)
// becomes the rectangle (8, 8, 401, 233).
QRect twipsRect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

// The label is a child of parent, so Qt deletes it with the frame; the translucent background lets
// the white frame show behind the text.
QLabel *label(const QString &name, QWidget *parent, const QRect &at, const QFont &font)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(at);
    l->setFont(font);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}
} // namespace

// state_ is kept by reference, so the MonitorState must outlive the dialog; frmMain hands in its
// own state for a dialog that lives only on the stack.
frmAbout::frmAbout(const MonitorState &state, QWidget *parent)
    : QDialog(parent, ToolWindowFlags), state_(state)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Ardena II Monitor - About"));
    setAutoFillBackground(true);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, QColor(60, 107, 174));
    setPalette(blue);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipsRect(120, 120, 6015, 3495));
    Frame1->setAutoFillBackground(true);
    QPalette white = Frame1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Frame1->setPalette(white);

    Image1 = label(QStringLiteral("Image1"), Frame1, twipsRect(1200, 240, 3405, 1545),
                   QFont(QStringLiteral("Verdana"), 26, QFont::Bold));
    Image1->setText(QStringLiteral("Ardena II"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("color: rgb(60, 107, 174);"));
    Label1 = label(QStringLiteral("Label1"), Frame1, twipsRect(3720, 1750, 1335, 255),
                   QFont(QStringLiteral("Verdana"), 10, QFont::Bold));
    Label1->setText(QStringLiteral("Monitor"));
    lblAboutVersion = label(QStringLiteral("lblAboutVersion"), Frame1, twipsRect(3720, 2040, 2295, 255),
                            QFont(QStringLiteral("Verdana"), 8));
    lblInfos = label(QStringLiteral("lblInfos"), Frame1, twipsRect(720, 2640, 4575, 495),
                     QFont(QStringLiteral("Verdana"), 8));

    // The texts are filled in before the window is fitted to the 6255 by 3735 twip design, which
    // is 417 by 249 pixels.
    Form_Load();
    FitDesignWithinScreen(this, QSize(px(6255), px(3735)));
    CentreOnScreen(this);
}

void frmAbout::Form_Load()
{
    lblAboutVersion->setText(QStringLiteral("version 2.22d"));
    QString text = QStringLiteral("Connected to TAPI server '") + state_.tapiServerHost + QStringLiteral("'\r\n");
    // An empty localLine is what FindLocalLine returns when its logon found no line; the box then
    // says so instead of naming one.
    if (!state_.localLine)
        text += QStringLiteral("No local line found!");
    else
        text += QStringLiteral("Local line: '") + *state_.localLine + '\'';
    lblInfos->setText(text);
}

} // namespace monitor
