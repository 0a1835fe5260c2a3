#pragma once

#include "displays/HourglassDisplay.h"
#include "displays/PitchWheel.h"
#include "displays/StepSequencer.h"
#include "displays/WaveScope.h"
#include "editor/AboutOverlay.h"
#include "editor/AudioDeviceNotice.h"
#include "editor/DiceButton.h"
#include "editor/Drawing.h"
#include "editor/FrameClock.h"
#include "editor/PresetBar.h"
#include "editor/RobotLogo.h"
#include "editor/SaveOverlay.h"
#include "editor/ThemeButton.h"
#include "editor/VexoKnob.h"
#include "editor/VexoLookAndFeel.h"
#include "engine/VexotuneProcessor.h"

#include <array>
#include <memory>

// The plug-in's window. Everything is laid out on a fixed 1120 × 700 canvas (Content) that the
// editor scales to the window's width; the display's vblanks (a frame clock) drive all animation,
// at most about 31 frames a second.
class VexotuneEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int canvasWidth = 1120;
    static constexpr int canvasHeight = 700;
    static constexpr int minimumWidth = 672;
    static constexpr int maximumWidth = 2016;

    explicit VexotuneEditor (VexotuneProcessor&);
    ~VexotuneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // The canvas: the background, the static artwork, the status corner and every control and
    // display. The children are members in painting order; the two overlays come last.
    class Content : public juce::Component
    {
    public:
        explicit Content (VexotuneProcessor&);

        // One animation frame, `dt` seconds after the previous one.
        void tick (float dt);

        void paint (juce::Graphics&) override;
        void resized() override; // ContentLayout.cpp

        void buildBackground();

        // The background's 26 circuit traces: seeded, so the pattern never changes.
        static void drawBackgroundTraces (juce::Graphics& g, juce::Colour colour);
        void drawStaticLayer (juce::Graphics&);
        void applyThemeChange();

        // Shows the RATE and GLIDE knob of each pair that "sync" and "glideSync" select.
        void updateSyncVisibility();

        // The children's share of a frame, in the order logo, preset bar, dice, wheel, time glass,
        // scope, step editor, then the knob pairs. A template so that tests can run it over
        // stand-ins that record the calls (ContentFrameOrder.h).
        template <typename Children>
        static void tickChildren (Children& children, float dt, bool idle);

        bool isIdleShown() const noexcept { return idleShown; }
        const juce::String& getStatusText() const noexcept { return statusText; }
        int getFrameCount() const noexcept { return frameCount; }
        const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }

        // The status corner: the only area repainted by the status refresh.
        static juce::Rectangle<int> statusCorner (juce::Rectangle<int> bounds);

        // The children, for tests and tools; each group in member order.
        RobotLogo& getLogo() noexcept { return logo; }
        juce::TooltipWindow* getTooltipWindow() noexcept { return tooltipWindow.get(); }
        PresetBar& getPresetBar() noexcept { return presetBar; }
        std::array<DiceButton*, 4> getDice() noexcept { return { &diceSteps, &diceTime, &diceRange, &diceAll }; }
        PitchWheel& getPitchWheel() noexcept { return pitchWheel; }
        juce::Component& getHourglass() noexcept { return hourglass; }
        juce::Component& getWaveScope() noexcept { return waveScope; }
        StepSequencer& getStepSequencer() noexcept { return stepSequencer; }
        std::array<juce::ToggleButton*, 3> getToggles() noexcept { return { &autoRunToggle, &tempoSyncToggle, &glideStepToggle }; }
        std::array<VexoKnob*, 10> getKnobs() noexcept
        {
            return { &stepsKnob, &rateSyncKnob, &rateMsKnob, &glideMsKnob, &glidePctKnob,
                     &curveKnob, &grainKnob, &mixKnob, &outputKnob, &intensityKnob };
        }
        juce::ComboBox& getSnapBox() noexcept { return snapBox; }
        SaveOverlay& getSaveOverlay() noexcept { return *saveOverlay; }
        AboutOverlay& getAboutOverlay() noexcept { return *aboutOverlay; }
        ThemeButton& getThemeButton() noexcept { return themeButton; }
        AudioDeviceNotice& getAudioDeviceNotice() noexcept { return audioDeviceNotice; }

    private:
        using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

        bool updateIdle (float dt);
        void updateAudioDeviceNotice();
        void updateTooltipWindow();
        bool isOn (const char* parameterID) const;
        bool syncVisibilityIsStale() const;

        // Construction steps (ContentWiring.cpp).
        void addChildrenAndBuffer();
        void attachTogglesAndSnapBox();
        void wireDice();
        void addOverlays();

        VexotuneProcessor& processor;
        PlainValues raw { processor.parameters };
        juce::Image backgroundImage;
        juce::uint64 backgroundBuilds = 0; // the canvas layer is drawn again after each build
        RobotLogo logo;
        PresetBar presetBar;
        DiceButton diceSteps, diceTime, diceRange, diceAll;
        PitchWheel pitchWheel;
        HourglassDisplay hourglass;
        WaveScope waveScope;
        StepSequencer stepSequencer;
        juce::ToggleButton autoRunToggle, tempoSyncToggle, glideStepToggle;
        std::unique_ptr<ButtonAttachment> autoRunAttachment, tempoSyncAttachment, glideStepAttachment;
        VexoKnob stepsKnob, rateSyncKnob, rateMsKnob, glideMsKnob, glidePctKnob, curveKnob, grainKnob, mixKnob,
                 outputKnob, intensityKnob;
        juce::ComboBox snapBox;
        std::unique_ptr<juce::ComboBoxParameterAttachment> snapAttachment;
        std::unique_ptr<SaveOverlay> saveOverlay;
        std::unique_ptr<AboutOverlay> aboutOverlay;
        // Exists only while the pointer is over the editor: it polls the pointer on two timers.
        std::unique_ptr<juce::TooltipWindow> tooltipWindow;
        ThemeButton themeButton;
        AudioDeviceNotice audioDeviceNotice;
        int themeGenerationSeen = 0;
        CachedLayer staticLayer;
        CachedLayer idleBadgeCache;
        std::array<CachedLayer, 3> statusLineCache;
        float statusTimer = 0.0f;
        float idleAccumulator = 0.0f;
        bool syncShown = true;
        bool glideSyncShown = true;
        bool idleShown = false;
        int lastBlockCount = 0;
        int frameCount = 0;
        juce::String statusText;
    };

    Content& getContent() noexcept { return content; }

    // Called by the frame clock with the display's time stamp in seconds; ticks the
    // content at most about 31 times a second (15 with reduced motion, unless a button is held
    // in the window), and less often when painting a frame takes over half of the time between
    // frames. Tests call it with their own clock.
    void onVBlank (double timeStamp);

private:
    // Puts the window on the renderer the user chose ("Software drawing", Windows only).
    void applyRendererChoice();

    VexotuneProcessor& vexotuneProcessor; // the base class keeps a plain AudioProcessor&
    VexoLookAndFeel lookAndFeel;
    Content content;
    FrameClock frameClock;
    int softwareDrawingGenerationSeen = 0;
    double lastFrameTime = 0.0;
    double paintSecondsSinceFrame = 0.0; // the canvas's paints since the last frame
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexotuneEditor)
};
