#pragma once

#include "menu/Dialogs.h"
#include "processor/ZibiloAudioProcessor.h"

/** The preset side of the main menu. A preset is a file that holds the processor's state bytes. An action that fails
   says so and changes nothing. Message thread only.
*/
class Presets
{
public:
    Presets (ZibiloAudioProcessor& processorToUse, Dialogs& dialogsToUse)
        : processor (processorToUse), dialogs (dialogsToUse)
    {}

    /** Adds the listing and the actions, as things stand now. The items must not be used once this object is gone. */
    void addItemsTo (juce::PopupMenu&);

    /** What "Load Preset..." and "Save Preset As..." do with the file that the user has chosen. */
    void load (const juce::File&);
    void saveAs (const juce::File&);

private:
    void buildPresetMenu (const juce::File& folder, juce::PopupMenu&, std::vector<juce::uint64> openFolders);
    std::optional<juce::File> findCurrentPreset() const;

    void chooseAndSave();
    void chooseAndLoad();
    void save (const juce::File&);
    void resetToDefaults();
    void requestRecording() { processor.undoHistory.sliderValueChanged (nullptr); }

    ZibiloAudioProcessor& processor;
    Dialogs& dialogs;
};
