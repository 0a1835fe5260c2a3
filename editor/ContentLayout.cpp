// Where Content's children sit on the 1120 × 700 canvas (the editor scales the whole canvas).

#include "editor/VexotuneEditor.h"

void VexotuneEditor::Content::resized()
{
    struct Placement
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };

    // Each knob of the RATE and GLIDE pairs shares its place with its twin; only one shows.
    const Placement layout[] = {
        { &logo, { 18, 6, 320, 52 } },
        { &presetBar, { 348, 12, 394, 42 } },
        { &diceSteps, { 756, 14, 84, 38 } },
        { &diceTime, { 844, 14, 84, 38 } },
        { &diceRange, { 932, 14, 84, 38 } },
        { &diceAll, { 1020, 14, 86, 38 } },
        { &pitchWheel, { 14, 70, 360, 360 } },
        { &hourglass, { 382, 70, 356, 360 } },
        { &waveScope, { 746, 70, 360, 360 } },
        { &stepSequencer, { 14, 438, 1092, 134 } },
        { &autoRunToggle, { 26, 590, 124, 28 } },
        { &tempoSyncToggle, { 26, 622, 124, 28 } },
        { &glideStepToggle, { 26, 654, 124, 28 } },
        { &stepsKnob, { 162, 584, 82, 104 } },
        { &rateSyncKnob, { 244, 584, 82, 104 } },
        { &rateMsKnob, { 244, 584, 82, 104 } },
        { &glideMsKnob, { 326, 584, 82, 104 } },
        { &glidePctKnob, { 326, 584, 82, 104 } },
        { &curveKnob, { 408, 584, 82, 104 } },
        { &snapBox, { 502, 634, 104, 30 } },
        { &grainKnob, { 616, 584, 82, 104 } },
        { &mixKnob, { 698, 584, 82, 104 } },
        { &outputKnob, { 780, 584, 82, 104 } },
        { &intensityKnob, { 872, 584, 100, 104 } },
        { &themeButton, { 988, 656, 110, 22 } },
        { &audioDeviceNotice, { 766, 204, 320, 76 } },
        { saveOverlay.get(), getLocalBounds() },
        { aboutOverlay.get(), getLocalBounds() },
    };

    for (const auto& placement : layout)
        placement.child->setBounds (placement.bounds);
}
