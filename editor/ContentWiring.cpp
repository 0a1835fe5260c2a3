// Content's children: construction, attachments, callbacks and the RATE / GLIDE knob pairs.

#include "editor/VexotuneEditor.h"

#include "editor/Palette.h"
#include "editor/PixelAlignedImage.h"
#include "engine/ParameterIDs.h"
#include "engine/Parameters.h"

namespace id = ParameterIDs;

VexotuneEditor::Content::Content (VexotuneProcessor& p)
    : processor (p),
      logo (p),
      presetBar (p),
      diceSteps ("STEPS", &palette::accent4),
      diceTime ("TIME", &palette::accent),
      diceRange ("RANGE", &palette::accent3),
      diceAll ("ALL", &palette::accent2),
      pitchWheel (p),
      hourglass (p),
      waveScope (p),
      stepSequencer (p),
      autoRunToggle ("AUTO RUN"),
      tempoSyncToggle ("TEMPO SYNC"),
      glideStepToggle ("GLIDE % STEP"),
      stepsKnob (p, id::steps, "STEPS", &palette::accent4, "Number of steps in the pattern", false),
      rateSyncKnob (p, id::division, "RATE", &palette::accent, "Step length, locked to the host tempo", false),
      rateMsKnob (p, id::rateMs, "RATE", &palette::accent, "Step length in milliseconds (free time)", false),
      glideMsKnob (p, id::glide, "GLIDE", &palette::accent3, "Glide time in milliseconds", false),
      glidePctKnob (p, id::glidePct, "GLIDE", &palette::accent3,
                    "Glide length as a % of each step: 0 = hard snap, 50 = arrives half-way through the step", false),
      curveKnob (p, id::glideCurve, "CURVE", &palette::accent3,
                 "Glide shape: left = creeps then SNAPS in late, centre = NATURAL S-curve, right = leaves fast, lands SOFT",
                 true),
      grainKnob (p, id::grain, "GRAIN", &palette::accent2, "Shifter window. Small = tight and robotic, large = smooth", false),
      mixKnob (p, id::mix, "MIX", &palette::accent, "Dry / wet (phase-aligned)", false),
      outputKnob (p, id::output, "OUTPUT", &palette::accent4, "Output level", true),
      intensityKnob (p, id::intensity, "INTENSITY", &palette::accent5,
                     "Master depth: scales every shift and both limits. Keeps a preset's shape, moves less.", false)
{
    loadThemeFromSettings();

    addChildrenAndBuffer();
    attachTogglesAndSnapBox();
    wireDice();
    addOverlays();

    updateAudioDeviceNotice();
    presetBar.onSave = [this] { saveOverlay->open(); };
    logo.onClick = [this]
    {
        aboutOverlay->setVisible (true);
        aboutOverlay->toFront (false); // a help sheet: the keyboard focus stays where it was
    };
    updateSyncVisibility();

    setOpaque (true);
    themeGenerationSeen = themeGeneration.load();
    setSize (canvasWidth, canvasHeight);
    buildBackground();
    logo.backgroundImage = &backgroundImage; // the logo is not buffered: it draws its own backdrop
}

void VexotuneEditor::Content::addChildrenAndBuffer()
{
    for (auto* child : std::initializer_list<juce::Component*> {
             &logo, &presetBar, &diceSteps, &diceTime, &diceRange, &diceAll, &pitchWheel, &hourglass, &waveScope,
             &stepSequencer, &autoRunToggle, &tempoSyncToggle, &glideStepToggle })
        addAndMakeVisible (child);
    for (auto* knob : getKnobs())
        addAndMakeVisible (knob);
    addAndMakeVisible (snapBox);
    addAndMakeVisible (themeButton);
    addChildComponent (audioDeviceNotice);

    // The controls keep an image of themselves, so one that does not repaint costs nothing per
    // frame. The animated logo and displays draw straight into the window: they repaint what
    // moved on nearly every frame, where an image would only add a copy of it.
    PixelAlignedImage::bufferAll ({ &themeButton, &presetBar, &diceSteps, &diceTime, &diceRange, &diceAll, &autoRunToggle,
                                    &tempoSyncToggle, &glideStepToggle, &snapBox });
    for (auto* knob : getKnobs())
        PixelAlignedImage::bufferAll ({ knob });

    // A child's image covers its edge pixels only in part: composed over the canvas, that edge
    // blends with the background.
    for (auto* child : getChildren())
        if (child->getCachedComponentImage() != nullptr)
            child->setOpaque (false);
}

void VexotuneEditor::Content::attachTogglesAndSnapBox()
{
    auto& tree = processor.parameters;
    autoRunAttachment = std::make_unique<ButtonAttachment> (tree, id::automation, autoRunToggle);
    tempoSyncAttachment = std::make_unique<ButtonAttachment> (tree, id::sync, tempoSyncToggle);
    glideStepAttachment = std::make_unique<ButtonAttachment> (tree, id::glideSync, glideStepToggle);

    setAccent (autoRunToggle, &palette::accent4);
    setAccent (tempoSyncToggle, &palette::accent);
    setAccent (glideStepToggle, &palette::accent3);
    autoRunToggle.setTooltip ("Run the step automation. Off = the wheel alone drives the pitch");
    tempoSyncToggle.setTooltip ("Lock steps to the host tempo grid (off = milliseconds)");
    glideStepToggle.setTooltip ("Glide length follows the step length (% of step) instead of milliseconds");

    snapBox.addItemList (snapModeNames(), 1);
    snapBox.setTooltip ("Quantise the pitch: semitones, a scale, fifths or octaves. Steps aside automatically when "
                        "the range is too small to hold two notes (precision ranges).");
    if (auto* snap = tree.getParameter (id::snap))
        snapAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (*snap, snapBox, tree.undoManager);
}

void VexotuneEditor::Content::wireDice()
{
    diceSteps.setTooltip ("Randomise the step pitches (within the limits and snap)");
    diceTime.setTooltip ("Randomise step count, rate and glide");
    diceRange.setTooltip ("Randomise the low / high limits");
    diceAll.setTooltip ("Randomise everything except mix, output and intensity");

    diceSteps.onClick = [this] { processor.randomiseSteps(); };
    diceTime.onClick = [this] { processor.randomiseTime(); };
    diceRange.onClick = [this] { processor.randomiseRange(); };
    diceAll.onClick = [this] { processor.randomiseAll(); };
}

void VexotuneEditor::Content::addOverlays()
{
    saveOverlay = std::make_unique<SaveOverlay> (processor);
    aboutOverlay = std::make_unique<AboutOverlay>();
    addChildComponent (*saveOverlay); // added last and hidden: when shown they cover everything
    addChildComponent (*aboutOverlay);
}

bool VexotuneEditor::Content::isOn (const char* parameterID) const
{
    return raw (parameterID) > 0.5f; // a missing switch reads as off
}

bool VexotuneEditor::Content::syncVisibilityIsStale() const
{
    return isOn (id::sync) != syncShown || isOn (id::glideSync) != glideSyncShown;
}

void VexotuneEditor::Content::updateSyncVisibility()
{
    syncShown = isOn (id::sync);
    rateSyncKnob.setVisible (syncShown);
    rateMsKnob.setVisible (! syncShown);

    glideSyncShown = isOn (id::glideSync);
    glidePctKnob.setVisible (glideSyncShown);
    glideMsKnob.setVisible (! glideSyncShown);
}
