#include "tests/support/HeadlessDisplay.h"

#include <initializer_list>

#if defined(__linux__)
 #include <X11/Xlib.h>
#endif

namespace test
{
void prepareHeadlessDisplay()
{
   #if defined(__linux__)
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ICON" })
        XInternAtom (display, name, False);

    // The connection stays open: an X server without clients resets and forgets its atoms.

   #endif
}
} // namespace test
