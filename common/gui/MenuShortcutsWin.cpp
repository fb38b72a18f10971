// MenuShortcutsWin: a window's menu shortcuts work while a text box has the focus.
#include "common/gui/MenuShortcutsWin.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// Refuses a text box's claim on a key that a menu item of the window has as its shortcut.
class LeaveShortcutsToMenus : public QObject {
public:
    explicit LeaveShortcutsToMenus(QWidget *window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (QAction *item : window_->findChildren<QAction *>()) {
            if (item->shortcut() == pressed) {
                event->ignore(); // not taken by the box: the shortcut runs
                return true;
            }
        }
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

void MenuShortcutsWin(QWidget *window)
{
    auto *filter = new LeaveShortcutsToMenus(window);
    for (QWidget *box : window->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(box) || qobject_cast<QPlainTextEdit *>(box) || qobject_cast<QTextEdit *>(box))
            box->installEventFilter(filter);
}
