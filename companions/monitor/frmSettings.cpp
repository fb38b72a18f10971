// frmSettings: the monitor's settings dialog: lines per column, alternative names, on top, transparency.
#include "companions/monitor/frmSettings.h"

#include "common/IniFile.h"
#include "common/gui/ReturnPressesButton.h"
#include "common/gui/ScrollingPage.h"
#include "common/gui/WindowPlacement.h"
#include "companions/monitor/LineNumber.h"
#include "companions/monitor/frmMain.h"
#include "platform/gui/AboveOwnWindows.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ToolWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <algorithm>

namespace monitor {

namespace {
// The same twips-to-pixel division as the main window, dropping remainders; 4680 twips gives 312
// pixels.
constexpr int px(int twips) { return twips / 15; }
QRect twipsRect(int left, int top, int width, int height) { return QRect(px(left), px(top), px(width), px(height)); }

// The label is parented, so the dialog owns and deletes it.
QLabel *label(const QString &name, const QString &text, QWidget *parent, const QRect &at)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(at);
    return l;
}

QString askName(QWidget *parent, const QString &prompt, const QString &defaultText)
{
    QInputDialog box(parent);
    box.setWindowTitle(QString());
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    // Over a monitor window on top by choice.
    KeepAboveOwnWindows(&box);
    // A cancel gives an empty string, the same answer as a blank field, which the prompt describes
    // as the original name.
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}
} // namespace

// main is both parent and reference target, so the dialog never outlives the window it changes.
frmSettings::frmSettings(frmMain &main)
    : QDialog(&main, ToolWindowFlags), main_(main)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Ardena II Monitor - Settings"));
    setModal(true);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Lines per column"), this, twipsRect(120, 240, 1815, 255));
    txtLinesPerCol = new QLineEdit(this);
    txtLinesPerCol->setObjectName(QStringLiteral("txtLinesPerCol"));
    txtLinesPerCol->setGeometry(twipsRect(2160, 240, 615, 285));
    Label2 = label(QStringLiteral("Label2"), QStringLiteral("Use alternative names for lines..."), this,
                   twipsRect(120, 600, 4455, 255));
    fgrAltNames = new QTableWidget(this);
    fgrAltNames->setObjectName(QStringLiteral("fgrAltNames"));
    fgrAltNames->setGeometry(twipsRect(120, 840, 4455, 2415));
    // Cells cannot be edited in place; names change only through the double-click prompt.
    fgrAltNames->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgrAltNames->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgrAltNames->verticalHeader()->hide();
    // Tab and Shift+Tab go on to the other controls; the arrow keys move between the cells.
    fgrAltNames->setTabKeyNavigation(false);
    auto *frame = Frame1 = new QGroupBox(QStringLiteral("Transparency"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twipsRect(120, 3360, 4455, 615));
    const QFont big(QStringLiteral("MS Sans Serif"), 12);
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("-"), frame, twipsRect(240, 240, 255, 255));
    Label3->setFont(big);
    sldTransp = new QSlider(Qt::Horizontal, frame);
    sldTransp->setObjectName(QStringLiteral("sldTransp"));
    sldTransp->setGeometry(twipsRect(480, 240, 3495, 255));
    // An alpha of 100 to 255 keeps the window at least partly visible; 255 is opaque and stays the
    // value until frmMain sets the saved one.
    sldTransp->setRange(100, 255);
    sldTransp->setValue(255);
    sldTransp->setTickInterval(10);
    sldTransp->setTickPosition(QSlider::TicksBelow);
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("+"), frame, twipsRect(4080, 240, 255, 255));
    Label4->setFont(big);
    chkOnTop = new QCheckBox(QStringLiteral("Always on top"), this);
    chkOnTop->setObjectName(QStringLiteral("chkOnTop"));
    chkOnTop->setGeometry(twipsRect(120, 4080, 1455, 255));
    // Wide enough for the whole caption in the desktop's font; there is room up to the Save button.
    chkOnTop->resize(std::max(chkOnTop->width(), chkOnTop->sizeHint().width()), chkOnTop->height());
    cmdSave = new QPushButton(QStringLiteral("Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setGeometry(twipsRect(3360, 4080, 1215, 375));

    // A replaceable prompt, so tests can answer without a modal box; by default it asks through
    // askName.
    inputBox = [this](const QString &prompt, const QString &defaultText) { return askName(this, prompt, defaultText); };
    // The top-most and transparency controls act on the main window at once, while only Save
    // writes them to the settings.
    connect(chkOnTop, &QCheckBox::toggled, this, [this] { chkOnTop_Click(); });
    connect(sldTransp, &QSlider::valueChanged, this, [this] { sldTransp_Change(); });
    connect(fgrAltNames, &QTableWidget::cellDoubleClicked, this, [this] { fgrAltNames_DblClick(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });

    Form_Load();
    FitDesignWithinScreen(this, QSize(px(4680), px(4905)));
    ReturnPressesButton(this);
    CentreOnScreen(this);
}

void frmSettings::Form_Load()
{
    const MonitorState &state = main_.state;
    txtLinesPerCol->setText(QString::number(state.linesPerColumn));
    // clear() also drops the header labels, so the columns and headers are set up again
    // afterwards.
    fgrAltNames->clear();
    fgrAltNames->setColumnCount(2);
    fgrAltNames->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("alternative name")});
    fgrAltNames->setColumnWidth(0, px(1500));
    fgrAltNames->setColumnWidth(1, px(2850));
    // Row r shows line position r + 1, matching the 1-based arrays in the main window's state.
    fgrAltNames->setRowCount(state.lineCount);
    for (int i = 1; i <= state.lineCount; ++i) {
        fgrAltNames->setItem(i - 1, 0, new QTableWidgetItem(state.lineNumbers[i]));
        // With an empty default, the cell shows only a stored alternative name, never the line's
        // own display name.
        const QString name = main_.settings.AlternativeName(NormalisedNumber(state.lineNumbers[i]), QString());
        fgrAltNames->setItem(i - 1, 1, new QTableWidgetItem(name));
    }
}

void frmSettings::chkOnTop_Click()
{
    main_.SetOnTop(chkOnTop->isChecked());
}

void frmSettings::sldTransp_Change()
{
    main_.SetTransparency(sldTransp->value());
}

void frmSettings::fgrAltNames_DblClick()
{
    const int row = fgrAltNames->currentRow();
    // currentRow is -1 when no row is current, and that case returns here.
    if (row < 0 || row >= main_.state.lineCount)
        return;
    const QString prompt = QStringLiteral("Please enter an alternative name for line '") +
                           main_.state.lineNumbers[row + 1] +
                           QStringLiteral("'\r\nLeave the field blank for the original name.");
    // The prompt starts from the cell's current text, so OK without typing keeps the name.
    const QString answer = inputBox(prompt, fgrAltNames->item(row, 1)->text());
    fgrAltNames->item(row, 1)->setText(answer);
}

void frmSettings::cmdSave_Click()
{
    const std::optional<int> perColumn = ParseLinesPerColumn(txtLinesPerCol->text());
    // For example, "0" or text that is not a number is refused, while "3" goes on to be saved.
    if (!perColumn || *perColumn < 1) {
        // The grid needs at least one line per column.
        MessageBox::show(this, QStringLiteral("Ardena II Monitor"),
                         QStringLiteral("Please enter a number of lines per column of 1 or more."));
        return;
    }
    QStringList numbers, names;
    for (int i = 1; i <= main_.state.lineCount; ++i) {
        // Numbers are normalised just as CreateLines looks them up, and names are taken in the
        // same row order, so the two lists pair up by index.
        numbers << NormalisedNumber(main_.state.lineNumbers[i]);
        names << fgrAltNames->item(i - 1, 1)->text();
    }
    // Before any key is written: a code-page file cannot take every character.
    const QString refused = IniFileCannotStore(main_.settings.IniFile(), names);
    if (!refused.isEmpty()) {
        MessageBox::show(this, QStringLiteral("Ardena II Monitor"),
                         IniFileCannotStoreMessage(main_.settings.IniFile(), refused));
        return;
    }
    // Save gets the lines per column, the number and name lists, and the top-most and transparency
    // values together.
    if (!main_.settings.Save(*perColumn, numbers, names, chkOnTop->isChecked(), sldTransp->value())) {
        // A full disk, or a file that turned code page meanwhile: the dialog keeps what was typed.
        MessageBox::show(this, QStringLiteral("Ardena II Monitor"),
                         IniFileWriteFailedMessage(main_.settings.IniFile(), names));
        return;
    }
    hide();
    // Accepted tells frmMain to keep this dialog for the next time it is opened.
    accept();
}

void frmSettings::closeEvent(QCloseEvent *event)
{
    // Rejected makes frmMain discard the dialog and build a new one next time.
    reject();
    event->accept();
}

} // namespace monitor
