#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace test
{
// Runs a short command; returns what it printed, or "" when it failed or took over 30 s.
inline juce::String runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    return process.waitForProcessToFinish (30000) && process.getExitCode() == 0 ? output : juce::String();
}

// Debian's xdotool, driving the suite's X server as a person would with the pointer.
inline bool xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    return process.start (command, 0) && process.waitForProcessToFinish (30000) && process.getExitCode() == 0;
}

// The xdotool commands that move the pointer to a screen point, wait a moment and click.
inline juce::StringArray clickAt (juce::Point<int> screen)
{
    return { "mousemove", juce::String (screen.x), juce::String (screen.y), "sleep", "0.2", "click", "1" };
}

// The screen bounds of the first visible window whose title matches `titlePattern` (a regular
// expression), waiting up to `seconds` for it to appear; empty when none did.
inline juce::Rectangle<int> findWindow (const juce::String& titlePattern, int seconds)
{
    const auto found = runCommand ({ "timeout", juce::String (seconds), "xdotool", "search", "--sync", "--onlyvisible",
                                     "--name", titlePattern });
    const auto window = juce::StringArray::fromLines (found.trim())[0];
    if (window.isEmpty())
        return {};

    juce::StringPairArray geometry;
    for (const auto& line : juce::StringArray::fromLines (runCommand ({ "xdotool", "getwindowgeometry", "--shell", window })))
        geometry.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
    return { geometry["X"].getIntValue(), geometry["Y"].getIntValue(), geometry["WIDTH"].getIntValue(),
             geometry["HEIGHT"].getIntValue() };
}
} // namespace test
