#pragma once

#include "bench/EditorBenchTimedCache.h"
#include "editor/VexotuneEditor.h"

#include <array>

// Times the editor and the children named in its frame order: logo, preset bar, the four dice
// (as one), wheel, time glass, scope and step editor. The editor's own paint is the window's
// paint pass; every other tally closes its pass when the editor's ends.
class EditorPaintProbes
{
public:
    enum Part { logo, presetBar, dice, wheel, timeGlass, scope, stepEditor, wholeEditor, numParts };

    explicit EditorPaintProbes (VexotuneEditor&);

    void reset();
    const std::array<PaintTally, numParts>& getTallies() const noexcept { return tallies; }

private:
    void attach (juce::Component&, Part);
    void closePass();

    std::array<PaintTally, numParts> tallies;
};
