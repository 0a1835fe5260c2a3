#pragma once

// A plain top-level window on the X server (DISPLAY), for a plug-in's editor to embed into, as a
// host's plug-in window is. Xlib stays in the .cpp: its macros clash with the SDK's and JUCE's names.
class X11HostWindow
{
public:
    X11HostWindow (int width, int height);
    ~X11HostWindow();

    bool isOpen() const noexcept { return window != 0; }
    unsigned long id() const noexcept { return window; }

    X11HostWindow (const X11HostWindow&) = delete;
    X11HostWindow& operator= (const X11HostWindow&) = delete;

private:
    void* display = nullptr;
    unsigned long window = 0;
};
