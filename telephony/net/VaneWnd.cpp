// VaneWnd: posting to and dispatching on the window thread.
#include "telephony/net/VaneWnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <mutex>

#include "telephony/net/VaneFraming.h"

// Shared by the framing side and the window object, so a late event finds
// out that its framing has gone.
struct VaneWndLink {
    std::mutex mutex;
    VaneFraming* framing = nullptr;
    VaneWndObject* object = nullptr;
    int depth = 0; // handlers running on the window thread
};

namespace {

class VaneWndEvent : public QEvent {
public:
    VaneWndEvent(int wParam, uint64_t value)
        : QEvent(QEvent::Type(VaneWnd::WM_VANEHELPWND)), m_wParam(wParam), m_value(value)
    {
    }
    const int m_wParam;
    const uint64_t m_value;
};

} // namespace

class VaneWndObject : public QObject {
public:
    explicit VaneWndObject(std::shared_ptr<VaneWndLink> link) : m_link(std::move(link))
    {
        setObjectName(QStringLiteral("vanewnd"));
    }

    bool event(QEvent* e) override
    {
        const std::shared_ptr<VaneWndLink> link = m_link; // outlives a Destroy from inside
        VaneFraming* framing = nullptr;
        bool ours = false;
        int wParam = 0;
        uint64_t value = 0;
        {
            // Post builds the event under this mutex, and it is read under it
            // here: the hand-over between the threads is ours to show, not
            // only the event queue's lock inside Qt, which ThreadSanitizer
            // cannot see.
            std::lock_guard lock(link->mutex);
            ours = e->type() == QEvent::Type(VaneWnd::WM_VANEHELPWND);
            if (ours) {
                const auto* posted = static_cast<VaneWndEvent*>(e);
                wParam = posted->m_wParam;
                value = posted->m_value;
                if (link->framing && AddRefIfAlive(link->framing))
                    framing = link->framing;
                if (framing)
                    ++link->depth;
            }
        }
        if (!ours)
            return QObject::event(e);
        if (!framing)
            return true;
        framing->HandleWindowMessage(wParam, value, link.get());
        bool alive;
        {
            std::lock_guard lock(link->mutex);
            alive = link->framing == framing;
        }
        // A framing deleted outright by a callback is not touched again. Ours
        // may be its last reference: it is released while this handler still
        // counts, so that its Destroy leaves this object for the loop to delete.
        if (alive)
            Release(framing);
        {
            std::lock_guard lock(link->mutex);
            --link->depth;
        }
        return true;
    }

private:
    std::shared_ptr<VaneWndLink> m_link;
};

VaneWnd::VaneWnd() = default;

VaneWnd::~VaneWnd() = default;

int VaneWnd::Create(VaneFraming* framing)
{
    // Without an application object nothing ever delivers the posted events,
    // and each queued line would hold its framing for good. An application
    // whose loop has not started yet is fine.
    if (!QCoreApplication::instance())
        return -1;
    auto link = std::make_shared<VaneWndLink>();
    auto* object = new (std::nothrow) VaneWndObject(link);
    if (!object)
        return -1;
    link->framing = framing;
    link->object = object;
    m_link = std::move(link);
    return 0;
}

void VaneWnd::Destroy()
{
    if (!m_link)
        return;
    VaneWndObject* object;
    bool inHandler;
    {
        std::lock_guard lock(m_link->mutex);
        object = m_link->object;
        inHandler = m_link->depth > 0;
        m_link->object = nullptr;
        m_link->framing = nullptr;
    }
    if (object) {
        // A thread that has ended handles no deferred delete any more.
        QThread* owner = object->thread();
        const bool ownerEnded = !owner || owner->isFinished();
        if ((!inHandler && owner == QThread::currentThread()) || ownerEnded)
            delete object;
        else
            object->deleteLater();
    }
}

bool VaneWnd::IsCreated() const
{
    if (!m_link)
        return false;
    std::lock_guard lock(m_link->mutex);
    return m_link->object != nullptr;
}

bool VaneWnd::Post(int wParam, uint64_t value)
{
    if (!m_link)
        return false;
    std::lock_guard lock(m_link->mutex);
    if (!m_link->object)
        return false;
    QCoreApplication::postEvent(m_link->object, new VaneWndEvent(wParam, value));
    return true;
}

bool VaneWnd::Owns(VaneWndLink* link, const VaneFraming* framing)
{
    std::lock_guard lock(link->mutex);
    return link->framing == framing;
}
