// frmMsnConfigWidgets: small widget helpers and the file-open seam of the MSN configuration window.
#include "desk/config/frmMsnConfigWidgets.h"

#include "desk/config/MsnConfig.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

namespace {

// The filter is parented to its box, so it is deleted with the box.
class SelectAllOnFocus : public QObject {
public:
    explicit SelectAllOnFocus(QLineEdit *box) : QObject(box), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // After the focus has settled: a mouse click would undo it at once.
        if (event->type() == QEvent::FocusIn && !box_->text().isEmpty())
            QTimer::singleShot(0, box_, [box = box_] { box->selectAll(); });
        // The event is always passed on; the filter never consumes it.
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit *box_;
};

std::optional<QString> fileOpen(QWidget *parent, const QString &title, const QString &filter)
{
    const QString file = QFileDialog::getOpenFileName(parent, title, QString(), filter);
    // getOpenFileName returns an empty string for Cancel, which becomes nothing.
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

} // namespace

QIcon MsnConfigActionPicture(int action)
{
    struct Picture {
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    static const Picture pictures[] = {{"document-open", QStyle::SP_DialogOpenButton},
        {"document-print", QStyle::SP_FileIcon}, {"folder-open", QStyle::SP_DirOpenIcon},
        {"call-start", QStyle::SP_ArrowRight}};
    // Action n uses entry n-1, and 0 or anything above 4 gives an empty icon.
    if (action < 1 || action > 4)
        return {};
    const Picture &p = pictures[action - 1];
    return QIcon::fromTheme(QString::fromLatin1(p.theme), QApplication::style()->standardIcon(p.fallback));
}

void MsnConfigCapPlainText(QPlainTextEdit *box, int storedChars)
{
    // On every change the text is measured with MsnStoredLength and cut once it exceeds
    // storedChars.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, storedChars] {
        const QString text = box->toPlainText();
        if (MsnStoredLength(text) <= storedChars)
            return;
        int keep = 0;
        // A newline counts as 2 because it is stored as CR LF. For example, with storedChars 5,
        // "ab\ncd" reaches 6 at 'd', so keep is 4 and the box holds "ab\nc".
        for (int used = 0; keep < text.size(); ++keep) {
            used += text[keep] == QLatin1Char('\n') ? 2 : 1;
            if (used > storedChars)
                break;
        }
        // The cursor is clamped to the kept length so it stays inside the shorter text.
        const int position = std::min(box->textCursor().position(), keep);
        // setPlainText raises textChanged again, which re-runs this check on the shortened text.
        box->setPlainText(text.left(keep));
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(position);
        box->setTextCursor(cursor);
    });
}

void MsnConfigSelectAllOnFocus(QWidget *lineBox)
{
    // Widgets that are not a QLineEdit are ignored.
    if (auto *box = qobject_cast<QLineEdit *>(lineBox))
        new SelectAllOnFocus(box);
}

MsnConfigFileOpenFn &MsnConfigFileOpen()
{
    // A single static function is returned by reference, so callers can swap in another dialog.
    static MsnConfigFileOpenFn fn = fileOpen;
    return fn;
}
