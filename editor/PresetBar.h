#pragma once

#include "editor/ChevronButton.h"
#include "engine/VexotuneProcessor.h"
#include "presets/UserPresets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The header's preset strip: previous / next arrows, the name box (kind, name, edited mark,
// menu arrow; a click opens the preset menu) and SAVE. The list of presets is rebuilt from the
// factory table and the preset folder every time it is used, so it always matches the disk.
class PresetBar : public juce::Component,
                  public juce::TooltipClient
{
public:
    explicit PresetBar (VexotuneProcessor&);

    // Opens the save overlay; set by the editor.
    std::function<void()> onSave;

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override { updateHover(); }
    void mouseMove (const juce::MouseEvent&) override { updateHover(); }
    void mouseExit (const juce::MouseEvent&) override { updateHover(); }
    juce::String getTooltip() override;

    // Loads the preset `delta` places away, wrapping across factory and user presets.
    void step (int delta);
    void showMenu();

    // One frame: follows the preset identity and fades the name box's flash.
    void tick (float elapsedSeconds);

    // "FACTORY 07/26" or "USER".
    juce::String kindText() const;
    // The preset's name, with " *" once it was edited.
    juce::String nameText() const;

    // The preset menu for `entries` (factory then user presets), `current` ticked.
    static juce::PopupMenu buildMenu (const std::vector<PresetEntry>& entries, int current);
    void handleMenuResult (int result, const std::vector<PresetEntry>& entries);

    static constexpr int saveAsItem = 10001;
    static constexpr int openFolderItem = 10002;

    juce::Rectangle<int> getNameBox() const noexcept { return nameBox; }
    float getFlash() const noexcept { return flash; }
    // The pointer is over the name box: its outline and menu arrow glow.
    bool isNameBoxHot() const noexcept { return nameBoxHot; }
    juce::Button& getPrevButton() noexcept { return prevButton; }
    juce::Button& getNextButton() noexcept { return nextButton; }
    juce::Button& getSaveButton() noexcept { return saveButton; }

private:
    void applyEntry (const PresetEntry& entry);
    void updateHover();

    VexotuneProcessor& processor;
    ChevronButton prevButton { "prev", false };
    ChevronButton nextButton { "next", true };
    juce::TextButton saveButton { "SAVE" };
    juce::Rectangle<int> nameBox;
    int presetGenerationSeen = -1; // so a newly opened editor flashes once
    bool dirtyShown = false;
    bool nameBoxHot = false;
    float flash = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
