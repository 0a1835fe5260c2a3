#pragma once

#include <atomic>

// A quieter editor for a laptop on battery, a busy session or a user sensitive to motion: with
// reduced motion on, decorative motion stops (the time glass neither spins nor bulges and its
// sand shows the cycle as a level without falling grains, the logo does not blink or sway, glows
// do not pulse) while everything that carries information still moves (the wheel's pointer and
// readouts, the step playhead, the scope's trace, the meters, the glass's readouts), about 10
// times a second unless a mouse button is held in the window. A user turns it on from the theme
// menu ("Reduced motion"); the choice is remembered in the shared settings file and followed by
// every window of the process, like the theme.

// The remembered choice (read from the settings file once per process). Message thread.
bool reducedMotion();

// Remembers the choice at once; open windows follow on their next frame. Message thread.
void chooseReducedMotion (bool reduced);

// Counts the choice's changes, so open windows notice one by comparing one number per frame.
extern std::atomic<int> reducedMotionGeneration;
