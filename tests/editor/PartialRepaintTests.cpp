// Frames drawn the fast way (only what changed repainted, cached images kept) must show the same
// pixels as the same frames drawn from nothing: stale pixels are what partial repaints invite.
// The editor sits in a stand-in for its window, which keeps one picture between frames and
// draws again only the areas repainted since, as a window's backing store does.

#include "displays/WaveScope.h"
#include "editor/Drawing.h"
#include "editor/Palette.h"
#include "editor/PixelAlignedImage.h"
#include "editor/ReducedMotion.h"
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

// Pixels count as different beyond two levels in a channel; inside `looser` beyond eight: the
// scope's kept envelope is drawn in strips, and JUCE quantises a gradient's colours by its
// length, so a strip's colours may lie a few levels from the whole plot's. A stale pixel is
// tens of levels off.
Difference compare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> looser)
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
            d.pixels += channel > (looser.contains (x, y) ? 8 : 2) ? 1 : 0;
        }
    return d;
}

// The window's picture: the editor's repaints reach it as invalidated areas.
class WindowPicture
{
public:
    explicit WindowPicture (juce::Component& e) : editor (e)
    {
        holder.addAndMakeVisible (editor);
        editor.setCachedComponentImage (new PixelAlignedImage (editor));
    }

    ~WindowPicture()
    {
        editor.setCachedComponentImage (nullptr);
        holder.removeChildComponent (&editor);
    }

    // What the window shows now, once it has drawn what was repainted.
    juce::Image show()
    {
        holder.setSize (editor.getWidth(), editor.getHeight());
        return holder.createComponentSnapshot (holder.getLocalBounds(), true, 1.0f);
    }

private:
    juce::Component& editor;
    juce::Component holder;
};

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
    // Each size plays a live sequence with a theme change and a resize in it, and once more with
    // reduced motion, where the glass's body repaints only when it moved by half a unit.
    struct Run { int width, resizedWidth; bool reduced; };
    for (const auto run : { Run { 1120, 1600, false }, Run { 1600, 1120, false }, Run { 1600, 1120, true } })
    {
        test::onMessageThread ([&]
        {
            chooseReducedMotion (run.reduced);
            applyTheme (0);
            processor->prepareToPlay (48000.0, 480);
            loadPreset ("Arp Climber");
            editor->setSize (run.width, run.width * 700 / 1120);
            auto& content = editor->getContent();
            WindowPicture window (*editor);
            window.show();

            for (int frame = 0; frame < 48; ++frame)
            {
                if (frame == 16)
                    applyTheme (3);
                if (frame == 32)
                    editor->setSize (run.resizedWidth, run.resizedWidth * 700 / 1120);

                // 30 ms of a sine per frame: every display moves. From frame 24 it is louder: the
                // scope's gain steps down and its kept picture is drawn whole.
                test::playTone (*processor, 3, 220.0, frame < 24 ? 0.4f : 0.9f);
                content.tick (1.0f / 30.0f);
                const auto fast = window.show();

                CachedLayer::invalidateAll();
                repaintEverything (*editor);
                const auto whole = window.show();

                auto& scope = content.getWaveScope();
                const auto plot = (dynamic_cast<WaveScope&> (scope).getPlotArea() + scope.getPosition().toFloat())
                                      * ((float) editor->getWidth() / (float) VexotuneEditor::canvasWidth);
                const auto d = compare (fast, whole, plot.getSmallestIntegerContainer());
                // What a frame shows is captured when it is repainted, so the two agree but for
                // rounding where a repaint's edge cuts through a blend: a few pixels, a level or three.
                const int allowed = 4;
                EXPECT_LE (d.pixels, allowed) << run.width << " px wide" << (run.reduced ? ", reduced motion" : "")
                                              << ", frame " << frame << ", largest step " << d.largest;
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
                    break;
                }
            }
            chooseReducedMotion (false);
        });
    }

    // Of the 144 fast frames, those at a steady gain only scrolled the scope's kept picture and
    // drew a strip; while the gain rises after a quieter start it steps by a pixel or more a frame
    // and the picture is drawn whole (as it is in every frame drawn from nothing).
    test::onMessageThread ([&]
    {
        EXPECT_GT (dynamic_cast<WaveScope&> (editor->getContent().getWaveScope()).getStripDraws(), 40);
    });
}
} // namespace
