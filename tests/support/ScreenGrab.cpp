#include "tests/support/ScreenGrab.h"

#if defined(__linux__)
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#endif

namespace test
{
juce::Image grabScreen (juce::Rectangle<int> area)
{
   #if defined(__linux__)
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.isEmpty())
        return {};

    juce::Image image;
    if (auto* pixels = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                  (unsigned int) area.getWidth(), (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto p = XGetPixel (pixels, x, y); // a 24-bit TrueColor screen: 0x00RRGGBB
                out.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                        (juce::uint8) (p & 0xff)));
            }
        XDestroyImage (pixels);
    }

    XCloseDisplay (display);
    return image;
   #else
    juce::ignoreUnused (area);
    return {};
   #endif
}
} // namespace test
