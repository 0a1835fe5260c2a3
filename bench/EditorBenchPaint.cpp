#include "bench/EditorBenchPaint.h"

EditorPaintProbes::EditorPaintProbes (VexotuneEditor& editor)
{
    const char* names[numParts] = { "logo", "preset bar", "dice (4)", "pitch wheel", "time glass",
                                    "wave scope", "step editor", "whole editor" };
    for (int part = 0; part < numParts; ++part)
        tallies[(size_t) part].name = names[part];

    auto& content = editor.getContent();
    attach (content.getLogo(), logo);
    attach (content.getPresetBar(), presetBar);
    for (auto* die : content.getDice())
        attach (*die, dice);
    attach (content.getPitchWheel(), wheel);
    attach (content.getHourglass(), timeGlass);
    attach (content.getWaveScope(), scope);
    attach (content.getStepSequencer(), stepEditor);

    auto* whole = new TimedComponentCache (editor, tallies[wholeEditor], false);
    whole->onPainted = [this] { closePass(); };
    editor.setCachedComponentImage (whole);
}

void EditorPaintProbes::attach (juce::Component& component, Part part)
{
    const bool buffered = component.getCachedComponentImage() != nullptr;
    component.setCachedComponentImage (new TimedComponentCache (component, tallies[(size_t) part], buffered));
}

void EditorPaintProbes::closePass()
{
    for (auto& tally : tallies)
        tally.closePass();
}

void EditorPaintProbes::reset()
{
    for (auto& tally : tallies)
        tally.reset();
}
