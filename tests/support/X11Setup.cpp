// Kept apart from the framework's headers: Xlib's macros clash with its names.
#include <X11/Xlib.h>

#include <cstdlib>

namespace thudtest
{
namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void prepareX11()
{
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == '\0')
        return;
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

} // namespace thudtest
