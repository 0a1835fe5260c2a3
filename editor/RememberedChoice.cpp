#include "editor/RememberedChoice.h"

#include "editor/Palette.h"

bool RememberedChoice::isChosen()
{
    if (value < 0)
        value = getSharedSettings().getBoolValue (key, false) ? 1 : 0;
    return value == 1;
}

void RememberedChoice::choose (bool chosen)
{
    value = chosen ? 1 : 0;
    auto& settings = getSharedSettings();
    settings.setValue (key, chosen);
    const juce::ScopedLock lock (settings.getLock());
    settings.saveIfNeeded();
}
