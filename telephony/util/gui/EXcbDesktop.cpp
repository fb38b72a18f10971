// X11 requests of the window operations, through Qt's xcb connection.
#include "telephony/util/gui/EXcbDesktop.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sysgui {
namespace {

// xcb replies are allocated with malloc and must be released with free; this owner does that on
// every return path.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> own(T *reply) { return Reply<T>(reply, &std::free); }

xcb_atom_t atom(const char *name)
{
    xcb_connection_t *c = connection();
    // only_if_exists is 0, so a name the server does not know yet is created. Each call is a round
    // trip; nothing is cached.
    auto reply = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool isViewable(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    auto reply = own(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // VIEWABLE means the window and all its ancestors are mapped. A dock that is unmapped, or sits
    // inside an unmapped parent, does not count.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The property's items (of 8, 16 or 32 bits) as bytes; empty when it is missing.
QByteArray property(xcb_window_t window, const char *name, xcb_atom_t type, std::uint32_t maxItems = 1024)
{
    xcb_connection_t *c = connection();
    // The length is in 32-bit units, so at most maxItems * 4 bytes are read (4096 by default) and
    // longer values are cut. A property of a type other than 'type' comes back with no value bytes
    // and reads as empty.
    auto reply = own(xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom(name), type, 0, maxItems), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    // value_len counts items of the property's format.
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      qsizetype(reply->value_len) * (reply->format / 8));
}

std::vector<std::uint32_t> cardinals(xcb_window_t window, const char *name, xcb_atom_t type)
{
    const QByteArray bytes = property(window, name, type);
    // Bytes beyond a multiple of four are dropped: 10 bytes give two values.
    std::vector<std::uint32_t> out(std::size_t(bytes.size()) / 4);
    if (!out.empty()) // memcpy must not get the null data() of an empty vector
        std::memcpy(out.data(), bytes.constData(), out.size() * 4);
    return out;
}

// A request to the window manager about 'window' (EWMH client message to the root window).
void sendToManager(xcb_window_t window, const char *message, std::uint32_t d0, std::uint32_t d1 = 0,
                   std::uint32_t d2 = 0, std::uint32_t d3 = 0, std::uint32_t d4 = 0)
{
    // Zero-initialised, so the fields not set below go out as zero.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(message);
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    event.data.data32[4] = d4;
    // EWMH managers listen on the root with both substructure masks, and propagate is 0. Nothing
    // is flushed here: moveFrame and activate flush after their requests.
    xcb_send_event(connection(), 0, rootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

// EWMH source indication of a pager: the user asked for it, so no focus-stealing rules apply.
constexpr std::uint32_t kSourcePager = 2;

} // namespace

xcb_connection_t *connection()
{
    // Null when there is no application object or its platform is not X11.
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow()
{
    // Takes the root of the first screen listed in the connection's setup.
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

// An EWMH manager keeps a window ID in this root property, so an empty read means none runs. Each
// call costs two round trips.
bool managerRuns() { return !cardinals(rootWindow(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty(); }

std::optional<QRect> frameRect(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return std::nullopt;
    // The geometry gives the client size without its border. Translating (0, 0) to the root gives
    // where the client area starts.
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    auto origin = own(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, rootWindow(), 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    // left, right, top, bottom
    std::vector<std::uint32_t> frame = cardinals(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    // Missing or short extents are padded with zeros, so a window without a frame gets only its
    // border added.
    frame.resize(4, 0);
    const int border = geometry->border_width;
    // Example: a client at (100, 50), 400 x 300, with no border and extents {2, 2, 24, 2}, gives
    // corners (98, 26) and (501, 351), a 404 x 326 frame. The -1 matches QRect's inclusive
    // corners.
    return QRect(QPoint(origin->dst_x - border - int(frame[0]), origin->dst_y - border - int(frame[2])),
                 QPoint(origin->dst_x + geometry->width + border + int(frame[1]) - 1,
                        origin->dst_y + geometry->height + border + int(frame[3]) - 1));
}

std::optional<QPoint> toRoot(xcb_window_t window, QPoint point)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return std::nullopt;
    // The request carries 16-bit coordinates, hence the casts.
    auto reply = own(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, rootWindow(), std::int16_t(point.x()), std::int16_t(point.y())),
        nullptr));
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

bool moveFrame(xcb_window_t window, QPoint topLeft)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return false;
    // With a manager, the frame is moved by a request to it. Without one, the window itself is
    // configured, and it has no frame to account for.
    if (managerRuns()) {
        // _NET_MOVERESIZE_WINDOW: north-west gravity (the frame's corner), x and y given.
        constexpr std::uint32_t northWest = 1, withX = 1u << 8, withY = 1u << 9;
        // Gravity 1 sits in bits 0-7, bits 8 and 9 say x and y are given, and the source starts at
        // bit 12: 1 | 256 | 512 | 8192 = 8961.
        sendToManager(window, "_NET_MOVERESIZE_WINDOW", northWest | withX | withY | (kSourcePager << 12),
                      std::uint32_t(topLeft.x()), std::uint32_t(topLeft.y()));
    } else {
        const std::uint32_t values[] = {std::uint32_t(topLeft.x()), std::uint32_t(topLeft.y())};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    }
    // True when the request was flushed to the server, which does not tell whether the move took
    // place.
    return xcb_flush(c) > 0;
}

std::vector<ReservedStrip> reservedStrips()
{
    std::vector<ReservedStrip> strips;
    xcb_connection_t *c = connection();
    if (!c)
        return strips;
    auto geometry = own(xcb_get_geometry_reply(c, xcb_get_geometry(c, rootWindow()), nullptr));
    if (!geometry)
        return strips;
    // Strut values are distances from the edges of the whole root window, so its size is needed to
    // turn right and bottom struts into coordinates.
    const int width = geometry->width, height = geometry->height;
    // Managed docks are in the client list; without a manager they are the root's children.
    std::vector<xcb_window_t> windows = clientWindows();
    // With a manager, the root's children are added to the client list. Sorting and unique then
    // drop windows found both ways, so no strip is counted twice.
    if (managerRuns()) {
        auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow()), nullptr));
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.get());
            windows.insert(windows.end(), children, children + xcb_query_tree_children_length(tree.get()));
        }
    }
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    for (xcb_window_t w : windows) {
        // left, right, top, bottom, then the first and last row or column of each strip
        std::vector<std::uint32_t> v = cardinals(w, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL);
        // The partial form needs all 12 values. The older 4-value form is widened to span the full
        // edge: rows 0..height-1 for left and right, columns 0..width-1 for top and bottom.
        if (v.size() < 12) {
            v = cardinals(w, "_NET_WM_STRUT", XCB_ATOM_CARDINAL);
            if (v.size() < 4)
                continue;
            v.resize(4);
            const std::uint32_t lastRow = std::uint32_t(height - 1), lastColumn = std::uint32_t(width - 1);
            v.insert(v.end(), {0, lastRow, 0, lastRow, 0, lastColumn, 0, lastColumn});
        }
        // Windows that reserve nothing, or are not shown, are skipped.
        if (!(v[0] || v[1] || v[2] || v[3]) || !isViewable(w))
            continue;
        // Values are capped at 2^20 so the int conversion and the sums below stay in range.
        const auto at = [](std::uint32_t value) { return int(std::min<std::uint32_t>(value, 1u << 20)); };
        if (v[0])
            strips.push_back({Qt::LeftEdge, QRect(QPoint(0, at(v[4])), QPoint(at(v[0]) - 1, at(v[5])))});
        if (v[1])
            strips.push_back({Qt::RightEdge, QRect(QPoint(width - at(v[1]), at(v[6])), QPoint(width - 1, at(v[7])))});
        if (v[2])
            strips.push_back({Qt::TopEdge, QRect(QPoint(at(v[8]), 0), QPoint(at(v[9]), at(v[2]) - 1))});
        if (v[3])
            strips.push_back({Qt::BottomEdge, QRect(QPoint(at(v[10]), height - at(v[3])), QPoint(at(v[11]), height - 1))});
    }
    return strips;
}

std::vector<xcb_window_t> clientWindows()
{
    std::vector<xcb_window_t> out;
    // EWMH lists this property bottom to top, as 32-bit window IDs.
    for (std::uint32_t w : cardinals(rootWindow(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW))
        out.push_back(w);
    // With a manager running, an empty list is returned as it is.
    if (!out.empty() || managerRuns())
        return out;
    // Without a manager the top-level windows are the root's children.
    xcb_connection_t *c = connection();
    // The X server lists children bottom to top, the same order as the client list.
    auto tree = own(xcb_query_tree_reply(c, xcb_query_tree(c, rootWindow()), nullptr));
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        out.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    return out;
}

QByteArray windowClass(xcb_window_t window)
{
    // Two texts: instance name and class name, each ending in NUL.
    const QList<QByteArray> parts = property(window, "WM_CLASS", XCB_ATOM_STRING).split('\0');
    // Splitting "app\0App\0" gives "app", "App" and an empty trailing part, so index 1 is the
    // class. A value without a second part gives an empty result.
    return parts.size() >= 2 ? parts[1] : QByteArray();
}

QByteArray windowTitle(xcb_window_t window)
{
    const QByteArray name = property(window, "_NET_WM_NAME", atom("UTF8_STRING"));
    // WM_NAME is asked for as STRING, so one stored as another type reads as empty.
    return name.isEmpty() ? property(window, "WM_NAME", XCB_ATOM_STRING) : name;
}

xcb_window_t transientFor(xcb_window_t window)
{
    const std::vector<std::uint32_t> owner = cardinals(window, "WM_TRANSIENT_FOR", XCB_ATOM_WINDOW);
    // The first value is the owner; without the property the result is XCB_WINDOW_NONE.
    return owner.empty() ? xcb_window_t(XCB_WINDOW_NONE) : owner[0];
}

bool isMinimised(xcb_window_t window)
{
    // ICCCM's IconicState in WM_STATE's first item is checked before the EWMH hidden state.
    constexpr std::uint32_t iconicState = 3;
    const std::vector<std::uint32_t> wmState = cardinals(window, "WM_STATE", atom("WM_STATE"));
    if (!wmState.empty() && wmState[0] == iconicState)
        return true;
    // atom() creates the name if the server lacks it; a window matches only if that atom is in its
    // state list.
    const xcb_atom_t hidden = atom("_NET_WM_STATE_HIDDEN");
    for (std::uint32_t state : cardinals(window, "_NET_WM_STATE", XCB_ATOM_ATOM))
        if (state == hidden)
            return true;
    return false;
}

void restore(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    // Mapping an iconic window asks its manager for the normal state.
    xcb_map_window(c, window);
    // The data items are action 0 (remove), the hidden atom, no second property and the source in
    // item 3.
    if (managerRuns()) {
        constexpr std::uint32_t remove = 0;
        sendToManager(window, "_NET_WM_STATE", remove, atom("_NET_WM_STATE_HIDDEN"), 0, kSourcePager);
    }
    // activate also flushes the map and state requests sent above.
    activate(window);
}

void activate(xcb_window_t window)
{
    xcb_connection_t *c = connection();
    if (managerRuns()) {
        // The data items are the source, the timestamp, and 0 for the requester's currently active
        // window.
        sendToManager(window, "_NET_ACTIVE_WINDOW", kSourcePager, XCB_CURRENT_TIME, 0);
    } else {
        // Without a manager, the window is raised and focused directly; focus falls back to
        // PointerRoot if the window stops being viewable.
        const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

} // namespace sysgui
