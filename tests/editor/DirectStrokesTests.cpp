// Level rings stroked straight into pixels, held to JUCE's own strokes of the same arcs.

#include "displays/EllipseStrokes.h"
#include "editor/PixelAlignedImage.h"
#include "tests/support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace
{
using ellipsestrokes::Ellipse;
using ellipsestrokes::Part;

const auto background = juce::Colour (0xff101a24);

juce::Image blank (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), background);
    return image;
}

// JUCE's strokes: the arcs of one path, butt ends, through a Graphics with the same transform.
juce::Image strokedByJuce (juce::Point<int> size, const juce::AffineTransform& toImage, const std::vector<Ellipse>& ellipses,
                           Part part, float width, juce::Colour colour)
{
    auto image = blank (size.x, size.y);
    juce::Graphics g (image);
    g.addTransform (toImage);
    juce::Path path;
    const float pi = juce::MathConstants<float>::pi;
    for (const auto& e : ellipses)
    {
        if (part == Part::whole)
            path.addEllipse (juce::Rectangle<float> (2.0f * e.radiusX, 2.0f * e.radiusY).withCentre (e.centre));
        else
        {
            const float from = part == Part::lowerHalf ? 0.5f * pi : -0.5f * pi;
            path.addCentredArc (e.centre.x, e.centre.y, e.radiusX, e.radiusY, 0.0f, from, from + pi, true);
        }
    }
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (width));
    return image;
}

juce::Image strokedDirectly (juce::Point<int> size, const juce::AffineTransform& toImage, const std::vector<Ellipse>& ellipses,
                             Part part, float width, juce::Colour colour, const juce::RectangleList<int>* area = nullptr)
{
    DirectPixels pixels { blank (size.x, size.y), toImage, {} };
    pixels.area = area != nullptr ? *area : juce::RectangleList<int> (pixels.image.getBounds());
    ellipsestrokes::stroke (pixels, ellipses, part, width, colour);
    return pixels.image;
}

// How far a pixel's channels are from the background, summed: its ink.
int inkOf (juce::Colour c)
{
    return std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
         + std::abs (c.getBlue() - background.getBlue());
}

struct Comparison
{
    int largestDifference = 0; // in levels of one channel
    double inkRatio = 0.0;     // direct over JUCE's
    int inkedPixelsOutsideJuces = 0; // ink where JUCE's stroke left none within a pixel
};

Comparison compare (const juce::Image& juce, const juce::Image& direct)
{
    Comparison result;
    double juceInk = 0.0, directInk = 0.0;
    for (int y = 0; y < juce.getHeight(); ++y)
        for (int x = 0; x < juce.getWidth(); ++x)
        {
            const auto a = juce.getPixelAt (x, y), b = direct.getPixelAt (x, y);
            result.largestDifference = std::max ({ result.largestDifference, std::abs (a.getRed() - b.getRed()),
                                                   std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
            juceInk += inkOf (a);
            directInk += inkOf (b);
            if (inkOf (b) > 6)
            {
                bool near = false;
                for (int dy = -1; dy <= 1 && ! near; ++dy)
                    for (int dx = -1; dx <= 1 && ! near; ++dx)
                        near = inkOf (juce.getPixelAt (juce::jlimit (0, juce.getWidth() - 1, x + dx),
                                                       juce::jlimit (0, juce.getHeight() - 1, y + dy))) > 0;
                result.inkedPixelsOutsideJuces += near ? 0 : 1;
            }
        }
    result.inkRatio = juceInk > 0.0 ? directInk / juceInk : 0.0;
    return result;
}

struct Case
{
    const char* name;
    std::vector<Ellipse> ellipses;
    Part part;
    float width, scale;
    juce::Point<float> offset;
};

TEST (EllipseStrokes, LookLikeJucesStrokesOfTheSameArcs)
{
    const auto colour = juce::Colour (0xff59e0c8).withAlpha (0.6f);
    const std::vector<Case> cases {
        { "the glass's front rings at 1x", { { { 80.0f, 40.0f }, 60.0f, 14.0f }, { { 80.0f, 62.0f }, 52.0f, 12.0f } }, Part::lowerHalf, 1.1f, 1.0f, { 0.37f, 0.81f } },
        { "back rings at 2x", { { { 80.0f, 40.0f }, 60.0f, 14.0f }, { { 80.0f, 62.0f }, 52.0f, 12.0f } }, Part::upperHalf, 1.0f, 2.0f, { 0.5f, 0.25f } },
        { "a ring near the neck, barely open", { { { 40.0f, 30.0f }, 9.0f, 2.2f } }, Part::lowerHalf, 1.1f, 1.43f, { 0.2f, 0.6f } },
        { "a cap's rim, whole", { { { 90.0f, 50.0f }, 70.0f, 15.0f } }, Part::whole, 1.2f, 1.0f, { 0.0f, 0.0f } },
        { "a round one, wider", { { { 50.0f, 50.0f }, 30.0f, 30.0f } }, Part::whole, 2.0f, 1.0f, { 0.3f, 0.3f } },
        { "two that cross, one stroke", { { { 70.0f, 40.0f }, 50.0f, 14.0f }, { { 70.0f, 48.0f }, 56.0f, 12.0f } }, Part::lowerHalf, 1.1f, 1.25f, { 0.0f, 0.5f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto toImage = juce::AffineTransform::scale (c.scale).translated (c.offset);
        const juce::Point<int> size { (int) std::ceil (190.0f * c.scale), (int) std::ceil (110.0f * c.scale) };
        const auto juceImage = strokedByJuce (size, toImage, c.ellipses, c.part, c.width, colour);
        const auto direct = strokedDirectly (size, toImage, c.ellipses, c.part, c.width, colour);
        const auto result = compare (juceImage, direct);
        EXPECT_NEAR (result.inkRatio, 1.0, 0.015);
        EXPECT_LE (result.largestDifference, 36); // of 255, on a few edge pixels of a line 60 % opaque
        EXPECT_EQ (result.inkedPixelsOutsideJuces, 0);
    }
}

// A paint owns only some of its image's pixels: the rest keep what earlier paints left.
TEST (EllipseStrokes, DrawOnlyThePixelsThePaintOwns)
{
    const auto colour = juce::Colours::white.withAlpha (0.8f);
    const std::vector<Ellipse> rings { { { 80.0f, 40.0f }, 60.0f, 14.0f }, { { 80.0f, 62.0f }, 52.0f, 12.0f } };
    const juce::Point<int> size { 190, 110 };
    const auto everywhere = strokedDirectly (size, {}, rings, Part::whole, 1.1f, colour);

    juce::RectangleList<int> owned (juce::Rectangle<int> (0, 0, 190, 110));
    owned.subtract (juce::Rectangle<int> (30, 20, 60, 45)); // a hole across both rings
    const auto inPart = strokedDirectly (size, {}, rings, Part::whole, 1.1f, colour, &owned);

    int inkedInHole = 0; // so that the hole does cross the rings
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
        {
            const bool inside = owned.containsPoint ({ x, y });
            ASSERT_EQ (inPart.getPixelAt (x, y).getARGB(), (inside ? everywhere.getPixelAt (x, y) : background).getARGB()) << x << ", " << y;
            inkedInHole += ! inside && inkOf (everywhere.getPixelAt (x, y)) > 0 ? 1 : 0;
        }
    EXPECT_GT (inkedInHole, 40);
}

// A buffered component's paint is offered its image's pixels: only those it paints again now,
// and only through its own buffer.
TEST (DirectPixels, APaintIsOfferedOnlyThePixelsItRepaints)
{
    test::onMessageThread ([]
    {
        struct Probe : juce::Component
        {
            std::optional<juce::RectangleList<int>> offered;
            void paint (juce::Graphics& g) override
            {
                const auto* pixels = DirectPixels::of (*this, g);
                offered = pixels != nullptr ? std::optional (pixels->area) : std::nullopt;
                g.fillAll (juce::Colours::black);
            }
        };
        Probe probe;
        juce::Component parent;
        parent.setSize (100, 60);
        parent.addAndMakeVisible (probe);
        probe.setBounds (10, 10, 50, 30);
        PixelAlignedImage::bufferAll ({ &probe });

        (void) parent.createComponentSnapshot (parent.getLocalBounds());
        ASSERT_TRUE (probe.offered.has_value());
        EXPECT_EQ (probe.offered->getNumRectangles(), 1);
        EXPECT_EQ (probe.offered->getBounds(), juce::Rectangle<int> (0, 0, 50, 30));

        probe.offered.reset();
        probe.repaint (5, 6, 10, 8);
        (void) parent.createComponentSnapshot (parent.getLocalBounds());
        ASSERT_TRUE (probe.offered.has_value());
        EXPECT_EQ (probe.offered->getNumRectangles(), 1);
        EXPECT_EQ (probe.offered->getBounds(), juce::Rectangle<int> (5, 6, 10, 8));

        probe.offered = juce::RectangleList<int>();
        (void) probe.createComponentSnapshot (probe.getLocalBounds()); // painted past its buffer
        EXPECT_FALSE (probe.offered.has_value());

        // Painted straight into the window, it is offered nothing; back in its image, all of it.
        auto* buffer = dynamic_cast<PixelAlignedImage*> (probe.getCachedComponentImage());
        ASSERT_NE (buffer, nullptr);
        bool straight = true;
        buffer->paintStraightWhile ([&straight] { return straight; });
        probe.offered = juce::RectangleList<int>();
        probe.repaint();
        (void) parent.createComponentSnapshot (parent.getLocalBounds());
        EXPECT_FALSE (probe.offered.has_value());
        straight = false;
        (void) parent.createComponentSnapshot (parent.getLocalBounds());
        ASSERT_TRUE (probe.offered.has_value());
        EXPECT_EQ (probe.offered->getBounds(), juce::Rectangle<int> (0, 0, 50, 30));
        probe.setCachedComponentImage (nullptr);
    });
}
} // namespace
