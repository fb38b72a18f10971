// CloseBoxOnly: a fixed dialog asks the window manager for a close box only, as ToolWindow's windows do.
#include "platform/gui/CloseBoxOnly.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// The window manager draws the title in its own bar, beside an icon and up to three boxes (openbox keeps
// offering minimising, and draws a maximise box it does not allow), and cuts what does not fit. A narrow
// fixed dialog grows to the width its whole title needs, measured in the bold desktop font with room for
// six boxes: more than any common window manager takes.
class WholeTitle : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            widen(*static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void widen(QWidget &window)
    {
        QFont bold = window.font();
        bold.setBold(true);
        const int box = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
        const int needed = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 6 * box;
        if (window.width() >= needed)
            return;
        if (window.minimumWidth() == window.maximumWidth())
            window.setFixedWidth(needed);
        else
            window.resize(needed, window.height());
    }
};

} // namespace

void AskForCloseBoxOnly(QWidget &window)
{
    // Without CustomizeWindowHint Qt adds the boxes it thinks the kind needs.
    const Qt::WindowFlags boxes = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                  | Qt::WindowSystemMenuHint | Qt::WindowContextHelpButtonHint;
    window.setWindowFlags((window.windowFlags() & ~boxes) | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window.installEventFilter(new WholeTitle(&window));
}
