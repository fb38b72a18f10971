// The desktop's layout for the monitor tests: two RandR monitors, and docks of another X client.
#pragma once

#include <cstring>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace desktop {

// Splits the 1280 x 800 screen into two RandR monitors, Left (primary) and
// Right, 640 pixels wide each, and removes them again.
class TwoMonitors {
public:
    TwoMonitors() : d_(XOpenDisplay(nullptr)), root_(DefaultRootWindow(d_))
    {
        remove(); // left over by a run that was killed
        XRRScreenResources *res = XRRGetScreenResourcesCurrent(d_, root_);
        add("Left", 0, res->noutput ? res->outputs[0] : None, true);
        add("Right", 640, None, false);
        XRRFreeScreenResources(res);
        XSync(d_, False);
    }
    ~TwoMonitors()
    {
        remove();
        XCloseDisplay(d_);
    }

private:
    void add(const char *name, int x, RROutput output, bool primary)
    {
        XRRMonitorInfo *m = XRRAllocateMonitor(d_, output != None ? 1 : 0);
        m->name = XInternAtom(d_, name, False);
        m->primary = primary;
        m->x = x;
        m->y = 0;
        m->width = 640;
        m->height = 800;
        m->mwidth = 169;
        m->mheight = 212;
        if (output != None)
            m->outputs[0] = output;
        XRRSetMonitor(d_, root_, m);
        XRRFreeMonitors(m);
    }
    void remove()
    {
        int count = 0;
        XRRMonitorInfo *list = XRRGetMonitors(d_, root_, False, &count);
        for (int i = 0; i < count; ++i) {
            char *name = XGetAtomName(d_, list[i].name);
            if (std::strcmp(name, "Left") == 0 || std::strcmp(name, "Right") == 0)
                XRRDeleteMonitor(d_, root_, list[i].name);
            XFree(name);
        }
        XRRFreeMonitors(list);
        XSync(d_, False);
    }

    Display *d_;
    Window root_;
};

// A dock window of another X client along one edge of the 1280 x 800
// screen, reserving its thickness over the columns or rows first..last.
class Dock {
public:
    enum Edge { Left, Right, Top, Bottom };
    Dock(Edge edge, int thickness, int first, int last) : d_(XOpenDisplay(nullptr))
    {
        const int length = last - first + 1;
        int x = first, y = first, w = length, h = length;
        switch (edge) {
        case Left: x = 0, w = thickness; break;
        case Right: x = 1280 - thickness, w = thickness; break;
        case Top: y = 0, h = thickness; break;
        case Bottom: y = 800 - thickness, h = thickness; break;
        }
        w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), x, y, unsigned(w), unsigned(h), 0, 0, 0);
        const Atom dock = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(d_, w_, XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&dock), 1);
        // left, right, top, bottom, then the first and last row or column of each strip
        long strut[12] = {};
        strut[edge] = thickness;
        strut[4 + 2 * edge] = first;
        strut[5 + 2 * edge] = last;
        XChangeProperty(d_, w_, XInternAtom(d_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(strut), 12);
        XMapWindow(d_, w_);
        XSync(d_, False);
    }
    ~Dock()
    {
        XDestroyWindow(d_, w_);
        XCloseDisplay(d_);
    }
    // Shown, and listed by the window manager among its clients.
    bool managed()
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d_, w_, &a) || a.map_state != IsViewable)
            return false;
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char *data = nullptr;
        bool listed = false;
        if (XGetWindowProperty(d_, DefaultRootWindow(d_), XInternAtom(d_, "_NET_CLIENT_LIST", False), 0, 4096, False,
                               XA_WINDOW, &type, &format, &count, &after, &data) == Success && data) {
            const auto *windows = reinterpret_cast<const unsigned long *>(data);
            for (unsigned long i = 0; i < count; ++i)
                listed = listed || windows[i] == w_;
            XFree(data);
        }
        return listed;
    }

private:
    Display *d_;
    Window w_;
};

} // namespace desktop
