// Frames drawn the fast way (only what changed repainted, cached images kept) must show the same
// pixels as the same frames drawn from nothing: stale pixels are what partial repaints invite.

#include "editor/Drawing.h"
#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
void repaintEverything (juce::Component& component)
{
    component.repaint();
    for (auto* child : component.getChildren())
        repaintEverything (*child);
}

struct Difference
{
    int pixels = 0;   // differing by more than two levels in a channel
    int largest = 0;  // the largest difference in any channel
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = da.getPixelColour (x, y), pb = db.getPixelColour (x, y);
            const int channel = juce::jmax (std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                            std::abs (pa.getBlue() - pb.getBlue()));
            d.largest = juce::jmax (d.largest, channel);
            d.pixels += channel > 2 ? 1 : 0;
        }
    return d;
}

class PartialRepaintTest : public test::EditorTest
{
protected:
    void loadPreset (const juce::String& name)
    {
        for (int i = 0; i < processor->getNumPrograms(); ++i)
            if (processor->getProgramName (i) == name)
                processor->setCurrentProgram (i);
    }
};

TEST_F (PartialRepaintTest, LiveFramesMatchFramesDrawnFromNothing)
{
    // Each size plays a live sequence with a theme change and a resize in it.
    struct Run { int width, resizedWidth; };
    for (const auto run : { Run { 1120, 1600 }, Run { 1600, 1120 } })
    {
        test::onMessageThread ([&]
        {
            applyTheme (0);
            processor->prepareToPlay (48000.0, 480);
            loadPreset ("Arp Climber");
            editor->setSize (run.width, run.width * 700 / 1120);
            auto& content = editor->getContent();

            for (int frame = 0; frame < 48; ++frame)
            {
                if (frame == 16)
                    applyTheme (3);
                if (frame == 32)
                    editor->setSize (run.resizedWidth, run.resizedWidth * 700 / 1120);

                test::runAudio (*processor, 3); // 30 ms of a sine per frame: every display moves
                content.tick (1.0f / 30.0f);
                const auto bounds = editor->getLocalBounds();
                const auto fast = editor->createComponentSnapshot (bounds, true, 1.0f);

                CachedLayer::invalidateAll();
                repaintEverything (*editor);
                const auto whole = editor->createComponentSnapshot (bounds, true, 1.0f);

                const auto d = compare (fast, whole);
                const int allowed = fast.getWidth() * fast.getHeight() / 2000; // 0.05 % of the window
                EXPECT_LE (d.pixels, allowed) << run.width << " px wide, frame " << frame << ", largest step " << d.largest;
                if (d.pixels > allowed)
                {
                    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);
                    for (const auto& [name, image] : { std::pair { "fast", fast }, std::pair { "whole", whole } })
                    {
                        juce::FileOutputStream out (folder.getChildFile (juce::String ("partial-") + name + ".png"));
                        out.setPosition (0);
                        out.truncate();
                        juce::PNGImageFormat().writeImageToStream (image, out);
                    }
                    return;
                }
            }
        });
    }
}
} // namespace
