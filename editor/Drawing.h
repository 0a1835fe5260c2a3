#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Strokes `path` three times: two wide faint passes for the glow, then the line itself.
void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness, float glow);

// A soft halo with a bright disc in its middle.
void drawGlowDot (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float glow);

// The standard panel: gradient fill, gradient rim and an accent highlight along the top.
void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius, juce::Colour accent);

// Pixels per unit of a component on screen (its scale times its display's), limited to 0.25 … 4.
float componentScale (const juce::Component& component);

// An image of something expensive to draw, rendered again only when its content key, its area,
// the screen scale or the theme changed.
class CachedLayer
{
public:
    using Renderer = std::function<void (juce::Graphics&)>;

    // `render` draws in component coordinates; it runs only when the cached image is stale.
    void refresh (const juce::Component& component, juce::Rectangle<int> area, juce::uint64 key, const Renderer& render);

    const juce::Image& getImage() const noexcept { return image; }
    juce::Rectangle<int> getArea() const noexcept { return area; }
    int getRenderCount() const noexcept { return renders; }

private:
    juce::Image image;
    juce::Rectangle<int> area;
    float scale = 0.0f;
    juce::uint64 key = 0;
    int generation = -1;
    int renders = 0;
};

// Draws text through a CachedLayer keyed on everything that changes its pixels.
void drawCachedText (CachedLayer& cache, juce::Graphics& g, juce::Component& component, const juce::String& text,
                     juce::Rectangle<float> area, const juce::Font& font, juce::Colour colour,
                     juce::Justification justification);

// The FNV-1a key of drawCachedText's nine inputs (each as a 64-bit double, little-endian bytes).
juce::uint64 cachedTextKey (const juce::String& text, juce::Colour colour, juce::Rectangle<float> area,
                            const juce::Font& font, juce::Justification justification);
