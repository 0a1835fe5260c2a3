#pragma once

#include "editor/Drawing.h"
#include "editor/VexoLookAndFeel.h"
#include "engine/VexotuneProcessor.h"

#include <array>

// The plug-in's window. Everything is laid out on a fixed 1120 × 700 canvas (Content) that the
// editor scales to the window's width; a vblank attachment drives all animation, at most about
// 31 frames a second.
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

    // The canvas: it paints the background, the static artwork and the status corner, and
    // will hold every control and display.
    class Content : public juce::Component
    {
    public:
        explicit Content (VexotuneProcessor&);

        // One animation frame, `dt` seconds after the previous one.
        void tick (float dt);

        void paint (juce::Graphics&) override;
        void resized() override {}

        void buildBackground();

        // The background's 26 circuit traces: seeded, so the pattern never changes.
        static void drawBackgroundTraces (juce::Graphics& g, juce::Colour colour);
        void drawStaticLayer (juce::Graphics&);
        void applyThemeChange();

        bool isIdleShown() const noexcept { return idleShown; }
        const juce::String& getStatusText() const noexcept { return statusText; }
        int getFrameCount() const noexcept { return frameCount; }

        // The status corner: the only area repainted by the status refresh.
        static juce::Rectangle<int> statusCorner (juce::Rectangle<int> bounds);

    private:
        bool updateIdle (float dt);

        VexotuneProcessor& processor;
        juce::Image backgroundImage;
        int themeGenerationSeen = 0;
        CachedLayer staticLayer;
        CachedLayer idleBadgeCache;
        std::array<CachedLayer, 3> statusLineCache;
        float statusTimer = 0.0f;
        float idleAccumulator = 0.0f;
        bool idleShown = false;
        int lastBlockCount = 0;
        int frameCount = 0;
        juce::String statusText;
    };

    Content& getContent() noexcept { return content; }

    // Called by the vblank attachment with the display's time stamp in seconds; ticks the
    // content at most about 31 times a second. Tests call it with their own clock.
    void onVBlank (double timeStamp);

private:
    VexotuneProcessor& processor;
    VexoLookAndFeel lookAndFeel;
    Content content;
    juce::VBlankAttachment vblank;
    double lastFrameTime = 0.0;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VexotuneEditor)
};
