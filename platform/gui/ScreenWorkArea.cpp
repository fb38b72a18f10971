// ScreenWorkArea: the part of a screen that windows may use, without the panels and docks on it.
#include "platform/gui/ScreenWorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T> Reply<T> own(T *reply) { return Reply<T>(reply, &std::free); }

// The root window's 32-bit property as numbers; empty when it is missing.
std::vector<std::uint32_t> rootCardinals(xcb_connection_t *c, const char *name)
{
    auto atom = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(std::strlen(name)), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto reply = own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_CARDINAL, 0, 1024), nullptr));
    if (!reply || reply->format != 32)
        return {};
    std::vector<std::uint32_t> out(reply->value_len);
    if (!out.empty())
        std::memcpy(out.data(), xcb_get_property_value(reply.get()), out.size() * 4);
    return out;
}

// The manager's work area of the desktop shown, in the X server's pixels.
std::optional<QRect> managersWorkArea()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return std::nullopt;
    const std::vector<std::uint32_t> areas = rootCardinals(c, "_NET_WORKAREA");
    const std::vector<std::uint32_t> current = rootCardinals(c, "_NET_CURRENT_DESKTOP");
    std::size_t desktop = current.empty() ? 0 : current.front();
    if ((desktop + 1) * 4 > areas.size())
        desktop = 0;
    if (areas.size() < 4)
        return std::nullopt;
    const std::uint32_t *a = areas.data() + desktop * 4;
    return QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
}

} // namespace

QRect ScreenWorkArea(const QScreen *screen)
{
    const QRect available = screen->availableGeometry();
    if (QGuiApplication::screens().size() < 2 || available != screen->geometry())
        return available;
    const std::optional<QRect> managers = managersWorkArea();
    if (!managers)
        return available;
    // Qt keeps a screen's top-left corner in the server's pixels and divides only its size by the ratio.
    const qreal ratio = screen->devicePixelRatio();
    const QPoint origin = available.topLeft();
    const QRect native(origin, QSize(int(std::lround(available.width() * ratio)),
                                     int(std::lround(available.height() * ratio))));
    const QRect part = native & *managers;
    if (part.isEmpty())
        return available;
    // Inwards to whole pixels of Qt's: the area never reaches under a panel.
    const int left = origin.x() + int(std::ceil((part.left() - origin.x()) / ratio));
    const int top = origin.y() + int(std::ceil((part.top() - origin.y()) / ratio));
    const int right = origin.x() + int(std::floor((part.x() + part.width() - origin.x()) / ratio));
    const int bottom = origin.y() + int(std::floor((part.y() + part.height() - origin.y()) / ratio));
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & available;
}
