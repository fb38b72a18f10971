// VaneWnd: the hidden notification window, a QObject on the thread that created it.
#pragma once

#include <cstdint>
#include <memory>

class VaneFraming;
class VaneWndObject;
struct VaneWndLink;

// Transport threads post WM_VANEHELPWND (QEvent type 0x9387) with a wParam
// and a value (the ended connection's serial for 5002); the window's thread
// hands each one to its framing in posting order (HandleWindowMessage).
class VaneWnd {
public:
    static constexpr int WM_VANEHELPWND = 0x9387;
    static constexpr int kTextLine = 5000;
    static constexpr int kConnected = 5001;
    static constexpr int kDisconnected = 5002;

    VaneWnd();
    VaneWnd(const VaneWnd&) = delete;
    VaneWnd& operator=(const VaneWnd&) = delete;
    // Does not destroy the window: its framing calls Destroy.
    virtual ~VaneWnd();

    // Creates the window on the calling thread; 0, or -1 when it cannot be made.
    int Create(VaneFraming* framing);
    // Events not yet handled are dropped. Safe from any thread and from
    // inside the window's own handler.
    void Destroy();
    bool IsCreated() const;
    // Any thread; false when there is no window.
    bool Post(int wParam, uint64_t value = 0);
    // For a handler: false once the framing behind the link has been destroyed.
    static bool Owns(VaneWndLink* link, const VaneFraming* framing);

private:
    std::shared_ptr<VaneWndLink> m_link;
};
