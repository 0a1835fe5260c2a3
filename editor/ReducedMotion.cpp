#include "editor/ReducedMotion.h"

#include "editor/Palette.h"

std::atomic<int> reducedMotionGeneration { 0 };

namespace
{
constexpr const char* reducedMotionKey = "reducedMotion";

// -1 until read from the settings file.
int& choice()
{
    static int chosen = -1;
    return chosen;
}
} // namespace

bool reducedMotion()
{
    if (choice() < 0)
        choice() = getSharedSettings().getBoolValue (reducedMotionKey, false) ? 1 : 0;
    return choice() == 1;
}

void chooseReducedMotion (bool reduced)
{
    choice() = reduced ? 1 : 0;
    auto& settings = getSharedSettings();
    settings.setValue (reducedMotionKey, reduced);
    {
        const juce::ScopedLock lock (settings.getLock());
        settings.saveIfNeeded();
    }
    reducedMotionGeneration.fetch_add (1);
}
