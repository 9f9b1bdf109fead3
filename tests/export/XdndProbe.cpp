// Kept apart from the framework's headers: Xlib's macros clash with its names.
#include <X11/Xlib.h>

namespace exporttest
{

// Whether some window owns the XdndSelection, i.e. an X drag-and-drop source is active.
bool xdndSelectionOwned()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const Atom selection = XInternAtom (display, "XdndSelection", False);
    const bool owned = XGetSelectionOwner (display, selection) != None;
    XCloseDisplay (display);
    return owned;
}

// Gives the selection back to nobody, so that a later check starts from a clean server.
void clearXdndSelection()
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    XSetSelectionOwner (display, XInternAtom (display, "XdndSelection", False), None, CurrentTime);
    XSync (display, False);
    XCloseDisplay (display);
}

} // namespace exporttest
