#include "bench/EditorBenchReport.h"

#include <algorithm>
#include <iterator>

namespace
{
juce::String percent (double value) { return juce::String (value, 2) + " %"; }
juce::String milliseconds (double seconds) { return juce::String (seconds * 1000.0, 3); }
juce::String microseconds (double value) { return juce::String (value, 1) + " us"; }

juce::String signedPercent (double value)
{
    return (value >= 0.0 ? "+" : "") + percent (value);
}

bool sameWindow (const std::optional<WindowSize>& a, const WindowSize& b)
{
    return a && a->width == b.width && a->height == b.height;
}

// The results of one window size, in the order they ran: each scene closed, then open.
struct SizeResults
{
    WindowSize size;
    std::vector<const SceneResult*> closed, open;

    const SceneResult* find (const std::vector<const SceneResult*>& list, SceneKind kind) const
    {
        for (auto* result : list)
            if (result->settings.kind == kind)
                return result;
        return nullptr;
    }
};

std::vector<SizeResults> groupBySize (const std::vector<SceneResult>& results)
{
    std::vector<SizeResults> groups;
    const SceneResult* lastClosed[std::size (allSceneKinds)] = {};
    for (const auto& result : results)
    {
        const auto kind = (size_t) result.settings.kind;
        if (! result.settings.editor)
        {
            lastClosed[kind] = &result;
            continue;
        }

        auto group = std::find_if (groups.begin(), groups.end(),
                                   [&] (const SizeResults& g) { return sameWindow (result.settings.editor, g.size); });
        if (group == groups.end())
        {
            groups.push_back ({ *result.settings.editor, {}, {} });
            group = groups.end() - 1;
        }
        group->open.push_back (&result);
        if (lastClosed[kind] != nullptr)
            group->closed.push_back (lastClosed[kind]);
    }
    return groups;
}

juce::String machineDescription()
{
    return juce::SystemStats::getCpuModel() + ", " + juce::String (juce::SystemStats::getNumCpus()) + " cores, "
         + juce::SystemStats::getOperatingSystemName();
}

juce::var paintsToVar (const SceneResult& result)
{
    juce::Array<juce::var> list;
    for (const auto& tally : result.paints)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("component", tally.name);
        entry->setProperty ("passesPainted", tally.passesPainted);
        entry->setProperty ("imageRedraws", tally.imageRedraws);
        entry->setProperty ("repaintRequests", tally.repaintRequests);
        entry->setProperty ("meanMs", tally.meanSeconds() * 1000.0);
        entry->setProperty ("worstMs", tally.worstSeconds * 1000.0);
        entry->setProperty ("totalMs", tally.totalSeconds * 1000.0);
        list.add (juce::var (entry));
    }
    return list;
}

juce::var sceneToVar (const SceneResult& result)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("scene", sceneName (result.settings.kind));
    entry->setProperty ("editorOpen", result.settings.editor.has_value());
    if (result.settings.editor)
    {
        entry->setProperty ("width", result.settings.editor->width);
        entry->setProperty ("height", result.settings.editor->height);
    }
    entry->setProperty ("seconds", result.wallSeconds);
    entry->setProperty ("processCpuPercent", result.cpuPercent());
    entry->setProperty ("audioThreadCpuPercent", result.percentOfWall (result.audio.threadCpuSeconds));
    entry->setProperty ("outsideAudioThreadCpuPercent", result.outsideAudioPercent());
    entry->setProperty ("messageThreadCpuPercent", result.percentOfWall (result.messageThreadCpuSeconds));
    if (result.xServerCpuSeconds >= 0.0)
        entry->setProperty ("xServerCpuPercent", result.percentOfWall (result.xServerCpuSeconds));
    entry->setProperty ("blocks", result.audio.blocks);
    entry->setProperty ("lateBlocks", result.audio.lateBlocks);
    entry->setProperty ("processBlockMeanUs", result.meanBlockMicroseconds());
    entry->setProperty ("processBlockCpuMeanUs", result.meanBlockCpuMicroseconds());
    entry->setProperty ("processBlockWorstUs", result.audio.worstBlockSeconds * 1.0e6);
    entry->setProperty ("frames", result.frames);
    if (result.settings.editor)
        entry->setProperty ("paints", paintsToVar (result));
    return juce::var (entry);
}
} // namespace

juce::String editorBenchMarkdown (const std::vector<SceneResult>& results)
{
    const double seconds = results.empty() ? 0.0 : results.front().settings.seconds;
    const auto groups = groupBySize (results);

    struct Pair
    {
        const SizeResults& group;
        SceneKind kind;
        const SceneResult& closed;
        const SceneResult& open;
    };
    std::vector<Pair> pairs;
    for (const auto& group : groups)
        for (const auto kind : allSceneKinds)
            if (const auto *open = group.find (group.open, kind), *closed = group.find (group.closed, kind);
                open != nullptr && closed != nullptr)
                pairs.push_back ({ group, kind, *closed, *open });

    juce::String md;
    md << "### Editor CPU (" << juce::String (seconds, 0) << " s per scene, 48 kHz stereo in 512-sample blocks, real time)\n\n"
       << "| window | scene | CPU, editor closed | outside the audio thread, closed | CPU, editor open "
       << "| the editor's share | message thread, open "
       << "| of which painting | frames per s | window paints per s | X server, closed | X server, open |\n"
       << "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    const auto xServer = [] (const SceneResult& result)
    {
        return result.xServerCpuSeconds >= 0.0 ? percent (result.percentOfWall (result.xServerCpuSeconds)) : juce::String ("-");
    };
    for (const auto& pair : pairs)
    {
        const auto& window = pair.open.paints[EditorPaintProbes::wholeEditor];
        md << "| " << pair.group.size.text() << " | " << sceneName (pair.kind) << " | " << percent (pair.closed.cpuPercent())
           << " | " << percent (pair.closed.outsideAudioPercent()) << " | " << percent (pair.open.cpuPercent()) << " | "
           << signedPercent (pair.open.cpuPercent() - pair.closed.cpuPercent()) << " | "
           << percent (pair.open.percentOfWall (pair.open.messageThreadCpuSeconds)) << " | "
           << percent (pair.open.percentOfWall (window.totalSeconds)) << " | "
           << juce::String (pair.open.frames / pair.open.wallSeconds, 1) << " | "
           << juce::String (window.passesPainted / pair.open.wallSeconds, 1) << " | " << xServer (pair.closed) << " | "
           << xServer (pair.open) << " |\n";
    }

    md << "\nCPU is the whole process's user + system time (getrusage) over the wall time, in % of one core: the "
       << "audio thread, the message thread and JUCE's own; \"outside the audio thread\" leaves out the audio "
       << "thread's own CPU clock, so with the editor closed it is what the plug-in costs beyond its audio; the X server's time is not in it but in its own "
       << "columns (the X server process's user + system time over the same wall time). The message thread's "
       << "share is its own CPU clock; painting is the editor's paint in every window paint pass, the rest of that "
       << "thread is the animation frames, JUCE's timers and the X connection.\n";

    md << "\n### processBlock per 512-sample block\n\n"
       << "| window | scene | mean, editor closed | mean, editor open | CPU time, closed | CPU time, open "
       << "| worst, open | late blocks, open |\n"
       << "|---|---|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& pair : pairs)
        md << "| " << pair.group.size.text() << " | " << sceneName (pair.kind) << " | "
           << microseconds (pair.closed.meanBlockMicroseconds()) << " | " << microseconds (pair.open.meanBlockMicroseconds())
           << " | " << microseconds (pair.closed.meanBlockCpuMicroseconds()) << " | "
           << microseconds (pair.open.meanBlockCpuMicroseconds()) << " | "
           << microseconds (pair.open.audio.worstBlockSeconds * 1.0e6) << " | " << (int) pair.open.audio.lateBlocks
           << " of " << (int) pair.open.audio.blocks << " |\n";

    md << "\nMeans and the worst block are timed around processBlock on the audio thread with a steady clock; "
       << "CPU time is that thread's own CPU clock over the same calls, which leaves out the time other processes "
       << "took the core. A late block started more than one block period after it was due.\n";

    for (const auto& group : groups)
    {
        const auto* live = group.find (group.open, SceneKind::live);
        const auto* idle = group.find (group.open, SceneKind::idle);
        const auto* reduced = group.find (group.open, SceneKind::reduced);
        if (live == nullptr)
            continue;

        md << "\n### Paint time by component, " << group.size.text() << "\n\n"
           << "| component | live: drawn per s | of which redrawn | mean ms | worst ms | share of one core "
           << "| reduced motion: share | idle, settled: drawn | idle: repaint calls |\n"
           << "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
        for (size_t part = 0; part < live->paints.size(); ++part)
        {
            const auto& tally = live->paints[part];
            const auto reducedShare = reduced != nullptr
                                        ? percent (100.0 * reduced->paints[part].totalSeconds / reduced->wallSeconds)
                                        : juce::String ("-");
            md << "| " << tally.name << " | " << juce::String (tally.passesPainted / live->wallSeconds, 1) << " | "
               << juce::String (tally.imageRedraws / live->wallSeconds, 1) << " | " << milliseconds (tally.meanSeconds())
               << " | " << milliseconds (tally.worstSeconds) << " | "
               << percent (100.0 * tally.totalSeconds / live->wallSeconds) << " | " << reducedShare << " | "
               << (idle != nullptr ? juce::String (idle->paints[part].passesPainted) : juce::String ("-")) << " | "
               << (idle != nullptr ? juce::String (idle->paints[part].repaintRequests) : juce::String ("-")) << " |\n";
        }
    }

    md << "\nPaint times: each child's cache (the editor's pixel-aligned image, or none) is swapped for a timed one "
       << "that keeps the same kind of image and draws through it, so each time the window paints, the message thread's CPU time spent "
       << "drawing that child is counted (redrawing its image when stale, then drawing it into the window). \"drawn per s\" counts the "
       << "window paint passes in which it was drawn, \"of which redrawn\" those that redrew its image; mean and worst "
       << "are per pass. \"whole editor\" is the editor's paint for the whole pass. The idle columns count, after the "
       << "scene has settled, the passes in which the component was drawn and the repaint() calls that reached it.\n";

    md << "\nMachine: " << machineDescription() << ".\n";
    return md;
}

bool writeEditorBenchReport (const juce::File& folder, const std::vector<SceneResult>& results)
{
    juce::Array<juce::var> scenes;
    for (const auto& result : results)
        scenes.add (sceneToVar (result));

    auto* root = new juce::DynamicObject();
    root->setProperty ("machine", machineDescription());
    root->setProperty ("sampleRate", RealTimeAudio::sampleRate);
    root->setProperty ("blockSize", RealTimeAudio::blockSize);
    root->setProperty ("scenes", scenes);

    return folder.createDirectory().wasOk()
        && folder.getChildFile ("editor.md").replaceWithText (editorBenchMarkdown (results))
        && folder.getChildFile ("editor.json").replaceWithText (juce::JSON::toString (juce::var (root)));
}
