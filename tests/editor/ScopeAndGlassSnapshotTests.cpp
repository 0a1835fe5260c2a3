// Renders the wave scope (and the time glass) in their typical states to PNG contact sheets
// (build/snapshots/), fed by a processor that plays real audio, and probes a few pixels.

#include "displays/HourglassDisplay.h"
#include "displays/WaveScope.h"
#include "editor/Palette.h"
#include "editor/ReducedMotion.h"
#include "editor/VexoLookAndFeel.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

namespace
{
namespace id = ParameterIDs;

struct Setting
{
    juce::String id;
    float value;
};

// One state to render: parameter values, the audio to play, then optional mouse work.
template <typename Display>
struct Shot
{
    const char* caption;
    std::vector<Setting> settings;
    std::function<void (VexotuneProcessor&, Display&)> play;
    std::function<void (Display&)> interact;
};

// Plays `seconds` of a sine in blocks of up to 400 samples at 48 kHz, ticking the display every
// four blocks (1/30 s); `amplitude` gives each frame's level.
template <typename Display>
void playFor (VexotuneProcessor& processor, Display& display, double seconds, double frequency,
              const std::function<float (int)>& amplitude)
{
    const int total = juce::roundToInt (seconds * 48000.0);
    for (int done = 0, frame = 0; done < total; ++frame)
    {
        for (int block = 0; block < 4 && done < total; ++block)
        {
            const int size = juce::jmin (400, total - done);
            test::playTone (processor, 1, frequency, amplitude (frame), size);
            done += size;
        }
        display.tick (1.0f / 30.0f, false, frame % 2 == 0);
    }
}

// A swelling and fading 220 Hz tone.
template <typename Display>
void playPhrase (VexotuneProcessor& processor, Display& display, float seconds)
{
    playFor (processor, display, seconds, 220.0,
             [] (int frame) { return 0.08f + 0.35f * std::abs (std::sin (0.09f * (float) frame)); });
}

template <typename Display>
juce::Image render (const Shot<Display>& shot, juce::Rectangle<int> bounds)
{
    VexoLookAndFeel look;
    VexotuneProcessor processor;
    processor.prepareToPlay (48000.0, 400);
    processor.editorOpen = true;
    Display display (processor);
    if constexpr (std::is_same_v<Display, HourglassDisplay>)
        display.setGrainSeed (7);
    display.setLookAndFeel (&look);
    display.setBounds (bounds);
    for (const auto& setting : shot.settings)
        test::setPlain (processor, setting.id, setting.value);

    shot.play (processor, display);
    if (shot.interact)
        shot.interact (display);
    display.tick (1.0f / 30.0f, false, true);

    auto image = display.createComponentSnapshot (display.getLocalBounds());
    display.setLookAndFeel (nullptr);
    return image;
}

std::vector<Setting> operator+ (std::vector<Setting> a, const std::vector<Setting>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// The brightest pixel within one pixel of `where` (anti-aliased lines fall between pixels).
float brightest (const juce::Image& image, juce::Point<float> where)
{
    float result = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            result = juce::jmax (result, image.getPixelAt (juce::roundToInt (where.x) + dx, juce::roundToInt (where.y) + dy)
                                             .getPerceivedBrightness());
    return result;
}

std::vector<Setting> stepValues (std::initializer_list<float> values)
{
    std::vector<Setting> settings;
    int index = 0;
    for (const auto value : values)
        settings.push_back ({ VexotuneProcessor::stepParameterID (index++), value });
    return settings;
}

//==============================================================================
const std::vector<Shot<WaveScope>>& scopeShots()
{
    const auto phrase = [] (float seconds)
    { return [=] (VexotuneProcessor& p, WaveScope& s) { playPhrase (p, s, seconds); }; };
    const auto hoverAt = [] (float x)
    {
        return [=] (WaveScope& s)
        {
            test::click (s, { x, 150.0f });
            s.mouseMove (test::mouseAt (s, { x, 150.0f }, juce::ModifierKeys()));
        };
    };
    const auto zoomIn = [] (WaveScope& s)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = 1.0f;
        s.mouseWheelMove (test::mouseAt (s, { 100.0f, 100.0f }, juce::ModifierKeys()), details);
    };
    static const std::vector<Shot<WaveScope>> shots {
        { "live, steps -12..+12", stepValues ({ 0.2f, 0.85f, 0.5f, 1.0f, 0.35f, 0.0f, 0.65f, 0.5f }), phrase (4.0f), {} },
        { "frozen, hover", {}, phrase (4.0f), hoverAt (200.0f) },
        { "frozen, hover right edge", {}, phrase (4.0f), hoverAt (330.0f) },
        { "zoom 1", {}, phrase (2.0f), zoomIn },
        { "fine -0.5..+0.5", { { id::fine, 1.0f }, { id::lowLimit, -0.5f }, { id::highLimit, 0.5f } }, phrase (4.0f), {} },
        { "intensity 50%", { { id::intensity, 50.0f } }, phrase (4.0f), {} },
    };
    return shots;
}

TEST (ScopeAndGlassSnapshots, WaveScopeStatesInTwoThemes)
{
    test::onMessageThread ([]
    {
        const juce::Rectangle<int> bounds (0, 0, 360, 360);
        for (const int theme : { 0, 2 })
        {
            applyTheme (theme);
            const auto cells = test::renderContactSheet (scopeShots(), bounds, 3, "scope",
                                                         [&] (const auto& shot) { return render (shot, bounds); });

            // The readout box sits right of the cursor (x 208 … 328), or left of it near the right
            // edge (x 202 … 322): its top outline is in the column's pitch colour.
            const float boxTop = 46.0f;
            EXPECT_GT (brightest (cells[1], { 325.0f, boxTop }), 0.3f) << theme;
            EXPECT_LT (brightest (cells[1], { 205.0f, boxTop }), 0.2f) << theme;
            EXPECT_GT (brightest (cells[2], { 205.0f, boxTop }), 0.3f) << theme;
            EXPECT_LT (brightest (cells[2], { 325.0f, boxTop }), 0.2f) << theme;

            // The pulsing live dot.
            EXPECT_GT (brightest (cells[0], { 360.0f - 78.0f, 18.0f }), 0.3f) << theme;
        }
        applyTheme (0);
    });
}

//==============================================================================
const std::vector<Shot<HourglassDisplay>>& glassShots()
{
    // 4 steps of 250 ms make a 1 s cycle (no flip), 8 make 2 s (flips at each new cycle).
    const auto tone = [] (double seconds, double hz, float amplitude)
    {
        return [=] (VexotuneProcessor& p, HourglassDisplay& d) { playFor (p, d, seconds, hz, [=] (int) { return amplitude; }); };
    };
    const std::vector<Setting> oneSecond { { id::sync, 0.0f }, { id::rateMs, 250.0f }, { id::steps, 4.0f } };
    const std::vector<Setting> twoSeconds { { id::sync, 0.0f }, { id::rateMs, 250.0f }, { id::steps, 8.0f } };
    const std::vector<Setting> held { { id::automation, 0.0f }, { id::snap, 0.0f } };
    static const std::vector<Shot<HourglassDisplay>> shots {
        { "cycle 0", oneSecond, tone (2.0, 330.0, 0.3f), {} },
        { "cycle 0.5", oneSecond, tone (1.5, 330.0, 0.3f), {} },
        { "cycle 0.99", oneSecond, tone (1.99, 330.0, 0.3f), {} },
        { "mid-flip", twoSeconds, tone (2.0 + 4.0 / 30.0, 330.0, 0.3f), {} },
        { "silent", oneSecond, tone (1.5, 330.0, 0.0f), {} },
        { "loud low tone 70 Hz", oneSecond, tone (1.5, 70.0, 0.8f), {} },
        { "loud high tone 6 kHz", oneSecond, tone (1.5, 6000.0, 0.8f), {} },
        { "fine +37 cents",
          std::vector<Setting> { { id::fine, 1.0f }, { id::lowLimit, -0.5f }, { id::highLimit, 0.5f }, { id::wheel, 0.37f } } + held,
          tone (1.5, 440.0, 0.4f), {} },
        { "coarse wheel +4, 1/16", std::vector<Setting> { { id::wheel, 4.0f }, { id::division, 4.0f } } + held,
          tone (1.5, 440.0, 0.4f), {} },
        // Last: it turns reduced motion on, and the test turns it off after the sheet.
        { "reduced motion, wheel +4", oneSecond + std::vector<Setting> { { id::wheel, 4.0f } },
          [] (VexotuneProcessor& p, HourglassDisplay& d)
          {
              chooseReducedMotion (true);
              playFor (p, d, 1.5, 440.0, [] (int) { return 0.4f; });
          },
          {} },
    };
    return shots;
}

TEST (ScopeAndGlassSnapshots, TimeGlassStatesInTwoThemes)
{
    test::onMessageThread ([]
    {
        const juce::Rectangle<int> bounds (0, 0, 356, 360);
        for (const int theme : { 0, 4 })
        {
            applyTheme (theme);
            const auto cells = test::renderContactSheet (glassShots(), bounds, 3, "glass",
                                                         [&] (const auto& shot) { return render (shot, bounds); });
            chooseReducedMotion (false);

            // Sand fills the top bulb at the start of a cycle and the bottom one at its end.
            const juce::Point<float> upper (178.0f + 6.0f, 190.0f - 0.5f * 105.0f), lower (178.0f + 6.0f, 190.0f + 0.75f * 105.0f);
            EXPECT_GT (brightest (cells[0], upper), brightest (cells[2], upper) + 0.2f) << theme;
            EXPECT_GT (brightest (cells[2], lower), brightest (cells[0], lower) + 0.2f) << theme;
        }
        applyTheme (0);
    });
}
} // namespace
