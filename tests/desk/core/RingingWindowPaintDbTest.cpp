// The ringing window's first paint, in a process of its own: it starts no threads and loads
// neither the network nor the print library.
#include "desk/core/frmArdena.h"
#include "tests/desk/core/DeskFixture.h"

#include <QDeadlineTimer>
#include <QThreadPool>

#include <link.h>

namespace {

int threadCount() { return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// Set once the window's first paint has been flushed: the call posted from
// its paint event runs after the repaint that flushes the backing store.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget &window) { window.installEventFilter(this); }
    bool flushed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] { flushed = true; }, Qt::QueuedConnection);
        }
        return false;
    }
};

QStringList loadedLibraries()
{
    QStringList names;
    dl_iterate_phdr([](dl_phdr_info *info, size_t, void *out) {
        static_cast<QStringList *>(out)->append(QString::fromLocal8Bit(info->dlpi_name));
        return 0;
    }, &names);
    return names;
}

} // namespace

using RingingWindowPaint = DeskDbTest;

TEST_F(RingingWindowPaint, FirstPaintStartsNoThreads)
{
    frmArdena window(nullptr, frmArdena::Layout::Ringing);
    ASSERT_TRUE(window.Form_Load(QStringLiteral("/inc 0301234501 0307654321")));
    const int before = threadCount();
    FirstPaint paint(window);
    window.show();
    const QDeadlineTimer deadline(60000);
    while (!paint.flushed && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(paint.flushed) << "the window was never painted";
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    EXPECT_EQ(threadCount(), before);
    const QStringList libraries = loadedLibraries();
    EXPECT_TRUE(libraries.filter(QStringLiteral("libQt6Network")).isEmpty()) << libraries.join(u'\n').toStdString();
    EXPECT_TRUE(libraries.filter(QStringLiteral("libQt6PrintSupport")).isEmpty()) << libraries.join(u'\n').toStdString();
}
