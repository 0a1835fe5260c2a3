#pragma once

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
} // namespace test
