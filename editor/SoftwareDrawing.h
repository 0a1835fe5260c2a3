#pragma once

#include <atomic>

namespace juce
{
class ComponentPeer;
}

// JUCE's software renderer in place of Direct2D, for Windows systems whose Direct2D draws nothing
// (a black editor; wine is one). A user turns it on from the theme menu ("Software drawing"); the
// choice is remembered in the shared settings file and applies to every window of the process.
// VEXOTUNE_SOFTWARE_RENDERER=1 in the environment also turns it on. Elsewhere there is only one
// renderer, and the menu does not offer the choice.

// Whether this platform has the choice (Windows).
bool softwareDrawingOffered();

// The user's remembered choice (read from the settings file once per process). Message thread.
bool softwareDrawingChosen();

// Remembers the choice at once and tells every open window to change renderer. Message thread.
void chooseSoftwareDrawing (bool useSoftware);

// Whether windows draw with the software renderer now: offered, and chosen or asked for by the
// environment. Every image the editor draws into is then a plain software image.
bool softwareRendererRequested();

// Puts a window on the renderer the choice asks for (Windows; elsewhere it does nothing): the
// software renderer, else the window's own (Direct2D).
void putOnChosenRenderer (juce::ComponentPeer&);

// Counts the choice's changes, so open windows notice one by comparing one number per frame.
extern std::atomic<int> softwareDrawingGeneration;
