#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Calls back on the display's vblanks that a frame may fall on, with their time stamps in seconds.
// Where JUCE's vblank follows the display (Windows, macOS) this is a vblank attachment: a callback
// on every vblank. On Linux JUCE's vblank is itself a timer at the display's nominal rate (100 Hz
// where the X server reports none), and each of its ticks wakes two threads whether or not a frame
// is due. There the clock is a timer at the shortest interval between frames, rounded up to whole
// refresh periods: its time stamps fall on the refresh grid, so frames come when every n-th vblank
// would have brought them, and it paints what the frame repainted before it sleeps again.
class FrameClock
{
public:
    FrameClock (juce::Component& owner, std::function<void (double timeStamp)> onTick);
    ~FrameClock();

    // The shortest time between frames the owner wants now. On Linux the callbacks come this far
    // apart, rounded up to whole refresh periods; elsewhere they come on every vblank regardless.
    void setMinimumInterval (double seconds);

    // How many refresh periods of a display at `refreshHz` make at least `minimumInterval`.
    static int refreshPeriodsPerTick (double refreshHz, double minimumInterval);

private:
   #if JUCE_LINUX
    class Ticker;
    std::unique_ptr<Ticker> ticker;
   #else
    juce::VBlankAttachment vblank;
   #endif
};
