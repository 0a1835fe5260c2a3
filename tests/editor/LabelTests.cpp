// Labels as the window draws them: inside the frames they belong to, and readable in every theme.

#include "displays/HourglassDisplay.h"
#include "displays/WaveScope.h"
#include "editor/Palette.h"
#include "editor/VexotuneEditor.h"
#include "engine/ParameterIDs.h"
#include "tests/editor/DisplayTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/HiddenText.h"
#include "tests/support/MessageThread.h"
#include "tests/support/PixelProbes.h"
#include "tests/support/Snapshots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
namespace id = ParameterIDs;

class LabelTest : public test::EditorTest
{
protected:
    VexotuneEditor::Content& content() { return editor->getContent(); }

    // The canvas after a few idle frames, drawn as the window draws it.
    juce::Image canvas()
    {
        juce::Image image;
        test::onMessageThread ([&]
        {
            for (int frame = 0; frame < 4; ++frame)
                content().tick (1.0f / 30.0f);
            image = content().createComponentSnapshot (content().getLocalBounds(), true, 1.0f);
        });
        return image;
    }

    // The same canvas, at the same moment, drawn with fonts that leave no pixel: what lies behind
    // every label. The theme is applied again so that layers holding text draw again, and the
    // children that keep an image are repainted, as a theme change repaints them.
    juce::Image canvasWithoutText (int theme)
    {
        juce::Image image;
        test::onMessageThread ([&]
        {
            const auto drawAgain = [this, theme]
            {
                applyTheme (theme);
                for (auto* child : content().getChildren())
                    child->repaint();
            };
            const test::ScopedHiddenText hidden;
            EXPECT_TRUE (hidden.isReady()) << "the DejaVu fonts are missing";
            drawAgain();
            image = content().createComponentSnapshot (content().getLocalBounds(), true, 1.0f);
            drawAgain(); // and back to the real fonts
        });
        return image;
    }

    void useWidestLimits()
    {
        test::onMessageThread ([this]
        {
            test::setPlain (*processor, id::lowLimit, -24.0f);
            test::setPlain (*processor, id::highLimit, 24.0f);
        });
    }
};

constexpr const char* canvasChildVariable = "VEXOTUNE_LABEL_CANVAS_FOLDER";

struct Canvases
{
    juce::Image drawn, hidden; // the same moment, with its text and without
};

// Both canvases, drawn in a fresh run of this binary: the empty fonts never meet this process's
// typeface and text-layout caches, which later tests in it would otherwise draw from.
Canvases canvasesFromChildProcess (int theme, bool widestLimits)
{
    const auto folder = juce::File::createTempFile ("vexotune-label-canvas");
    folder.createDirectory();
    folder.getChildFile ("request").replaceWithText (juce::String (theme) + (widestLimits ? " widest" : ""));

    const auto home = juce::File (juce::String (std::getenv ("HOME")));
    const auto filter = "LabelTest.LabelCanvasChildDrawsBothCanvases";
    EXPECT_EQ (test::runInChildProcess (filter, home, canvasChildVariable, folder.getFullPathName()), 0);
    Canvases canvases { juce::ImageFileFormat::loadFrom (folder.getChildFile ("drawn.png")),
                        juce::ImageFileFormat::loadFrom (folder.getChildFile ("hidden.png")) };
    folder.deleteRecursively();
    EXPECT_TRUE (canvases.drawn.isValid() && canvases.hidden.isValid()) << "the child drew no canvas";
    return canvases;
}

// `drawn` with its text at `opacity`: what a label made faint would look like.
juce::Image withFaintText (const juce::Image& drawn, const juce::Image& hidden, float opacity)
{
    juce::Image faint (juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), false);
    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            faint.setPixelAt (x, y, hidden.getPixelAt (x, y).interpolatedWith (drawn.getPixelAt (x, y), opacity));
    return faint;
}

struct Label
{
    juce::String name;
    juce::Rectangle<int> area; // canvas units
};

// The labels that carry a value, where the displays put them.
std::vector<Label> valueLabels (VexotuneEditor::Content& c, float stepCount)
{
    std::vector<Label> labels;
    const auto add = [&labels] (const juce::String& name, juce::Component& owner, juce::Rectangle<float> local)
    { labels.push_back ({ name, local.getSmallestIntegerContainer() + owner.getPosition() }); };

    auto& wheel = c.getPitchWheel();
    const float ringRadius = wheel.getRingRadius(), hub = wheel.getHubRadius();
    for (const float v : { -12.0f, 12.0f })
        add ("wheel scale " + juce::String (v), wheel,
             juce::Rectangle<float> (44.0f, 16.0f).withCentre (wheel.pointAt (ringRadius + 33.0f, wheel.angleOf (v))));
    add ("wheel readout", wheel, { 14.0f, (float) wheel.getHeight() - 32.0f, 90.0f, 20.0f });
    add ("wheel unit", wheel, { wheel.getCentre().x - 0.7f * hub, wheel.getCentre().y + 0.52f * hub - 6.0f, 1.4f * hub, 12.0f });

    auto& steps = c.getStepSequencer();
    const auto grid = steps.getGridArea();
    add ("steps upper limit", steps, { grid.getX() - 48.0f, grid.getY() - 6.0f, 42.0f, 12.0f });
    add ("steps lower limit", steps, { grid.getX() - 48.0f, grid.getBottom() - 6.0f, 42.0f, 12.0f });
    add ("steps number 1", steps, { grid.getX(), grid.getBottom() + 3.0f, grid.getWidth() / stepCount, 11.0f });

    auto& scope = dynamic_cast<WaveScope&> (c.getWaveScope());
    const auto plot = scope.getPlotArea();
    const auto axis = scope.pitchAxis();
    add ("scope HI", scope, { plot.getX() + 4.0f, scope.pitchToY (axis.hi, axis) - 12.0f, 60.0f, 11.0f });
    add ("scope LO", scope, { plot.getX() + 4.0f, scope.pitchToY (axis.lo, axis) - 12.0f, 60.0f, 11.0f });
    add ("scope span", scope, { (float) scope.getWidth() - 56.0f, 9.0f, 40.0f, 18.0f });

    auto& glass = dynamic_cast<HourglassDisplay&> (c.getHourglass());
    const float h = (float) glass.getHeight(), w = (float) glass.getWidth();
    add ("glass step count", glass, { 56.0f, h - 30.0f, 40.0f, 16.0f });
    add ("glass peak", glass, { glass.glassCentre().x - 60.0f, h - 22.0f, 120.0f, 14.0f });
    add ("glass tempo", glass, { w - 126.0f, h - 19.0f, 110.0f, 14.0f });
    return labels;
}

TEST_F (LabelTest, EveryLabelThatCarriesAValueReadsInEveryTheme)
{
    // The widest limits show the darkest and the brightest pitch colours.
    useWidestLimits();

    for (int theme = 0; theme < (int) getThemes().size(); ++theme)
    {
        const auto [image, hidden] = canvasesFromChildProcess (theme, true);
        if (! image.isValid() || ! hidden.isValid())
            return;
        test::writePng (image, "labels-" + test::themeSlug (theme));
        std::vector<Label> labels;
        test::onMessageThread ([&] { labels = valueLabels (content(), test::plain (*processor, id::steps)); });
        for (const auto& label : labels)
        {
            const auto ink = test::glyphInk (image, hidden, label.area);
            const auto where = juce::String (getThemes()[(size_t) theme].name) + ": " + label.name;
            EXPECT_GE (ink.pixels, 8) << where << " draws no text";
            EXPECT_GE (ink.contrast, 3.0f) << where;
        }
    }
}

// The measure reads the text's own pixels: the same labels drawn at a third of their opacity
// fail it, though ticks, rims and traces in their boxes still stand out as much as before.
TEST_F (LabelTest, AFaintLabelFailsTheContrastMeasure)
{
    const auto [drawn, hidden] = canvasesFromChildProcess (0, false);
    ASSERT_TRUE (drawn.isValid() && hidden.isValid());
    const auto faint = withFaintText (drawn, hidden, 0.33f);
    std::vector<Label> labels;
    test::onMessageThread ([&] { labels = valueLabels (content(), test::plain (*processor, id::steps)); });

    int passedTheOldMeasure = 0;
    for (const auto& label : labels)
    {
        EXPECT_GE (test::glyphInk (drawn, hidden, label.area).contrast, 3.0f) << label.name;
        EXPECT_LT (test::glyphInk (faint, hidden, label.area).contrast, 3.0f) << label.name << ", faint";
        passedTheOldMeasure += test::labelContrast (faint, label.area) >= 3.0f ? 1 : 0;
    }
    // Where the strongest pixel of the whole box was taken, a faint label beside a mark passed.
    EXPECT_GT (passedTheOldMeasure, 0);
}

TEST_F (LabelTest, LabelsStayInsideTheShapesThatHoldThem)
{
    for (const int theme : { 0, 3 })
        for (const bool fine : { false, true })
        {
            test::onMessageThread ([this, theme, fine]
            {
                applyTheme (theme);
                test::setPlain (*processor, id::fine, fine ? 1.0f : 0.0f);
            });
            const auto image = canvas();
            const auto where = juce::String (getThemes()[(size_t) theme].name) + (fine ? ", fine" : "");
            test::onMessageThread ([&]
            {
                // No letter of the unit label reaches the hub's ring or beyond it.
                auto& wheel = content().getPitchWheel();
                const auto centre = wheel.getCentre() + wheel.getPosition().toFloat();
                const float hub = wheel.getHubRadius();
                int onTheRing = 0;
                for (int y = (int) (centre.y + 0.52f * hub - 6.0f); y < (int) (centre.y + 0.52f * hub + 6.0f); ++y)
                    for (int x = (int) (centre.x - hub - 6.0f); x < (int) (centre.x + hub + 6.0f); ++x)
                    {
                        const float distance = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom (centre);
                        if (distance > hub - 1.5f && distance < hub + 5.0f)
                            onTheRing += test::pixelsNear (image, { x, y, 1, 1 }, palette::textDim);
                    }
                EXPECT_EQ (onTheRing, 0) << where;

                // The glass's meter names keep clear of the panel's rim.
                auto& glass = content().getHourglass();
                const int labelTop = glass.getBottom() - 59;
                for (const auto& strip : { juce::Rectangle<int> (glass.getX(), labelTop, 4, 10),
                                           juce::Rectangle<int> (glass.getRight() - 4, labelTop, 4, 10) })
                    EXPECT_EQ (test::pixelsNear (image, strip, palette::textDim), 0) << where << " at x " << strip.getX();
            });
        }
    test::onMessageThread ([] { applyTheme (0); });
}
// Runs only as the child process of the tests above: draws the canvas they ask for, with and
// without its text, into the folder they name.
TEST_F (LabelTest, LabelCanvasChildDrawsBothCanvases)
{
    const char* folderPath = std::getenv (canvasChildVariable);
    if (folderPath == nullptr)
        GTEST_SKIP() << "runs as a child process of the label tests";

    const juce::File folder { juce::String (folderPath) };
    const auto request = juce::StringArray::fromTokens (folder.getChildFile ("request").loadFileAsString(), false);
    const int theme = request[0].getIntValue();
    if (request.contains ("widest"))
        useWidestLimits();
    test::onMessageThread ([theme] { applyTheme (theme); });

    const auto drawn = canvas();
    const auto hidden = canvasWithoutText (theme);
    for (const auto& [image, name] : { std::pair { drawn, "drawn.png" }, std::pair { hidden, "hidden.png" } })
    {
        juce::FileOutputStream out (folder.getChildFile (name));
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }
}
} // namespace
