// TabLeavesBox: Tab moves on from a box of several lines as from any other control; Ctrl+Tab types the tab.
#include "common/gui/TabLeavesBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPlainTextEdit>

namespace {

class CtrlTabTypesTab : public QObject {
public:
    explicit CtrlTabTypesTab(QPlainTextEdit *box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != box_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier)
            return false;
        // Taken here, before a tab widget around the box turns its page on Ctrl+Tab.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (!box_->isReadOnly())
            box_->insertPlainText(QStringLiteral("\t"));
        return true;
    }

private:
    QPlainTextEdit *box_;
};

} // namespace

void TabLeavesBox(QPlainTextEdit *box)
{
    box->setTabChangesFocus(true);
    box->installEventFilter(new CtrlTabTypesTab(box));
}
