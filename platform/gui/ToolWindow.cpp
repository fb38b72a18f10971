// ToolWindow: types a fixed window's X window so that the window manager offers no minimise box.
#include "platform/gui/ToolWindow.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {

// Qt's X11 plugin writes _NET_WM_WINDOW_TYPE from this property of the QWindow, the toolbar type (bit 0x08)
// ahead of those the flags give, when it makes the X window and whenever the window's flags are set.
constexpr char windowTypeProperty[] = "_q_xcb_wm_window_type";
constexpr int toolbarType = 0x08;

// A widget makes its QWindow and X window together, so the property comes after the X window was made: setting
// the flags once more (changed, then back) has the type written before the window is mapped.
void typeAsToolbar(QWindow &native)
{
    if (native.property(windowTypeProperty).toInt() == toolbarType)
        return;
    native.setProperty(windowTypeProperty, toolbarType);
    const Qt::WindowFlags flags = native.flags();
    native.setFlags(flags ^ Qt::WindowContextHelpButtonHint);
    native.setFlags(flags);
}

// The show event comes after the widget got its native window and before that is mapped.
class Typer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (QWindow *native = static_cast<QWidget *>(watched)->windowHandle())
                typeAsToolbar(*native);
        return false;
    }
};

} // namespace

void KeepFromMinimising(QWidget &window)
{
    window.installEventFilter(new Typer(&window));
}
