#include "editor/FrameClock.h"

#include <cmath>

int FrameClock::refreshPeriodsPerTick (double refreshHz, double minimumInterval)
{
    // A hair below whole numbers, so that an interval of exactly n periods takes n, not n + 1.
    return juce::jmax (1, (int) std::ceil (minimumInterval * refreshHz - 1.0e-6));
}

#if JUCE_LINUX

// Runs while the owner is on screen, as a vblank attachment would.
class FrameClock::Ticker final : private juce::Timer, private juce::ComponentMovementWatcher
{
public:
    Ticker (juce::Component& c, std::function<void (double)> callback)
        : juce::ComponentMovementWatcher (&c), owner (c), onTick (std::move (callback))
    {
        componentPeerChanged();
    }

    void setMinimumInterval (double seconds)
    {
        minimumInterval = seconds;
        if (isTimerRunning())
            start();
    }

private:
    // Where the X server reports no refresh rate, JUCE's own vblank assumes 100 Hz. Read when the
    // window appears or moves: the screen position of a window in a host's costs a round trip.
    void readRefreshRate()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (owner.getScreenBounds());
        const double hz = display != nullptr ? display->verticalFrequencyHz.value_or (0.0) : 0.0;
        if (const double rate = hz >= 1.0 ? hz : 100.0; ! juce::exactlyEqual (rate, refreshHz))
        {
            refreshHz = rate;
            origin = -1.0; // a new grid
        }
    }

    void start()
    {
        const int milliseconds = juce::roundToInt (1000.0 * refreshPeriodsPerTick (refreshHz, minimumInterval) / refreshHz);
        if (! isTimerRunning() || getTimerInterval() != milliseconds)
            startTimer (milliseconds);
    }

    void timerCallback() override
    {
        const double now = juce::Time::getMillisecondCounterHiRes() * 0.001, period = 1.0 / refreshHz;
        if (origin < 0.0)
            origin = now;
        onTick (origin + std::round ((now - origin) / period) * period);

        // The vblank this replaces paints right after its listeners.
        if (auto* peer = owner.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    void componentPeerChanged() override
    {
        if (owner.getPeer() != nullptr)
        {
            readRefreshRate();
            start();
        }
        else
        {
            stopTimer();
        }
    }

    void componentMovedOrResized (bool wasMoved, bool) override
    {
        if (wasMoved && isTimerRunning())
        {
            readRefreshRate();
            start();
        }
    }

    void componentVisibilityChanged() override {}
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

    juce::Component& owner;
    std::function<void (double)> onTick;
    double minimumInterval = 1.0 / 31.0;
    double refreshHz = 100.0;
    double origin = -1.0;
};

FrameClock::FrameClock (juce::Component& owner, std::function<void (double)> onTick)
    : ticker (std::make_unique<Ticker> (owner, std::move (onTick)))
{
}

FrameClock::~FrameClock() = default;

void FrameClock::setMinimumInterval (double seconds)
{
    ticker->setMinimumInterval (seconds);
}

#else

FrameClock::FrameClock (juce::Component& owner, std::function<void (double)> onTick)
    : vblank (&owner, std::move (onTick))
{
}

FrameClock::~FrameClock() = default;

void FrameClock::setMinimumInterval (double) {}

#endif
