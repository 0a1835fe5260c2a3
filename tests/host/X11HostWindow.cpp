#include "tests/host/X11HostWindow.h"

#include <X11/Xlib.h>

X11HostWindow::X11HostWindow (int width, int height)
{
    auto* connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return;

    display = connection;
    window = XCreateSimpleWindow (connection, DefaultRootWindow (connection), 0, 0, (unsigned) width, (unsigned) height, 0, 0, 0);
    XStoreName (connection, window, "Vexotune test host");
    XMapWindow (connection, window);
    XSync (connection, False);
}

X11HostWindow::~X11HostWindow()
{
    if (display == nullptr)
        return;

    auto* connection = static_cast<Display*> (display);
    if (window != 0)
        XDestroyWindow (connection, window);
    XCloseDisplay (connection);
}
