#pragma once

#include "editor/VexotuneEditor.h"

// The order matters: the logo and the wheel read the pitch before the displays that plot it,
// the time glass and the scope share one even-frame flag (they split their heavier work over
// two frames), and the knob pairs follow "sync" and "glideSync" last, whoever changed them.
template <typename Children>
void VexotuneEditor::Content::tickChildren (Children& children, float dt, bool idle)
{
    children.logo.tick (dt, idle);
    children.presetBar.tick (dt);
    children.diceSteps.tick (dt);
    children.diceTime.tick (dt);
    children.diceRange.tick (dt);
    children.diceAll.tick (dt);
    children.pitchWheel.tick (dt, idle);

    children.frameCount += 1;
    const bool evenFrame = children.frameCount % 2 == 0;
    children.hourglass.tick (dt, idle, evenFrame);
    children.waveScope.tick (dt, idle, evenFrame);
    children.stepSequencer.tick (dt, idle);

    if (children.syncVisibilityIsStale())
        children.updateSyncVisibility();
}
