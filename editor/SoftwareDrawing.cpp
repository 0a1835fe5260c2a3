#include "editor/SoftwareDrawing.h"

#include "editor/Drawing.h"
#include "editor/RememberedChoice.h"

std::atomic<int> softwareDrawingGeneration { 0 };

namespace
{
RememberedChoice& choice()
{
    static RememberedChoice remembered ("softwareDrawing");
    return remembered;
}
} // namespace

bool softwareDrawingOffered()
{
   #if JUCE_WINDOWS
    return true;
   #else
    return false;
   #endif
}

bool softwareDrawingChosen()
{
    return choice().isChosen();
}

void chooseSoftwareDrawing (bool useSoftware)
{
    choice().choose (useSoftware);
    CachedLayer::invalidateAll(); // kept pictures are made again as the new renderer's images
    softwareDrawingGeneration.fetch_add (1);
}

bool softwareRendererRequested()
{
    if (! softwareDrawingOffered())
        return false;
    static const bool fromEnvironment = juce::SystemStats::getEnvironmentVariable ("VEXOTUNE_SOFTWARE_RENDERER", {}) == "1";
    return fromEnvironment || softwareDrawingChosen();
}

void putOnChosenRenderer (juce::ComponentPeer& peer)
{
   #if JUCE_WINDOWS
    // Engine 0 is JUCE's software renderer; the last is the window's own (Direct2D).
    const int wanted = softwareRendererRequested() ? 0 : peer.getAvailableRenderingEngines().size() - 1;
    if (wanted >= 0 && peer.getCurrentRenderingEngine() != wanted)
        peer.setCurrentRenderingEngine (wanted);
   #else
    juce::ignoreUnused (peer);
   #endif
}
