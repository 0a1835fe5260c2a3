#include "editor/DirectPixels.h"

namespace
{
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleClip = juce::RenderingHelpers::ClipRegions::RectangleListRegion<SoftwareState>;

// The renderer's current state (its image, transform and clip) is a protected member; a pointer
// to it taken through a derived class reads it from any renderer.
struct SoftwareRendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static const SoftwareState& of (const juce::LowLevelGraphicsSoftwareRenderer& renderer) noexcept
    {
        return *(renderer.*(&SoftwareRendererState::stack));
    }
};
} // namespace

std::optional<DirectPixels> DirectPixels::of (const juce::Graphics& g)
{
    const auto* renderer = dynamic_cast<const juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr)
        return std::nullopt;

    const auto& state = SoftwareRendererState::of (*renderer);
    const auto* clip = dynamic_cast<const RectangleClip*> (state.clip.get()); // an edge table's partly covered pixels are not ours
    if (clip == nullptr || ! state.image.isValid() || state.image.getFormat() != juce::Image::ARGB)
        return std::nullopt;

    const auto toImage = state.transform.getTransform();
    if (! juce::exactlyEqual (toImage.mat01, 0.0f) || ! juce::exactlyEqual (toImage.mat10, 0.0f)
        || ! juce::approximatelyEqual (toImage.mat00, toImage.mat11) || toImage.mat00 <= 0.0f)
        return std::nullopt;

    auto area = clip->clip;
    area.clipTo (state.image.getBounds());
    return DirectPixels { state.image, toImage, std::move (area) };
}

std::optional<DirectPixels> DirectPixels::of (const juce::Component& component, const juce::Graphics& g)
{
    auto pixels = of (g);
    if (pixels)
        pixels->area.clipTo (component.getLocalBounds().toFloat().transformedBy (pixels->toImage).getSmallestIntegerContainer());
    return pixels;
}

