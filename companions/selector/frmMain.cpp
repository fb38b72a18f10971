// frmMain: the selector's window with its 15 MSN buttons and the logo.
#include "companions/selector/frmMain.h"

#include "common/gui/ScrollingPage.h"
#include "common/gui/StoredPlace.h"

#include "platform/gui/MessageBox.h"
#include "platform/gui/ToolWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace selector {

namespace {
// Twips become pixels by integer division, so remainders are dropped: px(2295) is 153 and px(120)
// is 8.
constexpr int TwipsPerPixel = 15;
constexpr int px(int twips) { return twips / TwipsPerPixel; }
QRect twipsRect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

const QString caption = QStringLiteral("Ardena II Selector");

// The logo: a label that reports a click.
class ClickLabel : public QLabel {
public:
    ClickLabel(std::function<void()> onClick, QWidget *parent) : QLabel(parent), onClick_(std::move(onClick)) {}

protected:
    // Only a left-button release inside the label counts as a click, so pressing on the logo and
    // releasing outside it starts nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            onClick_();
    }

private:
    std::function<void()> onClick_;
};
} // namespace

// The constructor only builds and lays out the widgets; the buttons stay without captions until
// Form_Load fills them from the database.
frmMain::frmMain(MsnSelector &logic, QWidget *parent)
    : QWidget(parent, ToolWindowFlags), logic_(logic)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(caption);
    for (int i = 0; i < ButtonCount; ++i) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        button->setAutoDefault(true); // Return presses the button that has the focus
        // Buttons fill five columns of three, top to bottom: button 7 is column 7/3 = 2 and row
        // 7%3 = 1, so its left is 120 + 4800 = 4920 twips (328 px) and its top is 600 twips (40
        // px).
        button->setGeometry(twipsRect(120 + 2400 * (i / 3), 120 + 480 * (i % 3), 2295, 375));
        connect(button, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1.push_back(button);
    }
    Image1 = new ClickLabel([this] { Image1_Click(); }, this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(12240, 0, 2040, 915));
    Image1->setText(QStringLiteral("Ardena II"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("background: rgb(60, 107, 174); color: white; font: bold 16pt 'Verdana';"));
    Image1->setCursor(Qt::PointingHandCursor);
    Label1 = new QLabel(QStringLiteral("Selector"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(QFont(QStringLiteral("Verdana"), 14, QFont::Bold));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(twipsRect(12240, 840, 2055, 375));
    // Wider than a small screen at 144 DPI: then the buttons scroll.
    FitDesignWithinScreen(this, QSize(px(14535), px(1575)));
}

bool frmMain::Form_Load()
{
    // A place partly or wholly off the screens moves just enough to show the whole window.
    const StoredEdges stored = logic_.ReadPosition();
    PlaceAtStoredEdges(this, stored.top, stored.left, QPoint(0, 0));
    // A db::Error from Start is not caught here; it leaves Form_Load and reaches main.
    if (logic_.Start() == MsnSelector::StartResult::NoConfiguration) {
        MessageBox::show(this, caption,
                         QStringLiteral("Configuration cannot be found!\r\nMake sure Ardena II is set up correctly."));
        return false;
    }
    // Only the first ButtonCount of the MsnSlots entries get a button. An empty entry shows "---"
    // and is disabled, so it can never be clicked.
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonFace face = logic_.Face(i);
        Command1[i]->setText(face.caption);
        Command1[i]->setEnabled(face.enabled);
    }
    return true;
}

void frmMain::Command1_Click(int index)
{
    // The button's caption is its MSN, because only buttons that have one are enabled.
    reportFailure(logic_.StartDeskFor(Command1[index]->text()));
}

void frmMain::Image1_Click()
{
    reportFailure(logic_.StartDeskManual());
}

// Nothing is shown on success. A failure reads, for example, "Error #53" followed by "File not
// found" on the next line.
void frmMain::reportFailure(const std::optional<StartFailure> &failure)
{
    if (failure)
        MessageBox::show(this, QStringLiteral("Error"),
                         QStringLiteral("Error #") + QString::number(failure->number) + QStringLiteral("\r\n") +
                             failure->description);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // SavePosition takes top first, so y goes before x; a window at x 100, y 40 is stored as top
    // 600 and left 1500 twips.
    logic_.SavePosition(pos().y() * TwipsPerPixel, pos().x() * TwipsPerPixel);
    event->accept();
    // main turns off quitting on the last window closed, so closing the window ends the program
    // only through this call.
    EndProgram();
}

void frmMain::EndProgram()
{
    // This makes app.exec in main return 0.
    QCoreApplication::exit(0);
}

} // namespace selector
