// vexotune-editor-bench: what the open editor costs in CPU. The editor runs in a real window
// under JUCE's message loop (its vblank-driven frames, repaints sent to the X server) while an
// audio thread plays the processor in real time like a host; every scene also runs with no
// editor, for the difference. Run it under an X server (scripts/bench-editor.sh uses Xvfb).

#include "bench/EditorBenchReport.h"
#include "tests/support/HeadlessDisplay.h"
#include "tools/demo/DemoSignal.h"

#include <iostream>
#include <iterator>
#include <thread>

namespace
{
struct Options
{
    double seconds = 20.0;
    std::vector<WindowSize> sizes { { 1120, 700 }, { 1600, 1000 }, { 2016, 1260 } };
    std::vector<SceneKind> scenes { std::begin (allSceneKinds), std::end (allSceneKinds) };
    juce::File outputFolder;
};

const char* usage = "usage: vexotune-editor-bench [--seconds N] [--sizes 1120x700,1600x1000,2016x1260]\n"
                    "                             [--scenes idle,live,reduced] [--out FOLDER]\n";

std::optional<WindowSize> parseSize (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, "x", "");
    if (parts.size() != 2 || ! parts[0].containsOnly ("0123456789") || ! parts[1].containsOnly ("0123456789"))
        return std::nullopt;
    const WindowSize size { parts[0].getIntValue(), parts[1].getIntValue() };
    if (size.width < 100 || size.height < 100)
        return std::nullopt;
    return size;
}

std::optional<Options> parseOptions (int argc, char** argv)
{
    Options options;
    options.outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile ("bench/results");
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (argument == "--seconds" && hasValue)
            options.seconds = juce::String (argv[++i]).getDoubleValue();
        else if (argument == "--out" && hasValue)
            options.outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[++i]);
        else if (argument == "--scenes" && hasValue)
        {
            options.scenes.clear();
            for (const auto& text : juce::StringArray::fromTokens (argv[++i], ",", ""))
            {
                const auto name = text.trim();
                if (name == "idle")
                    options.scenes.push_back (SceneKind::idle);
                else if (name == "live")
                    options.scenes.push_back (SceneKind::live);
                else if (name == "reduced")
                    options.scenes.push_back (SceneKind::reduced);
                else
                    return std::nullopt;
            }
        }
        else if (argument == "--sizes" && hasValue)
        {
            options.sizes.clear();
            for (const auto& text : juce::StringArray::fromTokens (argv[++i], ",", ""))
            {
                const auto size = parseSize (text.trim());
                if (! size)
                    return std::nullopt;
                options.sizes.push_back (*size);
            }
        }
        else
            return std::nullopt;
    }
    if (options.seconds <= 0.0 || options.sizes.empty() || options.scenes.empty())
        return std::nullopt;
    return options;
}

// The demo phrase, 10 s, looped by the audio thread.
std::vector<float> liveSignal()
{
    return makeDemoPhrase (RealTimeAudio::sampleRate, 10.0);
}

// Per window size: each scene with the editor closed, then open, back to back, so slow drifts
// of the machine's load touch both alike.
std::vector<SceneResult> runAllScenes (const Options& options)
{
    const auto signal = liveSignal();
    std::vector<SceneResult> results;
    for (const auto& size : options.sizes)
    {
        for (const auto kind : options.scenes)
        {
            for (const bool open : { false, true })
            {
                SceneSettings settings;
                settings.kind = kind;
                settings.seconds = options.seconds;
                settings.settleSeconds = juce::jmin (5.0, options.seconds);
                if (open)
                    settings.editor = size;

                std::cerr << "editor bench: " << size.text() << ", " << sceneName (kind) << ", editor "
                          << (open ? "open" : "closed") << std::endl;
                results.push_back (runScene (settings, signal));
            }
        }
    }
    return results;
}

int runBenchmark (const Options& options)
{
    const auto results = runAllScenes (options);
    std::cout << editorBenchMarkdown (results) << std::endl;
    if (! writeEditorBenchReport (options.outputFolder, results))
    {
        std::cerr << "editor bench: could not write " << options.outputFolder.getFullPathName() << std::endl;
        return 1;
    }
    std::cerr << "editor bench: wrote editor.md and editor.json in " << options.outputFolder.getFullPathName() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);
    if (! options)
    {
        std::cerr << usage;
        return 2;
    }

    // A fresh HOME: the editor starts in the default theme and no settings of the user's change.
    const auto home = juce::File::createTempFile ("vexotune-editor-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    test::prepareHeadlessDisplay();
    int result = 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        std::thread driver ([&result, &options]
        {
            result = runBenchmark (*options);
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        juce::MessageManager::getInstance()->runDispatchLoop();
        driver.join();
    }
    home.deleteRecursively();
    return result;
}
