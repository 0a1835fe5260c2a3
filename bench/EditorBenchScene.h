#pragma once

#include "bench/EditorBenchAudio.h"
#include "bench/EditorBenchPaint.h"

#include <optional>

// idle: transport stopped, silent input. live: the demo phrase through an 8-step pattern of
// "Arp Climber" with the transport playing at 120 BPM. reduced: live, with "Reduced motion" on.
enum class SceneKind { idle, live, reduced };
inline constexpr SceneKind allSceneKinds[] = { SceneKind::idle, SceneKind::live, SceneKind::reduced };

struct WindowSize
{
    int width = 0, height = 0;
    juce::String text() const { return juce::String (width) + " x " + juce::String (height); }
};

struct SceneSettings
{
    SceneKind kind = SceneKind::idle;
    std::optional<WindowSize> editor; // none: no editor is created
    double settleSeconds = 5.0;       // run before measuring, so the idle scene has gone quiet
    double seconds = 20.0;
};

struct SceneResult
{
    SceneSettings settings;
    double wallSeconds = 0.0;
    double processCpuSeconds = 0.0; // every thread of the process, from getrusage
    double messageThreadCpuSeconds = 0.0;
    double xServerCpuSeconds = -1.0; // negative when the X server was not found
    AudioThreadFigures audio;
    int frames = 0;                 // editor animation frames in the measured part
    std::array<PaintTally, EditorPaintProbes::numParts> paints;

    double cpuPercent() const { return percentOfWall (processCpuSeconds); }
    // Every thread but the audio thread: the message thread, JUCE's timer thread and any other.
    double outsideAudioPercent() const { return percentOfWall (processCpuSeconds - audio.threadCpuSeconds); }
    double percentOfWall (double seconds) const { return wallSeconds > 0.0 ? 100.0 * seconds / wallSeconds : 0.0; }
    double meanBlockMicroseconds() const { return perBlockMicroseconds (audio.processSeconds); }
    double meanBlockCpuMicroseconds() const { return perBlockMicroseconds (audio.processCpuSeconds); }

private:
    double perBlockMicroseconds (double seconds) const
    {
        return audio.blocks > 0 ? 1.0e6 * seconds / (double) audio.blocks : 0.0;
    }
};

// Runs one scene with its own processor (and editor window), on a thread other than the
// message thread, which must be running its dispatch loop.
SceneResult runScene (const SceneSettings&, const std::vector<float>& liveSignal);

juce::String sceneName (SceneKind);
