#pragma once

namespace test
{
// A bare X server (Xvfb, no window manager) lacks the window-manager atoms that JUCE assumes
// exist when it opens a window; interning them first lets editors open there.
void prepareHeadlessDisplay();
} // namespace test
