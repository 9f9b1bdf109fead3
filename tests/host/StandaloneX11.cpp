// The few Xlib calls the standalone test needs, kept apart from the framework's headers (Xlib's
// macros clash with its names): find the application's top-level window by its title, read its
// size, and ask it to close the way a window manager's close button does.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

namespace thudtest
{
namespace
{
struct Connection
{
    Display* display = XOpenDisplay (nullptr);
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

// The framework writes WM_NAME as UTF-8, which XFetchName does not return: compare the bytes.
bool titleIs (Display* display, Window window, const char* title)
{
    XTextProperty name {};
    if (XGetWMName (display, window, &name) == 0 || name.value == nullptr)
        return false;
    const bool same = name.nitems == std::strlen (title) && std::memcmp (name.value, title, name.nitems) == 0;
    XFree (name.value);
    return same;
}
} // namespace

unsigned long findViewableTopLevel (const char* title, int& width, int& height)
{
    Connection c;
    if (c.display == nullptr)
        return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (XQueryTree (c.display, DefaultRootWindow (c.display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (c.display, children[i], &attributes) != 0
                && attributes.map_state == IsViewable && titleIs (c.display, children[i], title))
            {
                found = children[i];
                width = attributes.width;
                height = attributes.height;
            }
        }
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

// The framework looks the window-manager protocol atoms up only if they already exist on the
// server, as they do wherever a window manager runs. On a bare test server nobody has created
// them yet, and an application started there would not recognise a close request.
bool createWindowManagerAtoms()
{
    Connection c;
    if (c.display == nullptr)
        return false;
    const bool made = XInternAtom (c.display, "WM_PROTOCOLS", False) != None
                      && XInternAtom (c.display, "WM_DELETE_WINDOW", False) != None;
    XSync (c.display, False);
    return made;
}

bool requestWindowClose (unsigned long window)
{
    Connection c;
    if (c.display == nullptr)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (c.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (c.display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent (c.display, window, False, NoEventMask, &event) != 0;
    XFlush (c.display);
    return sent;
}

} // namespace thudtest
