#pragma once

#include "menu/Dialogs.h"
#include "processor/ZibiloAudioProcessor.h"

#include <map>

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
    /** A folder's device and its index on that device: one value for every path that leads to the folder. */
    using FolderIdentity = std::pair<juce::uint64, juce::uint64>;

    /** Where in the menu each folder is listed. */
    using ListedFolders = std::map<FolderIdentity, juce::File>;

    static std::optional<FolderIdentity> identityOf (const juce::File& folder);
    static bool claim (ListedFolders&, const juce::File& folder);
    static void claimRealFolders (const juce::File& folder, ListedFolders&);
    void buildPresetMenu (const juce::File& folder, juce::PopupMenu&, ListedFolders&);
    std::optional<juce::File> findCurrentPreset() const;

    void chooseAndSave();
    void chooseAndLoad();
    void save (const juce::File&);
    void resetToDefaults();
    void requestRecording() { processor.undoHistory.sliderValueChanged (nullptr); }

    ZibiloAudioProcessor& processor;
    Dialogs& dialogs;
};
