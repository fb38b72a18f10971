// ReturnPressesButton: Return presses the button that has the focus, as Space does, and no button by itself.
#include "common/gui/ReturnPressesButton.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// Sees the Return that a button without a default role passes on to its window.
class FocusedButtonOnReturn : public QObject {
public:
    explicit FocusedButtonOnReturn(QWidget *window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_ || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QPushButton *>(QApplication::focusWidget());
        if (!button || !window_->isAncestorOf(button) || !button->isEnabled())
            return false;
        button->click();
        return true;
    }

private:
    QWidget *window_;
};

} // namespace

void ReturnPressesButton(QWidget *window)
{
    // Not "auto default": a dialog would make its first such button the default for Return anywhere in it.
    for (QPushButton *button : window->findChildren<QPushButton *>())
        button->setAutoDefault(false);
    window->installEventFilter(new FocusedButtonOnReturn(window));
}
