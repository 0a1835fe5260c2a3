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

    auto* whole = new TimedComponentCache (editor, tallies[wholeEditor], nullptr);
    whole->onPainted = [this] { closePass(); };
    editor.setCachedComponentImage (whole);
}

void EditorPaintProbes::attach (juce::Component& component, Part part)
{
    // The component's own image goes when the stand-in takes its place: the stand-in copies it first.
    const auto* buffered = dynamic_cast<const PixelAlignedImage*> (component.getCachedComponentImage());
    jassert (buffered != nullptr || component.getCachedComponentImage() == nullptr);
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
