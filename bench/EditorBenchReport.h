#pragma once

#include "bench/EditorBenchScene.h"

// editor.md: per window size and scene, the process CPU with the editor closed and open and
// processBlock's mean cost; per window size, each component's paint time.
juce::String editorBenchMarkdown (const std::vector<SceneResult>& results);

// editor.md and editor.json in `folder`; false if either could not be written.
bool writeEditorBenchReport (const juce::File& folder, const std::vector<SceneResult>& results);
