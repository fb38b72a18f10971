// WindowPing: asks a window, as the window manager does (_NET_WM_PING), whether its program takes input, and
// keeps how long it went without answering.
#include "tests/support/WindowPing.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

namespace test {
namespace {

// One clock shared by the ping thread and LongestSilenceMs, started on its first call; every time
// here is milliseconds since then.
qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

// Gives XCB_ATOM_NONE when no reply comes. xcb allocates the reply with malloc, hence free.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name),
                                                       nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

} // namespace

WindowPing::WindowPing(std::uint32_t window, int everyMs) : window_(window), everyMs_(everyMs)
{
    // Starts the shared clock before the thread runs, so times count from construction.
    nowMs();
    thread_ = std::thread([this] { run(); });
}

WindowPing::~WindowPing()
{
    stop_ = true;
    thread_.join();
}

qint64 WindowPing::LongestSilenceMs() const
{
    // Includes the silence still going on since the last answer, so a window that stopped
    // answering shows a growing value; it is 0 before the first answer.
    return answers_ ? std::max<qint64>(longest_, nowMs() - lastAnswer_) : 0;
}

void WindowPing::run()
{
    // If the connection to the display fails, the thread ends at once and Answers stays 0.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS"), ping = atom(c, "_NET_WM_PING");
    // The answer goes to the root window, where every client may listen
    // (Qt sends it for StructureNotify, the EWMH standard for SubstructureNotify).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Selecting these events on the root window is what lets the answer, which the pinged client
    // sends to the root, reach this connection.
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    qint64 nextPing = 0;
    // The stamp starts at 1 and is not checked on the answer, so any answer naming this window
    // counts.
    for (std::uint32_t stamp = 1; !stop_;) {
        if (nowMs() >= nextPing) {
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = window_;
            e.type = protocols;
            e.data.data32[0] = ping;
            e.data.data32[1] = stamp++;
            e.data.data32[2] = window_;
            // Sent with no event mask, so the X server delivers it to the client that created the
            // window.
            xcb_send_event(c, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&e));
            xcb_flush(c);
            nextPing = nowMs() + everyMs_;
        }
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        // Sleeps until the next ping is due or X data arrives, for at least 1 ms.
        poll(&p, 1, int(std::max<qint64>(1, nextPing - nowMs())));
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
            // The top bit of response_type marks events a client sent, so it is masked off. An
            // answer is matched by the WM_PROTOCOLS type, the ping atom and this window in
            // data32[2].
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == protocols
                && m->data.data32[0] == ping && m->data.data32[2] == window_) {
                const qint64 now = nowMs();
                if (answers_)
                    longest_ = std::max<qint64>(longest_, now - lastAnswer_);
                lastAnswer_ = now;
                ++answers_;
            }
            std::free(event);
        }
        // A broken display connection ends the thread, and the counters keep their last values.
        if (xcb_connection_has_error(c))
            break;
    }
    xcb_disconnect(c);
}

} // namespace test
