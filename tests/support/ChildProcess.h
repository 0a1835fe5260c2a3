#pragma once

#include "editor/Palette.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace test
{
// Runs this test binary again as a fresh process, for the tests matching `filter`, with HOME
// set to `home` (so it reads that folder's settings) and one extra environment variable.
// Returns the child's exit status (0 when its tests passed).
inline int runInChildProcess (const juce::String& filter, const juce::File& home, const juce::String& variable,
                              const juce::String& value)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto command = "env VEXOTUNE_KEEP_HOME=1 HOME=" + home.getFullPathName().quoted() + " " + variable + "="
                       + value.quoted() + " " + self.getFullPathName().quoted() + " --gtest_filter=" + filter;
    return std::system (command.toRawUTF8());
}

// A fresh home folder whose shared settings file holds `theme` (deleted by the caller);
// an invalid File when it could not be written.
inline juce::File homeWithSavedTheme (const juce::String& theme)
{
    const auto home = juce::File::createTempFile ("vexotune-theme-home");
    const auto settings = home.getChildFile ("Vexotune/Vexotune.settings");
    if (! settings.getParentDirectory().createDirectory())
        return {};

    juce::PropertiesFile file (settings, sharedSettingsOptions());
    file.setValue ("theme", theme);
    return file.save() ? home : juce::File();
}
} // namespace test
