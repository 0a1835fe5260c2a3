/*
 * Plays one benchmark scene in real time and measures the CPU time it costs. The calling thread
 * has the processor, and the editor if one is wanted, built on the message thread, starts the
 * audio, lets the scene settle, then takes counter readings on either side of a timed sleep. The
 * message thread's own figures are read on that thread, the process-wide ones by the caller.
 * Teardown runs from the outside in: audio, window, editor, probes and at last the processor.
 */
#include "bench/EditorBenchScene.h"

#include "bench/EditorBenchClock.h"
#include "editor/ReducedMotion.h"
#include "engine/ParameterIDs.h"

#include <chrono>
#include <sys/resource.h>

namespace
{
// The editor in a top-level window of its own, as a host shows it.
class EditorWindow : public juce::Component
{
public:
    EditorWindow (juce::AudioProcessorEditor& editorToShow, WindowSize size)
    {
        // An opaque component must cover all of its area when painted; the fillAll in paint keeps
        // that promise.
        setOpaque (true);
        editorToShow.setSize (size.width, size.height);
        addAndMakeVisible (editorToShow);
        setSize (size.width, size.height);
        setTopLeftPosition (0, 0);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);

        // Nobody is at the editor: the pointer rests beyond the window, in the screen's far
        // corner, as when the user works elsewhere in the host.
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

// The open editor and what measures it; destroyed window first, probes last.
struct OpenEditor
{
    std::unique_ptr<EditorPaintProbes> probes;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<EditorWindow> window;
};

// Runs the function on the message thread and blocks the caller until it has finished, so lambdas
// may capture the caller's locals by reference. It must not be called from the message thread
// itself: the callback could not be dispatched while wait() holds that thread.
template <typename Function>
void onMessageThread (Function&& function)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync ([&] { function(); done.signal(); });
    done.wait();
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    // User and system time are added, so kernel work done for the process counts too. A reading of
    // 2 s and 500000 us becomes 2.5.
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

void sleepFor (double seconds)
{
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
}

// Gives the index of the first program with exactly this name, or -1 if there is none.
int programNamed (VexotuneProcessor& processor, const juce::String& name)
{
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        if (processor.getProgramName (i) == name)
            return i;
    return -1;
}

void prepare (VexotuneProcessor& processor)
{
    // prepareToPlay does not store these values in the base class, so they are set first for code
    // that asks getSampleRate() or getBlockSize().
    processor.setRateAndBufferSizeDetails (RealTimeAudio::sampleRate, RealTimeAudio::blockSize);
    processor.prepareToPlay (RealTimeAudio::sampleRate, RealTimeAudio::blockSize);

    const int program = programNamed (processor, "Arp Climber");
    jassert (program >= 0);
    // The program is loaded before the step count is set, so that the preset's own value does not
    // overwrite it.
    processor.setCurrentProgram (program);
    processor.setParameterPlain (ParameterIDs::steps, 8.0f); // the preset has 12
}
} // namespace

juce::String sceneName (SceneKind kind)
{
    switch (kind)
    {
        case SceneKind::idle: return "idle";
        case SceneKind::live: return "live";
        case SceneKind::reduced: return "reduced motion";
    }
    return {};
}

SceneResult runScene (const SceneSettings& settings, const std::vector<float>& liveSignal)
{
    std::unique_ptr<VexotuneProcessor> processor;
    OpenEditor open;

    onMessageThread ([&]
    {
        processor = std::make_unique<VexotuneProcessor>();
        prepare (*processor);
        if (! settings.editor)
            return;

        // The setting is moved in either direction, so one left on by an earlier reduced scene is
        // turned off again. It is done before the editor exists, so the editor starts out with it.
        if (reducedMotion() != (settings.kind == SceneKind::reduced))
            chooseReducedMotion (settings.kind == SceneKind::reduced);

        // The editor belongs to this scene from here on and has to be deleted before its
        // processor.
        open.editor.reset (processor->createEditorIfNeeded());
        if (auto* editor = dynamic_cast<VexotuneEditor*> (open.editor.get()))
            open.probes = std::make_unique<EditorPaintProbes> (*editor);
        open.window = std::make_unique<EditorWindow> (*open.editor, *settings.editor);
    });

    const bool live = settings.kind != SceneKind::idle;
    std::optional<RealTimeAudio> audio;
    audio.emplace (*processor, live ? liveSignal : std::vector<float>(), live);
    audio->start();
    sleepFor (settings.settleSeconds);

    SceneResult result;
    result.settings = settings;
    int framesBefore = 0;
    double messageCpuBefore = 0.0;
    // Without an editor the count stays 0, so the difference taken at the end is 0 as well.
    auto frameCount = [&open]
    {
        auto* editor = dynamic_cast<VexotuneEditor*> (open.editor.get());
        return editor != nullptr ? editor->getContent().getFrameCount() : 0;
    };
    // These baselines come after the settling time, so the cost of opening the window and its
    // first paints is left out.
    onMessageThread ([&]
    {
        if (open.probes != nullptr)
            open.probes->reset();
        framesBefore = frameCount();
        messageCpuBefore = threadCpuSeconds();
    });

    // The wall clock is read before the first CPU reading and again after the last, so its span
    // encloses them.
    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = processCpuSeconds();
    const double xServerBefore = xServerCpuSeconds();
    audio->beginMeasuring();
    sleepFor (settings.seconds);
    result.processCpuSeconds = processCpuSeconds() - cpuBefore;
    // Both readings must have succeeded; otherwise the result keeps its -1, which marks the figure
    // as absent rather than zero.
    if (const double xServerAfter = xServerCpuSeconds(); xServerBefore >= 0.0 && xServerAfter >= 0.0)
        result.xServerCpuSeconds = xServerAfter - xServerBefore;
    result.wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallBefore).count();
    result.audio = audio->stop();
    // The audio object works on the processor, so it goes before the processor is released and
    // destroyed.
    audio.reset();

    onMessageThread ([&]
    {
        result.messageThreadCpuSeconds = threadCpuSeconds() - messageCpuBefore;
        result.frames = frameCount() - framesBefore;
        if (open.probes != nullptr)
            result.paints = open.probes->getTallies();
        open.window.reset();
        open.editor.reset();
        open.probes.reset();
        processor->releaseResources();
    });

    onMessageThread ([&] { processor.reset(); });
    return result;
}
