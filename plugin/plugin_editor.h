#pragma once

#include "plugin_processor.h"

#include <harmony_model.h>

#include <array>
#include <memory>
#include <vector>

//==============================================================================
/** One row of the compatible-modes list: a scale that holds every note of the current chord. */
struct ModeEntry
{
    int key = 0;
    int mode = 0;
};

//==============================================================================
/** The chord window. Its whole state is the selection of the key, mode and chord selectors;
    every other view is derived from them by updateDisplay().
*/
class ORVELANDISAudioProcessorEditor  : public juce::AudioProcessorEditor,
                                        private juce::ComboBox::Listener,
                                        private juce::ListBoxModel
{
public:
    explicit ORVELANDISAudioProcessorEditor (ORVELANDISAudioProcessor&);
    ~ORVELANDISAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    /** A button for one degree of the current scale: a click selects its chord, a drag
        exports it as a MIDI file and hands that file to the host.
    */
    struct DegreeButton  : public juce::TextButton
    {
        DegreeButton (ORVELANDISAudioProcessorEditor& ownerEditor, int degree);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;

        ORVELANDISAudioProcessorEditor& owner;
        const int32_t degreeIndex;
    };

    /** The model of one of the two suggestion lists. */
    struct SuggestionModel  : public juce::ListBoxModel
    {
        SuggestionModel (ORVELANDISAudioProcessorEditor& ownerEditor, bool showsExplore);

        int getNumRows() override;
        void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void selectedRowsChanged (int lastRowSelected) override;

        const std::vector<Suggestion>& suggestions() const;

        ORVELANDISAudioProcessorEditor& owner;
        bool isExplore;
    };

    //==============================================================================
    void updateDisplay();
    void updateSuggestions();
    void applySuggestion (const Suggestion&);

    /** Writes the chord of the given degree (or, when negative, of the chord selector's degree)
        in the current key and mode as a MIDI file into the export folder. Returns an invalid
        File when no complete file was written.
    */
    juce::File exportChordToMidiFile (int degreeOverride);
    void startChordDrag (int degree);

private:
    //==============================================================================
    void comboBoxChanged (juce::ComboBox*) override;

    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void exportSelectedChordAndReveal();
    static void revealInFileBrowser (const juce::File&);

    //==============================================================================
    // Every list box is declared after the rows it shows and the model that feeds it, so that
    // it is destroyed before them.
    std::vector<ModeEntry> compatibleModes;
    juce::ListBox compatibleModesList;

    SuggestionModel stayModel { *this, false };
    SuggestionModel exploreModel { *this, true };
    std::vector<Suggestion> staySuggestions;
    std::vector<Suggestion> exploreSuggestions;
    juce::ListBox staySuggestionsList;
    juce::ListBox exploreSuggestionsList;

    std::array<std::unique_ptr<DegreeButton>, 7> degreeButtons;
    juce::ComboBox durationBox;
    juce::TextButton exportButton { "Exporter MIDI" };
    bool isDraggingChord = false;

    juce::ComboBox keyBox;
    juce::ComboBox modeBox;
    juce::ComboBox chordBox;

    juce::Label titleLabel;
    juce::Label scaleLabel;
    juce::Label chordNotesLabel;
    juce::Label compatibleCountLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ORVELANDISAudioProcessorEditor)
};
