#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

// Strokes `path` three times: two wide faint passes for the glow, then the line itself.
void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness, float glow);

// A soft halo with a bright disc in its middle.
void drawGlowDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float glow);

// The standard panel: gradient fill, gradient rim and an accent highlight along the top.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, juce::Colour accent);

// Pixels per unit of a component on screen (its transforms, the desktop's scale and its display's),
// limited to 0.25 … 4.
float componentScale (const juce::Component& component);

// Added to a translation meant to land on whole pixels: float error could leave it just below
// one, where JUCE resamples an image instead of copying it.
inline constexpr float wholePixelNudge = 1.0f / 64.0f;

// Where a component's origin falls within a screen pixel (0 … 63/64 in x and y) when it is drawn
// at `scale` pixels per unit: the window draws its top-level component from a whole pixel.
juce::Point<float> subpixelOffset (const juce::Component& component, float scale);

// An ARGB image the editor draws into and copies to the screen, of the kind its renderer wants.
juce::Image makeEditorImage (int width, int height);

// An image for a picture that covers every pixel, in the format JUCE's software renderer copies
// fastest into this platform's windows (RGB on Windows, ARGB on Linux). Where Direct2D draws, an
// ARGB image of its kind.
juce::Image makeOpaqueEditorImage (int width, int height);

// An image of something expensive to draw, rendered again only when its content key, its area,
// the screen scale or the theme changed.
class CachedLayer
{
public:
    using Renderer = std::function<void (juce::Graphics&)>;

    // `render` draws in component coordinates; it runs only when the cached image is stale.
    void refresh (const juce::Component& component, juce::Rectangle<int> area, juce::uint64 key, const Renderer& render);

    // Whether refresh with `key` would keep the image, whatever its area: for a caller whose area
    // follows from what the key holds and costs more to work out than the key.
    bool isCurrent (const juce::Component& component, juce::uint64 key) const;

    // Every layer renders again at its next use, whatever its key: a frame drawn from nothing.
    static void invalidateAll() noexcept;

    // For a renderer that paints every pixel of the area: the image has no alpha to blend, and
    // where it lands on whole pixels it is copied.
    void setOpaque (bool shouldBeOpaque) noexcept { opaque = shouldBeOpaque; }

    // Changes with every theme change and invalidateAll: pictures kept elsewhere follow it too.
    static int currentGeneration() noexcept;

    // Draws the image over its area, pixel for pixel where `g` draws at the layer's scale, at
    // full opacity.
    void draw (juce::Graphics& g) const;

    // The same, only inside `shape` (in component units), with its edges smoothed.
    void drawWithin (juce::Graphics& g, const juce::Path& shape) const;

    const juce::Image& getImage() const noexcept { return image; }
    juce::Rectangle<int> getArea() const noexcept { return area; }
    float getScale() const noexcept { return scale; }
    // Where the area's origin lies in the image, in image pixels.
    juce::Point<float> getOrigin() const noexcept
    {
        return juce::Point<float> ((float) area.getX(), (float) area.getY()) * scale + offset - pixels.getPosition().toFloat();
    }
    int getRenderCount() const noexcept { return renders; }

private:
    juce::AffineTransform placement() const; // from the image's pixels to component units
    bool blitOnto (juce::Graphics& g) const; // false where JUCE must draw it

    juce::Image image;
    juce::Rectangle<int> area, pixels; // in component units and in the image's screen pixels
    juce::Rectangle<int> wholePixels;  // the image's pixels the area covers whole (from its origin)
    juce::Point<float> offset;         // the component origin's place within a screen pixel
    float scale = 0.0f;
    bool opaque = false;
    juce::uint64 key = 0;
    int generation = -1; // the theme's and invalidateAll's counts when rendered
    static inline std::atomic<int> layerGeneration { 0 };
    int renders = 0;
};

// Draws text through a CachedLayer keyed on everything that changes its pixels.
void drawCachedText (CachedLayer& cache, juce::Graphics& g, juce::Component& component, const juce::String& text,
                     juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour,
                     juce::Justification justification);

// The FNV-1a key of drawCachedText's nine inputs (each as a 64-bit double, little-endian bytes).
juce::uint64 cachedTextKey (const juce::String& text, juce::Colour colour, juce::Rectangle<float> area,
                            const juce::Font& font, juce::Justification justification);
