// The whole editor, fed by a processor that plays a factory preset, rendered to PNGs
// (build/snapshots/) to be looked at, with a few pixel probes of what they must show.

#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/MessageThread.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
namespace id = ParameterIDs;

struct EditorShot
{
    juce::String name;
    int theme = 0;
    int width = 1120;
    std::vector<std::pair<const char*, float>> settings;
    std::function<void (VexotuneEditor::Content&)> interact;
};

int programNamed (VexotuneProcessor& processor, const juce::String& name)
{
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i) == name)
            return i;
    return -1;
}

// "Arp Climber" playing for two seconds at 30 frames a second, the test thread acting as the
// host's audio thread between frames.
juce::Image renderEditor (const EditorShot& shot)
{
    std::unique_ptr<VexotuneProcessor> processor;
    std::unique_ptr<VexotuneEditor> editor;
    test::onMessageThread ([&]
    {
        applyTheme (shot.theme);
        processor = std::make_unique<VexotuneProcessor>();
        processor->prepareToPlay (48000.0, 480);
        const int program = programNamed (*processor, "Arp Climber");
        EXPECT_GE (program, 0);
        processor->setCurrentProgram (program);
        for (const auto& [parameterID, value] : shot.settings)
            test::setPlain (*processor, parameterID, value);
        editor.reset (dynamic_cast<VexotuneEditor*> (processor->createEditor()));
        editor->setSize (shot.width, shot.width * 700 / 1120);
    });

    for (int frame = 0; frame < 60; ++frame)
    {
        test::runAudio (*processor, 3); // 30 ms of audio per 33 ms frame: the feeds never starve
        test::onMessageThread ([&] { editor->getContent().tick (1.0f / 30.0f); });
    }

    juce::Image image;
    test::onMessageThread ([&]
    {
        if (shot.interact)
            shot.interact (editor->getContent());
        editor->getContent().tick (1.0f / 30.0f);
        // Into 32-bit ARGB pixels, as a Linux window paints (a snapshot of an opaque component
        // would be RGB).
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
        editor.reset();
        processor.reset();
        applyTheme (0);
    });
    test::writePng (image, "fulleditor-" + shot.name);
    return image;
}

int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

TEST (FullEditorSnapshots, EveryThemeAtBothSizes)
{
    // Each theme reaches the background and the panels, and the large window is the small one
    // scaled: the same places show the same colours.
    std::vector<juce::Colour> backgrounds;
    for (int theme = 0; theme < (int) getThemes().size(); ++theme)
    {
        const auto small = renderEditor ({ test::themeSlug (theme), theme, 1120, {}, {} });
        const auto large = renderEditor ({ test::themeSlug (theme) + "-1600", theme, 1600, {}, {} });
        ASSERT_EQ (large.getWidth(), 1600);
        for (const auto& [x, y] : { std::pair { 560, 20 }, std::pair { 30, 420 }, std::pair { 400, 456 } })
        {
            const auto a = small.getPixelAt (x, y), b = large.getPixelAt (x * 1600 / 1120, y * 1600 / 1120);
            EXPECT_LT (std::abs (brightness (a) - brightness (b)), 60) << test::themeSlug (theme) << " at " << x << "," << y;
        }
        for (const auto& other : backgrounds)
            EXPECT_NE (small.getPixelAt (560, 20), other) << test::themeSlug (theme);
        backgrounds.push_back (small.getPixelAt (560, 20));
    }
}

TEST (FullEditorSnapshots, SwappedKnobsAndOverlays)
{
    const auto neon = renderEditor ({ "neon-plain", 0, 1120, {}, {} });
    const auto freeTime = renderEditor ({ "neon-freetime", 0, 1120, { { id::sync, 0.0f }, { id::glideSync, 0.0f } }, {} });
    const auto save = renderEditor ({ "neon-save", 0, 1120, {}, [] (auto& c) { c.getPresetBar().onSave(); } });
    const auto about = renderEditor ({ "neon-about", 0, 1120, {}, [] (auto& c) { c.getLogo().onClick(); } });

    // The RATE and GLIDE places show other knobs: their value texts differ.
    int differing = 0;
    for (int y = 670; y < 688; ++y)
        for (int x = 244; x < 408; ++x)
            differing += neon.getPixelAt (x, y) != freeTime.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 50);

    // Both sheets dim the whole editor, the knobs at the bottom included.
    for (const auto* sheet : { &save, &about })
        EXPECT_LT (brightness (sheet->getPixelAt (740, 640)), brightness (neon.getPixelAt (740, 640)));
}
} // namespace
