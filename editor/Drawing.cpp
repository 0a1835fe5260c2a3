#include "editor/Drawing.h"

#include "editor/DirectPixels.h"
#include "editor/Palette.h"
#include "editor/SoftwareDrawing.h"

#include <cstring>

namespace
{
// Limited before the cast, since a value beyond a byte would not survive it: 1.2 gives 255, and
// 0.1925 gives 49.
juce::uint8 alphaByte (float alpha)
{
    return (juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f);
}

// Each of `count` pixels of `source` over the one at `dest`, as JUCE's renderer blends an image.
void blendPixels (juce::PixelARGB* dest, const juce::PixelARGB* source, int count) noexcept
{
   #if JUCE_VEXOTUNE_SIMD_ROWS
    juce::RenderingHelpers::EdgeTableFillers::blendRow (dest, source, count);
   #else
    for (int i = 0; i < count; ++i)
        dest[i].blend (source[i]);
   #endif
}

// Carries on from the hash passed in, so a key depends on the order of its values. Bits are
// hashed, not numbers: 0.0 and -0.0 differ.
juce::uint64 fnv1a (juce::uint64 hash, double value)
{
    juce::uint8 bytes[8];
    juce::uint64 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    for (int i = 0; i < 8; ++i)
        bytes[i] = (juce::uint8) (bits >> (8 * i)); // little-endian, whatever the machine

    for (const auto byte : bytes)
    {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}
} // namespace

void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness, float glow)
{
    if (path.isEmpty() || g.getClipBounds().isEmpty())
        return;

    const auto stroke = [&] (float width, juce::Colour c)
    {
        g.setColour (c);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Widest first, so the line ends up on top. At glow 1 the alphas are 23 and 56, and they
    // replace the colour's own alpha.
    stroke (thickness + 7.0f, colour.withAlpha (alphaByte (glow * 0.09f)));
    stroke (thickness + 2.5f, colour.withAlpha (alphaByte (glow * 0.22f)));
    stroke (thickness, colour);
}

void drawGlowDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float glow)
{
    // The gradient reaches zero 3.2 radii out, exactly where the ellipse below ends, so the halo
    // has no visible edge. Both ends share one hue, so only the alpha fades.
    const juce::ColourGradient halo (colour.withAlpha (alphaByte (glow * 0.55f)), centre,
                                     colour.withAlpha ((juce::uint8) 0), centre + juce::Point<float> (3.2f * radius, 0.0f),
                                     true);
    g.setGradientFill (halo);
    g.fillEllipse (juce::Rectangle<float> (6.4f * radius, 6.4f * radius).withCentre (centre));

    g.setColour (colour.brighter (0.4f));
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, juce::Colour accent)
{
    g.setGradientFill (juce::ColourGradient::vertical (palette::panelTop, r.getY(), palette::panelBottom, r.getBottom()));
    g.fillRoundedRectangle (r, cornerRadius);

    // Half a unit in, the 1.2-wide stroke reaches just 0.1 past the panel's edge.
    const juce::Rectangle<float> rim (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                      juce::jmax (0.0f, r.getHeight() - 1.0f));
    g.setGradientFill (juce::ColourGradient::vertical (palette::rim, r.getY(), palette::rimLow.withAlpha ((juce::uint8) 0x99),
                                                       r.getBottom()));
    g.drawRoundedRectangle (rim, cornerRadius, 1.2f);

    // Starts and ends where the corners do, so the straight strip stays off their curves.
    juce::ColourGradient highlight (accent.withAlpha ((juce::uint8) 0), r.getX() + cornerRadius, 0.0f,
                                    accent.withAlpha ((juce::uint8) 0), r.getRight() - cornerRadius, 0.0f, false);
    highlight.addColour (0.5, accent.withAlpha ((juce::uint8) 0x8C));
    g.setGradientFill (highlight);
    g.fillRect (juce::Rectangle<float> (r.getX() + cornerRadius, r.getY() + 0.5f, r.getWidth() - 2.0f * cornerRadius, 1.2f));
}

float componentScale (const juce::Component& component)
{
    // Every transform on the way up counts: the editor scales its whole canvas to the window.
    juce::AffineTransform transform;
    const juce::Component* top = &component;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        // The component's own transform applies first, then each parent's in turn.
        transform = transform.followedBy (c->getTransform());
        top = c;
    }

    float platformScale = 1.0f;
    if (auto* peer = top->getPeer())
        platformScale = (float) peer->getPlatformScaleFactor();

    // The determinant is the change in area, so its root is a mean change in length: rotation
    // leaves it at 1, and stretching by 2 and 0.5 also gives 1. The absolute value allows for
    // mirroring.
    const float transformScale = std::sqrt (std::abs (transform.getDeterminant()));
    return juce::jlimit (0.25f, 4.0f, transformScale * top->getDesktopScaleFactor() * platformScale);
}

juce::Point<float> subpixelOffset (const juce::Component& component, float scale)
{
    juce::AffineTransform transform;
    const juce::Component* top = &component;
    // Stops before the top component, whose own transform therefore stays in topScale.
    for (; top->getParentComponent() != nullptr; top = top->getParentComponent())
        transform = transform.followedBy (top->getTransform());
    // Takes the inner transforms out of the full scale, since getLocalPoint already applies them.
    // With a canvas at 1.5 and a full scale of 3, topScale is 2: canvas x 10.3 is 15.45 in the top
    // component, pixel 30.9, and the offset is 58/64.
    const float topScale = scale / juce::jmax (std::sqrt (std::abs (transform.getDeterminant())), 1.0e-6f);
    const auto origin = top->getLocalPoint (&component, juce::Point<float>()) * topScale;

    // Kept to 1/64 pixel, so that float noise does not count as a move.
    const auto fraction = [] (float v)
    {
        const float f = std::round ((v - std::floor (v)) * 64.0f) / 64.0f;
        // A fraction such as 0.995 rounds up to a whole pixel, which is the same place as 0.
        return f >= 1.0f ? 0.0f : f;
    };
    return { fraction (origin.x), fraction (origin.y) };
}

bool CachedLayer::isCurrent (const juce::Component& component, juce::uint64 newKey) const
{
    if (! image.isValid() || newKey != key || generation != currentGeneration())
        return false;
    const float s = componentScale (component);
    return std::abs (s - scale) <= 0.001f && subpixelOffset (component, s) == offset;
}

void CachedLayer::refresh (const juce::Component& component, juce::Rectangle<int> newArea, juce::uint64 newKey,
                           const Renderer& render)
{
    if (newArea == area && isCurrent (component, newKey))
        return;

    const float s = componentScale (component);
    const auto newOffset = subpixelOffset (component, s);
    const int generationNow = currentGeneration();

    // The image covers whole screen pixels, so that drawn at the same scale it lands on them
    // exactly: a plain copy instead of resampling, and text as sharp as if drawn directly.
    offset = newOffset;
    const auto onScreen = newArea.toFloat() * s + offset;
    pixels = onScreen.getSmallestIntegerContainer();
    wholePixels = onScreen.getLargestIntegerWithin() - pixels.getPosition();
    const int width = juce::jmax (1, pixels.getWidth()), height = juce::jmax (1, pixels.getHeight());
    image = opaque ? makeOpaqueEditorImage (width, height) : makeEditorImage (width, height);
    key = newKey;
    area = newArea;
    scale = s;
    generation = generationNow;
    ++renders;

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (s).translated (offset - pixels.getPosition().toFloat()));
    render (g);
}

void CachedLayer::invalidateAll() noexcept
{
    // No layer is touched here. Each one sees the changed count at its next refresh; draw does not
    // look at it.
    layerGeneration.fetch_add (1);
}

int CachedLayer::currentGeneration() noexcept
{
    return themeGeneration.load() + layerGeneration.load();
}

juce::AffineTransform CachedLayer::placement() const
{
    return juce::AffineTransform::translation (pixels.getPosition().toFloat() - offset + juce::Point<float> (wholePixelNudge, wholePixelNudge))
        .scaled (1.0f / scale);
}

void CachedLayer::draw (juce::Graphics& g) const
{
    if (blitOnto (g))
        return;

    // An image takes the opacity of the colour set last; a kept picture is drawn as it was
    // rendered, whatever was filled before it.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image, placement());
}

// What JUCE does with an image placed on whole pixels, without an edge table for the clip and
// the image's area: each row blended. An opaque picture's pixels blend to themselves, so all but
// the partly covered ones at its area's edges are copied.
bool CachedLayer::blitOnto (juce::Graphics& g) const
{
    const auto target = DirectPixels::of (g);
    if (! target || image.getFormat() != juce::Image::ARGB)
        return false;

    // JUCE's own test for a blit: a translation, within 1/500 in scale, less than 1/8 of a pixel
    // past a whole one.
    using SoftwareState = juce::RenderingHelpers::SavedStateBase<juce::RenderingHelpers::SoftwareRendererSavedState>;
    const auto t = placement().followedBy (target->toImage);
    if (! SoftwareState::isOnlyTranslationAllowingError (t, 0.002f))
        return false;
    const int x256 = (int) (t.getTranslationX() * 256.0f), y256 = (int) (t.getTranslationY() * 256.0f);
    if (((x256 | y256) & 224) != 0)
        return false;
    const juce::Point<int> at ((x256 + 128) >> 8, (y256 + 128) >> 8);

    const juce::Image::BitmapData to (target->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    if (to.pixelStride != (int) sizeof (juce::PixelARGB) || from.pixelStride != (int) sizeof (juce::PixelARGB))
        return false;

    const auto whole = opaque ? wholePixels + at : juce::Rectangle<int>();
    for (const auto& clip : target->area)
    {
        const auto span = clip.getIntersection (image.getBounds() + at);
        for (int y = span.getY(); y < span.getBottom(); ++y)
        {
            auto* d = reinterpret_cast<juce::PixelARGB*> (to.getPixelPointer (span.getX(), y));
            const auto* s = reinterpret_cast<const juce::PixelARGB*> (from.getPixelPointer (span.getX() - at.x, y - at.y));
            if (y < whole.getY() || y >= whole.getBottom())
            {
                blendPixels (d, s, span.getWidth());
                continue;
            }
            const int copyFrom = juce::jlimit (span.getX(), span.getRight(), whole.getX()) - span.getX();
            const int copyTo = juce::jlimit (span.getX() + copyFrom, span.getRight(), whole.getRight()) - span.getX();
            blendPixels (d, s, copyFrom);
            std::memcpy (d + copyFrom, s + copyFrom, (size_t) (copyTo - copyFrom) * sizeof (juce::PixelARGB));
            blendPixels (d + copyTo, s + copyTo, span.getWidth() - copyTo);
        }
    }
    return true;
}

void CachedLayer::drawWithin (juce::Graphics& g, const juce::Path& shape) const
{
    // One edge table for the shape, where clipping to it and drawing the image builds a second
    // one for the image's area and intersects the two.
    const juce::Graphics::ScopedSaveState state (g);
    g.setFillType (juce::FillType (image, placement()));
    g.fillPath (shape);
}

juce::uint64 cachedTextKey (const juce::String& text, juce::Colour colour, juce::Rectangle<float> area,
                            const juce::Font& font, juce::Justification justification)
{
    juce::uint64 hash = 0x14650fb0739d0383ULL;
    // The exact area is hashed because refresh compares only its whole-unit container, which can
    // stay the same when text moves by a fraction.
    for (const double value : { (double) text.hashCode64(), (double) colour.getARGB(), (double) area.getX(),
                                (double) area.getY(), (double) area.getWidth(), (double) area.getHeight(),
                                (double) font.getHeight(), (double) font.getStyleFlags(),
                                (double) justification.getFlags() })
        hash = fnv1a (hash, value);
    return hash;
}

void drawCachedText (CachedLayer& cache, juce::Graphics& g, juce::Component& component, const juce::String& text,
                     juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour,
                     juce::Justification justification)
{
    // The cache is left alone, so text that comes back unchanged can reuse its image.
    if (text.isEmpty())
        return;

    // These are whole component units, not screen pixels; rounding outwards keeps a fractional
    // area from being cut off.
    const auto pixels = area.getSmallestIntegerContainer();
    cache.refresh (component, pixels, cachedTextKey (text, colour, area, font, justification), [&] (juce::Graphics& layer)
    {
        layer.setFont (font);
        layer.setColour (colour);
        layer.drawText (text, area, justification, true);
    });

    cache.draw (g);
}

juce::Image makeOpaqueEditorImage (int width, int height)
{
   #if JUCE_WINDOWS
    if (! softwareRendererRequested())
        return makeEditorImage (width, height);
    // The software renderer's window is RGB here, and RGB onto RGB is a plain copy.
    return juce::Image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
   #else
    // Linux windows are ARGB: rows of opaque ARGB pixels are copied four at a time, where RGB
    // ones would be converted one by one.
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
   #endif
}

juce::Image makeEditorImage (int width, int height)
{
    if (softwareRendererRequested())
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    return juce::Image (juce::Image::ARGB, width, height, true);
}
