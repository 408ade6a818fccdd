/*
 * The plugin's editor window. Changes to the key, mode and chord selectors call updateDisplay,
 * which rebuilds the scale text, the chord selector, the degree buttons and the list of compatible
 * modes, then calls updateSuggestions to refill the two suggestion lists. The editor is itself the
 * list model for the compatible modes, while two SuggestionModel objects draw the editor's stay
 * and explore vectors. Clicking a row in any list writes the selectors silently and then calls
 * updateDisplay once. Dragging a degree button exports that chord as a MIDI file and offers the
 * file to an external drop target; the export button exports the selected chord and opens its
 * folder.
 */
#include "plugin_editor.h"

namespace
{
    const juce::Colour windowColour     { 0xff17202a };
    const juce::Colour degreeOneColour  { 0xff235c66 };   // also the fill of a selected list row
    const juce::Colour characteristicDegreeColour { 0xff70511f };
    const juce::Colour otherDegreeColour { 0xff253340 };
    const juce::Colour oddRowColour     { 0xff1e2b36 };

    // A selector's item id is its index + 1, and 0 means nothing is selected.
    int selectedKeyOrMode (const juce::ComboBox& box)   { return juce::jmax (0, box.getSelectedId() - 1); }
    int selectedDegree (const juce::ComboBox& box)      { return juce::jlimit (0, 6, box.getSelectedId() - 1); }

    // A selected row is filled with degreeOneColour and an odd row is striped; an even row is left
    // showing the list's windowColour background.
    void paintRowBackground (juce::Graphics& g, int rowNumber, bool rowIsSelected)
    {
        if (rowIsSelected)
            g.fillAll (degreeOneColour);
        else if (rowNumber % 2 != 0)
            g.fillAll (oddRowColour);
    }

    // List callbacks may receive -1 for no row, so the sign is checked before the cast to size_t,
    // which would otherwise turn -1 into a huge index.
    bool isRowOf (int rowNumber, size_t numRows)
    {
        return rowNumber >= 0 && (size_t) rowNumber < numRows;
    }

    // Writes the whole file or leaves nothing behind.
    bool writeWholeFile (const juce::MidiFile& midiFile, const juce::File& file)
    {
        // Stays 0 unless both the write and the flush succeed, so any failure reaches the deletion
        // below.
        juce::int64 bytesWritten = 0;

        {
            // Scoped so that the stream is closed before file.getSize() is read below; 16384 is
            // its buffer size.
            juce::FileOutputStream stream (file, 16384);

            // The file could not be opened, so false is returned without any attempt to delete it.
            if (! stream.openedOk())
                return false;

            // The writer only fills the stream's buffer; a full disk or a size limit shows up
            // when the buffer is flushed.
            if (midiFile.writeTo (stream, 1))
            {
                stream.flush();

                // The stream's position is the number of bytes it wrote, which is checked below
                // against the size on disk.
                if (stream.getStatus().wasOk())
                    bytesWritten = stream.getPosition();
            }
        }

        // A short write is not an error to the stream, so compare what reached the file.
        if (bytesWritten > 0 && file.getSize() == bytesWritten)
            return true;

        // Deleting the partial file means a caller's existsAsFile() check reports the failure.
        file.deleteFile();
        return false;
    }
}

//==============================================================================
ORVELANDISAudioProcessorEditor::ORVELANDISAudioProcessorEditor (ORVELANDISAudioProcessor& p)
    : AudioProcessorEditor (p)
{
    titleLabel.setText ("ORVELANDIS  |  Accords & modes", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (19.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    // Key item ids are pitch class + 1 (C is 1, B is 12), which is the convention
    // selectedKeyOrMode undoes.
    for (int i = 0; i < (int) noteNames.size(); ++i)
        keyBox.addItem (noteNames[(size_t) i], i + 1);

    for (int i = 0; i < (int) modeNames.size(); ++i)
        modeBox.addItem (modeNames[(size_t) i], i + 1);

    addAndMakeVisible (keyBox);
    addAndMakeVisible (modeBox);
    addAndMakeVisible (chordBox);
    addAndMakeVisible (scaleLabel);
    addAndMakeVisible (chordNotesLabel);
    addAndMakeVisible (compatibleCountLabel);

    // The editor is the model for this list (getNumRows, paintListBoxItem and selectedRowsChanged
    // below); the suggestion lists use stayModel and exploreModel.
    compatibleModesList.setModel (this);
    compatibleModesList.setRowHeight (25);
    compatibleModesList.setColour (juce::ListBox::backgroundColourId, windowColour);
    addAndMakeVisible (compatibleModesList);

    staySuggestionsList.setModel (&stayModel);
    exploreSuggestionsList.setModel (&exploreModel);

    for (auto* list : { &staySuggestionsList, &exploreSuggestionsList })
    {
        list->setRowHeight (31);
        list->setColour (juce::ListBox::backgroundColourId, windowColour);
        addAndMakeVisible (*list);
    }

    // Id 1 is half a bar and id 2 is a full bar; exportChordToMidiFile only tests whether the id
    // is 1.
    durationBox.addItem ("1/2 mesure", 1);
    durationBox.addItem ("1 mesure", 2);
    durationBox.setSelectedId (2, juce::dontSendNotification);
    addAndMakeVisible (durationBox);

    for (int i = 0; i < (int) degreeButtons.size(); ++i)
    {
        auto& button = degreeButtons[(size_t) i];
        // The button keeps its own index, so that dragging it exports that degree whatever the
        // chord selector shows.
        button = std::make_unique<DegreeButton> (*this, i);
        // The synchronous notification makes comboBoxChanged run updateDisplay before the click
        // handler returns.
        button->onClick = [this, i] { chordBox.setSelectedId (i + 1, juce::sendNotificationSync); };
        addAndMakeVisible (*button);
    }

    addAndMakeVisible (exportButton);
    exportButton.onClick = [this] { exportSelectedChordAndReveal(); };

    scaleLabel.setFont (juce::Font (15.0f));
    chordNotesLabel.setFont (juce::Font (16.0f, juce::Font::bold));
    compatibleCountLabel.setFont (juce::Font (14.0f));
    compatibleCountLabel.setJustificationType (juce::Justification::topLeft);

    // The listeners are added after the selectors are filled, and the initial selections below are
    // set silently, so the first refresh happens only through the explicit call.
    keyBox.addListener (this);
    modeBox.addListener (this);
    chordBox.addListener (this);

    keyBox.setSelectedId (5, juce::dontSendNotification);    // E
    modeBox.setSelectedId (3, juce::dontSendNotification);   // Phrygien

    // chordBox is still empty here, so selectedDegree gives 0 and the first refresh shows degree
    // I.
    updateDisplay();

    // Sized last, so the resized() call this triggers lays out children that already exist.
    setSize (740, 565);
}

// The selectors and list boxes are members, destroyed before the listener and model bases.
ORVELANDISAudioProcessorEditor::~ORVELANDISAudioProcessorEditor() = default;

//==============================================================================
void ORVELANDISAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (windowColour);

    g.setColour (juce::Colours::lightgrey);
    g.setFont (juce::Font (11.0f));

    const auto w = getWidth();

    struct Heading { const char* text; int x, y, width; };

    // The heading positions follow the rows set in resized(); DUREE is anchored to the right edge,
    // just left of the duration box at w - 114.
    const Heading headings[] {
        { "DEGRES MIDI (glisser vers Cubase)",        20,      83,  270 },
        { "DUREE",                                    w - 178, 83,  60 },
        { "ACCORD",                                   20,      153, 80 },
        { "MODES COMPATIBLES (cliquer pour choisir)", 20,      207, w - 40 },
        { "SUGGESTIONS : RESTER DANS LE MODE",        20,      328, w - 40 },
        { "SUGGESTIONS : EXPLORER D'AUTRES MODES",    20,      441, w - 40 },
    };

    for (const auto& heading : headings)
        g.drawText (heading.text, heading.x, heading.y, heading.width, 18, juce::Justification::left, true);
}

void ORVELANDISAudioProcessorEditor::resized()
{
    // Example at a width of 740: buttonWidth is 670 / 7 = 95, so the buttons run from 20 to 20 + 6
    // * 100 + 95 = 715, leaving the 20-pixel margin plus the 5-pixel remainder.
    const auto w = getWidth();

    titleLabel.setBounds (20, 5, w - 40, 28);
    keyBox.setBounds (20, 41, 105, 27);
    modeBox.setBounds (134, 41, 160, 27);
    scaleLabel.setBounds (306, 41, w - 326, 27);

    // Two 20-pixel margins and six 5-pixel gaps; the remainder of the division stays at the right.
    const auto buttonWidth = (w - 70) / 7;

    for (int i = 0; i < (int) degreeButtons.size(); ++i)
        degreeButtons[(size_t) i]->setBounds (20 + i * (buttonWidth + 5), 105, buttonWidth, 38);

    durationBox.setBounds (w - 114, 78, 94, 24);
    chordBox.setBounds (20, 172, 210, 27);
    chordNotesLabel.setBounds (239, 172, w - 388, 27);
    exportButton.setBounds (w - 142, 172, 122, 27);
    compatibleCountLabel.setBounds (20, 225, w - 40, 18);
    compatibleModesList.setBounds (20, 246, w - 40, 75);
    staySuggestionsList.setBounds (20, 349, w - 40, 85);
    // The list fills the height below 462 with a 13-pixel bottom margin but never drops below 60;
    // at a height of 565 it is 90.
    exploreSuggestionsList.setBounds (20, 462, w - 40, juce::jmax (60, getHeight() - 475));
}

//==============================================================================
void ORVELANDISAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    // The duration selector has no listener; its value is read only at export time.
    if (box == &keyBox || box == &modeBox || box == &chordBox)
        updateDisplay();
}

void ORVELANDISAudioProcessorEditor::updateDisplay()
{
    // Key and mode are 0 when nothing is selected, so getScaleNotes always receives valid indices.
    const auto key = selectedKeyOrMode (keyBox);
    const auto mode = selectedKeyOrMode (modeBox);
    const auto scale = getScaleNotes (key, mode);

    juce::String scaleText ("Gamme : ");
    scaleText << noteNames[(size_t) scale[0]];

    for (size_t i = 1; i < scale.size(); ++i)
        scaleText << "  -  " << noteNames[(size_t) scale[i]];

    scaleLabel.setText (scaleText, juce::dontSendNotification);

    // Read before clearing, which also clears the selection: the same degree is selected again
    // in the refilled selector, now showing the chord of the current scale.
    const auto degree = selectedDegree (chordBox);
    chordBox.clear (juce::dontSendNotification);

    for (int j = 0; j < 7; ++j)
        chordBox.addItem (juce::String (j + 1) + "  |  " + getChordName (getSeventhChord (scale, j)), j + 1);

    // Silent, so that refilling the selector does not re-enter updateDisplay through
    // comboBoxChanged.
    chordBox.setSelectedId (degree + 1, juce::dontSendNotification);

    for (int k = 0; k < (int) degreeButtons.size(); ++k)
    {
        auto& button = *degreeButtons[(size_t) k];
        button.setButtonText (juce::String (degreeNumerals[(size_t) mode][(size_t) k]) + "  "
                              + getChordName (getSeventhChord (scale, k)));

        const auto base = k == 0 ? degreeOneColour
                        : k == characteristicDegree[(size_t) mode] ? characteristicDegreeColour
                                                                    : otherDegreeColour;
        button.setColour (juce::TextButton::buttonColourId, base);
        button.setColour (juce::TextButton::buttonOnColourId, base.brighter (0.2f));
    }

    const auto chord = getSeventhChord (scale, degree);
    chordNotesLabel.setText (getChordNotesText (chord), juce::dontSendNotification);

    // Holds every one of the 84 (key, mode) scales that contains all four chord notes, in key then
    // mode order. The current scale is always among them, since the chord is built from it.
    compatibleModes.clear();

    for (int r = 0; r < 12; ++r)
    {
        for (int m = 0; m < 7; ++m)
        {
            const auto candidate = getScaleNotes (r, m);
            const auto holdsChord = std::all_of (chord.begin(), chord.end(), [&] (int note)
            {
                return std::find (candidate.begin(), candidate.end(), note) != candidate.end();
            });

            if (holdsChord)
                compatibleModes.push_back ({ r, m });
        }
    }

    compatibleCountLabel.setText (juce::String ((int) compatibleModes.size())
                                      + " modes compatibles - cliquez pour explorer :",
                                  juce::dontSendNotification);

    compatibleModesList.updateContent();
    // Clears the selection left from a previous click; if this notifies the model, it does so with
    // row -1, which selectedRowsChanged rejects.
    compatibleModesList.deselectAllRows();
    compatibleModesList.repaint();

    // Must come after chordBox has been refilled and reselected, because updateSuggestions reads
    // the degree from it.
    updateSuggestions();

    repaint();
}

void ORVELANDISAudioProcessorEditor::updateSuggestions()
{
    const auto key = selectedKeyOrMode (keyBox);
    const auto mode = selectedKeyOrMode (modeBox);
    const auto degree = selectedDegree (chordBox);

    // The models hold no copies and read these vectors through suggestions() on every call, so the
    // new contents are seen as soon as the lists update.
    staySuggestions = getStaySuggestions (key, mode, degree);
    exploreSuggestions = getExploreSuggestions (key, mode, degree);

    staySuggestionsList.updateContent();
    exploreSuggestionsList.updateContent();
    staySuggestionsList.deselectAllRows();
    exploreSuggestionsList.deselectAllRows();
    staySuggestionsList.repaint();
    exploreSuggestionsList.repaint();
}

void ORVELANDISAudioProcessorEditor::applySuggestion (const Suggestion& suggestion)
{
    // The suggestion lives in a vector that updateDisplay() replaces: read it all first.
    keyBox.setSelectedId (suggestion.key + 1, juce::dontSendNotification);
    modeBox.setSelectedId (suggestion.mode + 1, juce::dontSendNotification);
    chordBox.setSelectedId (suggestion.degree + 1, juce::dontSendNotification);

    // This replaces the vectors, which leaves the suggestion reference dangling, so nothing after
    // this line reads it.
    updateDisplay();
}

//==============================================================================
int ORVELANDISAudioProcessorEditor::getNumRows()
{
    return (int) compatibleModes.size();
}

void ORVELANDISAudioProcessorEditor::paintListBoxItem (int rowNumber, juce::Graphics& g,
                                                       int width, int height, bool rowIsSelected)
{
    if (! isRowOf (rowNumber, compatibleModes.size()))
        return;

    const auto& entry = compatibleModes[(size_t) rowNumber];
    // Raw ids are compared here, so with nothing selected (-1) no row is marked as the current
    // mode.
    const auto isCurrent = entry.key == keyBox.getSelectedId() - 1
                        && entry.mode == modeBox.getSelectedId() - 1;

    paintRowBackground (g, rowNumber, rowIsSelected);

    g.setColour (isCurrent ? juce::Colours::lightgreen : juce::Colours::white);
    g.setFont (juce::Font (14.0f));

    juce::String text (noteNames[(size_t) entry.key]);
    text << " " << modeNames[(size_t) entry.mode];

    if (isCurrent)
        text << "  (mode actuel)";

    g.drawText (text, 10, 0, width - 20, height, juce::Justification::centredLeft, true);
}

// A row sets key and mode and resets the chord to degree I; the refresh then rebuilds this list
// and clears its selection.
void ORVELANDISAudioProcessorEditor::selectedRowsChanged (int lastRowSelected)
{
    if (! isRowOf (lastRowSelected, compatibleModes.size()))
        return;

    const auto entry = compatibleModes[(size_t) lastRowSelected];
    keyBox.setSelectedId (entry.key + 1, juce::dontSendNotification);
    modeBox.setSelectedId (entry.mode + 1, juce::dontSendNotification);
    chordBox.setSelectedId (1, juce::dontSendNotification);

    updateDisplay();
}

//==============================================================================
ORVELANDISAudioProcessorEditor::SuggestionModel::SuggestionModel (ORVELANDISAudioProcessorEditor& ownerEditor,
                                                                  bool showsExplore)
    : owner (ownerEditor), isExplore (showsExplore)
{
}

// The row count comes from whichever of the owner's two vectors isExplore picks.
int ORVELANDISAudioProcessorEditor::SuggestionModel::getNumRows()
{
    return (int) suggestions().size();
}

void ORVELANDISAudioProcessorEditor::SuggestionModel::paintListBoxItem (int rowNumber, juce::Graphics& g,
                                                                        int width, int height, bool rowIsSelected)
{
    const auto& rows = suggestions();

    if (! isRowOf (rowNumber, rows.size()))
        return;

    const auto& suggestion = rows[(size_t) rowNumber];
    // The chord name fills the left half of the row and the detail text the right half, less a
    // 10-pixel margin.
    const auto half = width / 2;

    paintRowBackground (g, rowNumber, rowIsSelected);

    auto chordText = getChordName (getSeventhChord (getScaleNotes (suggestion.key, suggestion.mode),
                                                    suggestion.degree));

    // Explore rows can lie in another scale, so the target key and mode are appended to the chord
    // name.
    if (isExplore)
        chordText << "  ->  " << noteNames[(size_t) suggestion.key] << " " << modeNames[(size_t) suggestion.mode];

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (chordText, 10, 0, half, height, juce::Justification::centredLeft, true);

    g.setFont (juce::Font (12.0f));
    g.setColour (juce::Colours::lightgrey);
    g.drawText (suggestion.text, half, 0, half - 10, height, juce::Justification::centredRight, true);
}

void ORVELANDISAudioProcessorEditor::SuggestionModel::selectedRowsChanged (int lastRowSelected)
{
    const auto& rows = suggestions();

    if (isRowOf (lastRowSelected, rows.size()))
        owner.applySuggestion (rows[(size_t) lastRowSelected]);
}

// Returns a reference to the owner's member rather than a copy, so it is valid only until the next
// updateSuggestions.
const std::vector<Suggestion>& ORVELANDISAudioProcessorEditor::SuggestionModel::suggestions() const
{
    return isExplore ? owner.exploreSuggestions : owner.staySuggestions;
}

//==============================================================================
ORVELANDISAudioProcessorEditor::DegreeButton::DegreeButton (ORVELANDISAudioProcessorEditor& ownerEditor, int degree)
    : owner (ownerEditor), degreeIndex (degree)
{
}

// The base handler keeps the normal click behaviour, and the per-press export flag is reset on
// every press.
void ORVELANDISAudioProcessorEditor::DegreeButton::mouseDown (const juce::MouseEvent& e)
{
    juce::Button::mouseDown (e);
    owner.isDraggingChord = false;
}

void ORVELANDISAudioProcessorEditor::DegreeButton::mouseDrag (const juce::MouseEvent& e)
{
    // One export per press, whatever its outcome; juce::Button's own drag tracking is skipped.
    if (owner.isDraggingChord || ! e.mouseWasDraggedSinceMouseDown())
        return;

    owner.isDraggingChord = true;
    owner.startChordDrag (degreeIndex);
}

void ORVELANDISAudioProcessorEditor::startChordDrag (int degree)
{
    // Exports this button's degree, not the degree selected in the chord selector.
    const auto file = exportChordToMidiFile (degree);

    // A failed export returns an empty File, so no drag starts and the user gets no message.
    if (! file.existsAsFile())
        return;

   #if JUCE_LINUX || JUCE_BSD
    // JUCE's X11 drag offers "file://" + the raw path, which a "#" (F#maj7), a blank or a "%"
    // turns into another file or an invalid URI for the drop target. An escaped file URL is
    // offered unchanged.
    const auto dragged = juce::URL (file).toString (false);
   #else
    // On other platforms the plain full path is offered.
    const auto dragged = file.getFullPathName();
   #endif

    // Copy only: the exported file stays in the export folder whatever the drop target does.
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ dragged }, false, this, nullptr);
}

void ORVELANDISAudioProcessorEditor::exportSelectedChordAndReveal()
{
    // -1 tells the export to use the chord selector's current degree.
    const auto file = exportChordToMidiFile (-1);

    if (file.existsAsFile())
    {
        revealInFileBrowser (file);
        return;
    }

    // An asynchronous warning with no callback; nothing is done once it closes.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                            "ORVELANDIS",
                                            "Impossible de creer le fichier MIDI.",
                                            {}, nullptr, nullptr);
}

void ORVELANDISAudioProcessorEditor::revealInFileBrowser (const juce::File& file)
{
   #if JUCE_LINUX || JUCE_BSD
    // JUCE's own Linux reveal hands the folder path to /bin/sh inside double quotes, where a "$",
    // a backquote or a quote in the path would be interpreted. Passing it as an argument of its
    // own reaches xdg-open without any shell. Like JUCE's form, it opens the containing folder.
    juce::ChildProcess opener;
    // Stream flags of 0 ask for neither the standard output nor the error output of xdg-open.
    opener.start (juce::StringArray { "xdg-open", file.getParentDirectory().getFullPathName() }, 0);
   #else
    file.revealToUser();
   #endif
}

//==============================================================================
juce::File ORVELANDISAudioProcessorEditor::exportChordToMidiFile (int degreeOverride)
{
    const auto key = selectedKeyOrMode (keyBox);
    const auto mode = selectedKeyOrMode (modeBox);
    // Example: an override of 3 gives degree 3; -1 uses the selector, and an empty selector (id 0,
    // giving -1) is clamped to degree I.
    const auto degree = juce::jlimit (0, 6, degreeOverride >= 0 ? degreeOverride : chordBox.getSelectedId() - 1);
    const auto chord = getSeventhChord (getScaleNotes (key, mode), degree);

    constexpr int ticksPerQuarterNote = 960;
    // Id 1 gives 2 * 960 = 1920 ticks (two quarter notes); any other id gives 3840 ticks (four
    // quarter notes).
    const auto noteOffTick = (durationBox.getSelectedId() == 1 ? 2 : 4) * ticksPerQuarterNote;

    juce::MidiMessageSequence sequence;
    // 500000 microseconds per quarter note sets the standard MIDI tempo of 120 beats per minute.
    sequence.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    sequence.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);

    // Root position, close voicing: each note is the lowest of its pitch class above the one before.
    int previousNote = -1;

    for (const auto pitchClass : chord)
    {
        // Example for E Phrygien degree I: pitch classes 4, 7, 11 and 2 become 52, 55 and 59, then
        // 50, which is raised to 62 because it is not above 59.
        auto note = pitchClass + 48;

        while (note <= previousNote)
            note += 12;

        previousNote = note;
        sequence.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0.0);
        sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), noteOffTick);
    }

    // Links each note-on to its note-off within the sequence before it is added to the file.
    sequence.updateMatchedPairs();

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    midiFile.addTrack (sequence);

    const auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                            .getChildFile ("ORVELANDIS_Exports");

    // createDirectory() also succeeds when the folder already exists, so it fails here only when
    // the folder cannot be made.
    if (folder.createDirectory().failed())
        return {};

    // The chord name can hold "#" (for example "F#maj7"); when the name is taken, a bracketed
    // number is added instead of overwriting the existing file.
    const auto file = folder.getNonexistentChildFile ("ORVELANDIS_" + getChordName (chord), ".mid", true);

    // writeWholeFile has already deleted any partial file, so an empty File is the only failure
    // signal the callers check.
    if (! writeWholeFile (midiFile, file))
        return {};

    return file;
}
