#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

// One colour theme: a name and the 20 palette colours, in palette order.
struct Theme
{
    const char* name;
    std::array<juce::uint32, 20> colours;
};

// The six themes; the row index is the theme index everywhere.
const std::vector<Theme>& getThemes();

// The live palette, shared by every window of the plug-in in this process. Painting code reads
// it at paint time; only applyTheme writes it. A component that must follow one colour keeps
// the address of its entry (setAccent), never a copy.
namespace palette
{
extern juce::Colour background, panel, panelBottom, panelTop, rimLow, rim, grid;
extern juce::Colour accent, accent2, accent3, accent4, accent5;
extern juce::Colour text, textDim, textFaint;
extern juce::Colour pitchStops[5]; // -24, -12, 0, +12, +24 semitones
} // namespace palette

// Index of the theme now in the palette.
extern int currentTheme;

// Counts every applyTheme, so open windows notice a change by comparing one number per frame.
extern std::atomic<int> themeGeneration;

// Copies a theme (index clamped to 0 … 5) into the palette. Message thread only.
void applyTheme (int index);

// The user's choice: applied, then remembered in the shared settings file at once.
void selectTheme (int index);

// Applies the theme named in the settings file; only the first call in the process reads it.
void loadThemeFromSettings();

// The process-wide settings file (Vexotune/Vexotune.settings in the user's settings folder; in the
// Standalone on Windows, where JUCE's Standalone keeps its settings in the same file, its object).
juce::PropertiesFile& getSharedSettings();
juce::PropertiesFile::Options sharedSettingsOptions();

// The colour of a pitch: the five pitch stops blended over -24 … +24 semitones.
juce::Colour pitchColour (float semitones);

// The contrast of two opaque colours, from 1 (the same) to 21 (black on white), by their
// relative luminance as the web's accessibility rules measure it.
float contrastRatio (juce::Colour a, juce::Colour b);

// `colour` as a text that carries a value can show it on `behind`: unchanged when it stands
// out by `minContrast` already, else blended towards the theme's text colour until it does.
juce::Colour readableOn (juce::Colour colour, juce::Colour behind, float minContrast = 3.2f);

// A control's accent: the palette entry it points at, so it follows theme changes.
void setAccent (juce::Component& component, const juce::Colour* paletteEntry);
juce::Colour getAccent (juce::Component& component, juce::Colour fallback);
