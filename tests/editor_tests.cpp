#include "editor_children.h"

#include <gtest/gtest.h>

/*  The editor is driven the way a user and JUCE drive it: through its child components (whose
    order is fixed), their listeners and the list boxes' models. The number of window refreshes is
    counted at the one place each refresh passes through exactly once: the explore ranking, which
    the link wraps for this test (see CMakeLists.txt).
*/
static int numExploreRankings = 0;

// The declared names are the mangled symbols of getExploreSuggestions (int, int, int); extern "C"
// keeps them from being mangled again, so the linker's --wrap sends every call to the wrapper
// below, and the __real_ name reaches the unwrapped function.
extern "C" std::vector<Suggestion> __real__Z21getExploreSuggestionsiii (int, int, int);

extern "C" std::vector<Suggestion> __wrap__Z21getExploreSuggestionsiii (int key, int mode, int degree)
{
    // One count per call: a fresh Window leaves it at 1, and an action that must not refresh
    // leaves it where it was.
    ++numExploreRankings;
    return __real__Z21getExploreSuggestionsiii (key, mode, degree);
}

namespace
{
    // One JUCE GUI initialisation for the whole test program.
    struct JuceEnvironment  : public testing::Environment
    {
        // Made once, before the first test, because components, fonts and the message manager need
        // it; the unique_ptr lets TearDown end it before static destruction.
        void SetUp() override       { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override    { juce.reset(); }

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };

    // gtest takes ownership of the environment; registering it from a namespace-scope initialiser
    // runs before main starts the tests, and only that effect of the call is wanted.
    [[maybe_unused]] testing::Environment* const juceEnvironment = testing::AddGlobalTestEnvironment (new JuceEnvironment);

    // What JUCE runs at the end of a press on a button (triggerClick() would only post it).
    void click (juce::Button& button)   { button.onClick(); }

    // Converts to std::string so that gtest prints both sides of a failed EXPECT_EQ as text.
    std::string str (const juce::String& s)   { return s.toStdString(); }

    struct Window  : public EditorChildren
    {
        Window()
        {
            // Reset before createEditor, so the counter then holds exactly the refreshes made
            // while building the window, which the construction test expects to be 1.
            numExploreRankings = 0;
            // createEditor hands back a new editor owned by the caller; the unique_ptr takes that
            // ownership and the cast gives access to the concrete type's members.
            editor.reset (dynamic_cast<ORVELANDISAudioProcessorEditor*> (processor.createEditor()));
            // EditorChildren's accessors find every child through this pointer, so it is set
            // before any of them is used.
            window = editor.get();
        }

        // Joins the two selectors' shown texts, e.g. "E" and "Phrygien" give "E Phrygien", the
        // form the expected tables use.
        std::string keyAndMode() const          { return str (keyBox().getText() + " " + modeBox().getText()); }

        juce::StringArray captions() const
        {
            juce::StringArray result;

            // The seven degree buttons are children 11 to 17, in degree order.
            for (int k = 0; k < 7; ++k)
                result.add (degreeButton (k).getButtonText());

            return result;
        }

        juce::StringArray chordItems() const
        {
            juce::StringArray result;

            // getItemText takes an item index from 0, unlike the selected id, which counts from 1.
            for (int i = 0; i < chordBox().getNumItems(); ++i)
                result.add (chordBox().getItemText (i));

            return result;
        }

        int numSelectedRows() const
        {
            // Applying any list row clears its selection, so tests expect this sum to be 0
            // afterwards.
            return compatibleList().getNumSelectedRows() + stayList().getNumSelectedRows()
                 + exploreList().getNumSelectedRows();
        }

        juce::Image render() const
        {
            // Cleared to transparent, so that only what the editor paints shows.
            juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
            juce::Graphics g (image);
            // paintEntireComponent draws paint() and then every visible child, so the image holds
            // the lists, labels and buttons as well.
            editor->paintEntireComponent (g, true);
            return image;
        }

        // Declared before the editor, so the editor, which is built over it, is destroyed first.
        ORVELANDISAudioProcessor processor;
        std::unique_ptr<ORVELANDISAudioProcessorEditor> editor;
    };

    juce::Image paintRow (juce::ListBox& list, int row, int width, int height, bool selected)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // Calls the model directly, with no ListBox row component involved, so the image holds
        // only what the model paints for that row.
        list.getModel()->paintListBoxItem (row, g, width, height, selected);
        return image;
    }

    // Pixels whose colour is close to the given one: text is antialiased, so only the pixels
    // fully inside a glyph reach the text colour.
    int countPixelsNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {})
    {
        // An empty area, the default, stands for the whole image.
        if (area.isEmpty())
            area = image.getBounds();

        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                // Each channel within 11 of the target and fully opaque: a red of 200 matches a
                // target of 211 but not 212, and a glyph edge blended with the background is not
                // counted.
                if (std::abs (p.getRed() - colour.getRed()) < 12 && std::abs (p.getGreen() - colour.getGreen()) < 12
                     && std::abs (p.getBlue() - colour.getBlue()) < 12 && p.getAlpha() == 255)
                    ++count;
            }
        }

        return count;
    }

    // The window's background, the fill of odd list rows and the fill of a selected row; the last
    // is also the degree-I button colour checked further down.
    const juce::Colour windowColour { 0xff17202a }, oddRowColour { 0xff1e2b36 }, selectedRowColour { 0xff235c66 };

    //==============================================================================
    /** One text as the window must draw it. */
    struct ExpectedText
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        // In the image's coordinates; a text wider than its box is cut with an ellipsis.
        juce::Rectangle<int> box;
        juce::Justification justification;
    };

    /** The background (a transparent colour fills nothing) with the texts drawn on it, by the same
        renderer that paints the window.
    */
    juce::Image drawExpected (int width, int height, juce::Colour background, const std::vector<ExpectedText>& texts)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.fillAll (background);

        for (const auto& t : texts)
        {
            g.setColour (t.colour);
            g.setFont (t.font);
            // The true argument lets a text too wide for its box end in an ellipsis, as the narrow
            // row cases expect.
            g.drawText (t.text, t.box, t.justification, true);
        }

        return image;
    }

    int countDifferentPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int count = 0;

        // Exact colour equality, alpha included: a pixel one antialiasing step away already
        // counts.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

        return count;
    }

    /** Compares an area of a painted image pixel for pixel with the expected texts drawn alone on
        the expected background: another text, font, colour, box or justification changes pixels.
    */
    void expectTexts (const juce::Image& painted, juce::Rectangle<int> area, juce::Colour background,
                      const std::vector<ExpectedText>& texts)
    {
        // Both references are drawn at the painted image's size, so the area names the same pixels
        // in all three images.
        const auto expected = drawExpected (painted.getWidth(), painted.getHeight(), background, texts);
        const auto blank = drawExpected (painted.getWidth(), painted.getHeight(), background, {});

        // Without a usable font both would be blank, and equal.
        ASSERT_GT (countDifferentPixels (expected, blank, area), 20) << "the expected texts draw nothing";
        // Every pixel in the area must match, so even a one-pixel shift of a text fails.
        EXPECT_EQ (countDifferentPixels (painted, expected, area), 0) << "pixels unlike the expected texts";
    }
}

//==============================================================================
TEST (EditorConstruction, NineteenChildrenInOrderWithTheirRectangles)
{
    // The window is 740 by 565 and not resizable; the expected rectangles below hold at that size.
    Window w;
    ASSERT_EQ (w.editor->getWidth(), 740);
    ASSERT_EQ (w.editor->getHeight(), 565);
    ASSERT_EQ (w.editor->getNumChildComponents(), 19);
    EXPECT_FALSE (w.editor->isResizable());

    // Rectangles in child order. The degree buttons are 95 wide on a 100-pixel pitch from x = 20,
    // so the seventh starts at 20 + 6 * 100 = 620 and ends at 715.
    const juce::Rectangle<int> expected[] {
        { 20, 5, 700, 28 },     // title
        { 20, 41, 105, 27 },    // key
        { 134, 41, 160, 27 },   // mode
        { 20, 172, 210, 27 },   // chord
        { 306, 41, 414, 27 },   // scale
        { 239, 172, 352, 27 },  // chord notes
        { 20, 225, 700, 18 },   // count
        { 20, 246, 700, 75 },   // compatible modes
        { 20, 349, 700, 85 },   // stay
        { 20, 462, 700, 90 },   // explore
        { 626, 78, 94, 24 },    // duration
        { 20, 105, 95, 38 }, { 120, 105, 95, 38 }, { 220, 105, 95, 38 }, { 320, 105, 95, 38 },
        { 420, 105, 95, 38 }, { 520, 105, 95, 38 }, { 620, 105, 95, 38 },
        { 598, 172, 122, 27 },  // export
    };

    for (int i = 0; i < 19; ++i)
        EXPECT_EQ (w.editor->getChildComponent (i)->getBounds(), expected[i]) << "child " << i;

    EXPECT_EQ (str (w.exportButton().getButtonText()), "Exporter MIDI");
    // Compatible rows are 25 high and suggestion rows 31, the heights the painting tests use.
    EXPECT_EQ (w.compatibleList().getRowHeight(), 25);
    EXPECT_EQ (w.stayList().getRowHeight(), 31);
    EXPECT_EQ (w.exploreList().getRowHeight(), 31);

    // The list backgrounds equal the window colour, so an unstriped, unselected row looks like the
    // window behind it.
    for (auto* list : { &w.compatibleList(), &w.stayList(), &w.exploreList() })
        EXPECT_EQ (list->findColour (juce::ListBox::backgroundColourId), windowColour);
}

TEST (EditorConstruction, LayoutFollowsTheWindowSize)
{
    Window w;

    // At width 746 the buttons grow to 96: (746 - 40 - 6 * 5) / 7 = 96.57, truncated, with the
    // pitch becoming 101; at 740 the same sum gives 95. The duration box keeps 114 pixels from the
    // right edge.
    w.editor->setSize (746, 500);
    EXPECT_EQ (w.degreeButton (0).getBounds(), juce::Rectangle<int> (20, 105, 96, 38));
    EXPECT_EQ (w.degreeButton (6).getBounds(), juce::Rectangle<int> (20 + 6 * 101, 105, 96, 38));
    // The expected 60 at height 500 reaches past the bottom (462 + 60 = 522), so the explore list
    // keeps a minimum height rather than shrinking to 25.
    EXPECT_EQ (w.exploreList().getHeight(), 60);
    EXPECT_EQ (w.durationBox().getX(), 746 - 114);

    w.editor->setSize (740, 600);
    // At 600 the list ends 13 pixels above the bottom, as it does at 565: 462 + 125 = 587, 462 +
    // 90 = 552.
    EXPECT_EQ (w.exploreList().getHeight(), 125);
}

TEST (EditorConstruction, OpensOnEPhrygienDegreeOneWithOneRefreshAndNoNotification)
{
    Window w;

    EXPECT_EQ (numExploreRankings, 1);
    EXPECT_EQ (str (w.title().getText()), "ORVELANDIS  |  Accords & modes");
    EXPECT_EQ (w.title().getFont().getHeight(), 19.0f);
    EXPECT_TRUE (w.title().getFont().isBold());
    EXPECT_EQ (w.scaleLabel().getFont().getHeight(), 15.0f);
    EXPECT_FALSE (w.scaleLabel().getFont().isBold());
    EXPECT_EQ (w.chordNotesLabel().getFont().getHeight(), 16.0f);
    EXPECT_TRUE (w.chordNotesLabel().getFont().isBold());
    EXPECT_EQ (w.countLabel().getFont().getHeight(), 14.0f);
    EXPECT_EQ (w.countLabel().getJustificationType(), juce::Justification::topLeft);

    EXPECT_EQ (w.keyBox().getNumItems(), 12);
    EXPECT_EQ (str (w.keyBox().getItemText (11)), "B");
    EXPECT_EQ (w.keyBox().getItemId (11), 12);
    EXPECT_EQ (w.modeBox().getNumItems(), 7);
    EXPECT_EQ (str (w.modeBox().getItemText (4)), "Mixolydien");
    EXPECT_EQ (w.keyBox().getSelectedId(), 5);
    EXPECT_EQ (w.modeBox().getSelectedId(), 3);
    EXPECT_EQ (w.chordBox().getSelectedId(), 1);
    EXPECT_EQ (w.durationBox().getSelectedId(), 2);
    EXPECT_EQ (str (w.durationBox().getItemText (0)), "1/2 mesure");
    EXPECT_EQ (str (w.durationBox().getText()), "1 mesure");

    EXPECT_EQ (str (w.scaleLabel().getText()), "Gamme : E  -  F  -  G  -  A  -  B  -  C  -  D");
    EXPECT_EQ (str (w.chordItems().joinIntoString (",")),
               "1  |  Em7,2  |  Fmaj7,3  |  G7,4  |  Am7,5  |  Bm7b5,6  |  Cmaj7,7  |  Dm7");
    EXPECT_EQ (str (w.captions().joinIntoString (",")),
               "I  Em7,bII  Fmaj7,bIII  G7,IV  Am7,V  Bm7b5,bVI  Cmaj7,bVII  Dm7");
    EXPECT_EQ (str (w.chordNotesLabel().getText()), "E  -  G  -  B  -  D");
    // Em7 has 21 compatible modes, with 6 stay and 18 explore suggestions.
    EXPECT_EQ (str (w.countLabel().getText()), "21 modes compatibles - cliquez pour explorer :");

    EXPECT_EQ (w.compatibleList().getModel()->getNumRows(), 21);
    EXPECT_EQ (w.stayList().getModel()->getNumRows(), 6);
    EXPECT_EQ (w.exploreList().getModel()->getNumRows(), 18);
    EXPECT_EQ (w.numSelectedRows(), 0);
}

TEST (EditorConstruction, ASecondWindowStartsAgainFromTheDefaults)
{
    Window w;
    // Mode, degree and duration are changed in the first window before a second one is opened.
    w.modeBox().setSelectedId (6, juce::sendNotificationSync);
    click (w.degreeButton (3));
    w.durationBox().setSelectedId (1, juce::sendNotificationSync);

    std::unique_ptr<juce::AudioProcessorEditor> second (w.processor.createEditor());
    auto& boxes = *second;
    // The second editor is not wrapped in a Window, so its children are reached by index: 1 key, 2
    // mode, 3 chord, 10 duration, each back at its default since the processor stores nothing.
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (boxes.getChildComponent (1))->getSelectedId(), 5);
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (boxes.getChildComponent (2))->getSelectedId(), 3);
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (boxes.getChildComponent (3))->getSelectedId(), 1);
    EXPECT_EQ (dynamic_cast<juce::ComboBox*> (boxes.getChildComponent (10))->getSelectedId(), 2);
}

//==============================================================================
TEST (EditorRefresh, DegreeButtonColoursDependOnTheModeAlone)
{
    const juce::Colour degreeOne { 0xff235c66 }, characteristic { 0xff70511f }, other { 0xff253340 };
    // Indexed by mode id minus 1, Ionien first: the button of each mode's characteristic degree,
    // e.g. button 1, the bII, for Phrygien.
    const int characteristicButton[] { 6, 5, 1, 3, 6, 5, 4 };
    const char* numerals[] { "VII", "VI", "bII", "#IV", "bVII", "bVI", "bV" };

    Window w;

    for (int mode = 0; mode < 7; ++mode)
    {
        // Keys C and G (ids 1 and 8) and a click on degree III show that neither the key nor the
        // chosen chord changes the colours.
        for (const int key : { 0, 7 })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << " key " << key);
            w.keyBox().setSelectedId (key + 1, juce::sendNotificationSync);
            w.modeBox().setSelectedId (mode + 1, juce::sendNotificationSync);
            click (w.degreeButton (2));

            EXPECT_TRUE (w.degreeButton (characteristicButton[mode]).getButtonText().startsWith (numerals[mode]));

            for (int k = 0; k < 7; ++k)
            {
                auto& button = w.degreeButton (k);
                const auto base = k == 0 ? degreeOne : k == characteristicButton[mode] ? characteristic : other;
                EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), base) << "button " << k;
                // The on colour is the base brightened by 0.2, and no button stays toggled after a
                // click.
                EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), base.brighter (0.2f));
                EXPECT_FALSE (button.getToggleState());
            }
        }
    }
}

TEST (EditorRefresh, AModeChangeKeepsTheDegree)
{
    Window w;
    click (w.degreeButton (2));
    ASSERT_EQ (w.chordBox().getSelectedId(), 3);

    numExploreRankings = 0;
    // One refresh for the mode change.
    w.modeBox().setSelectedId (4, juce::sendNotificationSync);   // Lydien

    EXPECT_EQ (numExploreRankings, 1);
    // Degree id 3 is kept while the chord is rebuilt on the new scale: E Lydien's third degree is
    // G#m7, and after the key change C Lydien's is Em7.
    EXPECT_EQ (w.chordBox().getSelectedId(), 3);
    EXPECT_EQ (str (w.chordBox().getText()), "3  |  G#m7");
    EXPECT_EQ (str (w.captions().joinIntoString (",")),
               "I  Emaj7,II  F#7,III  G#m7,#IV  A#m7b5,V  Bmaj7,VI  C#m7,VII  D#m7");
    EXPECT_EQ (str (w.chordNotesLabel().getText()), "G#  -  B  -  D#  -  F#");

    w.keyBox().setSelectedId (1, juce::sendNotificationSync);     // C Lydien
    EXPECT_EQ (str (w.chordBox().getText()), "3  |  Em7");
    EXPECT_EQ (str (w.scaleLabel().getText()), "Gamme : C  -  D  -  E  -  F#  -  G  -  A  -  B");
}

TEST (EditorRefresh, ADegreeClickRefreshesOnceAndOnlyWhenTheDegreeChanges)
{
    Window w;
    numExploreRankings = 0;

    // A click on button 2 selects degree III with one refresh; the scale stays E Phrygien.
    click (w.degreeButton (2));
    EXPECT_EQ (numExploreRankings, 1);
    EXPECT_EQ (w.chordBox().getSelectedId(), 3);
    EXPECT_EQ (str (w.chordNotesLabel().getText()), "G  -  B  -  D  -  F");
    // G7 fits 7 modes against Em7's 21.
    EXPECT_EQ (str (w.countLabel().getText()), "7 modes compatibles - cliquez pour explorer :");
    EXPECT_EQ (str (w.scaleLabel().getText()), "Gamme : E  -  F  -  G  -  A  -  B  -  C  -  D");

    // Clicking the same degree again and changing the duration leave the count at 1: neither
    // refreshes.
    click (w.degreeButton (2));
    w.durationBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (numExploreRankings, 1);
}

TEST (EditorRefresh, CompatibleModeCountDependsOnTheChordQuality)
{
    Window w;
    // Pairs of degree index and expected count in E Phrygien: Em7 21, Fmaj7 14, G7 7, Bm7b5 7.
    const std::pair<int, const char*> cases[] { { 0, "21" }, { 1, "14" }, { 2, "7" }, { 4, "7" } };

    for (const auto& [degree, count] : cases)
    {
        click (w.degreeButton (degree));
        EXPECT_TRUE (w.countLabel().getText().startsWith (juce::String (count) + " modes compatibles")) << degree;
    }
}

TEST (EditorRefresh, EmptySelectorsCountAsCIonienAndDegreeOne)
{
    Window w;
    // Id 0 clears the key box, and it stays cleared while the scale is built from C with the
    // Phrygien mode kept.
    w.keyBox().setSelectedId (0, juce::sendNotificationSync);

    EXPECT_EQ (w.keyBox().getSelectedId(), 0);
    EXPECT_EQ (str (w.scaleLabel().getText()), "Gamme : C  -  C#  -  D#  -  F  -  G  -  G#  -  A#");

    // Clearing the mode too gives C Ionien, and the chord stays at degree I.
    w.modeBox().setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (str (w.scaleLabel().getText()), "Gamme : C  -  D  -  E  -  F  -  G  -  A  -  B");
    EXPECT_EQ (w.chordBox().getSelectedId(), 1);
}

//==============================================================================
TEST (EditorLists, TheCompatibleModesOfEm7InOrderEachChosenWithDegreeOne)
{
    // Rows are ordered by key from C, then by mode in the selector's order, e.g. C Ionien before C
    // Lydien.
    const char* expected[] {
        "C Ionien", "C Lydien", "C# Locrien", "D Ionien", "D Dorien", "D Mixolydien", "E Dorien",
        "E Phrygien", "E Eolien", "F Lydien", "F# Phrygien", "F# Locrien", "G Ionien", "G Lydien",
        "G Mixolydien", "A Dorien", "A Mixolydien", "A Eolien", "B Phrygien", "B Eolien", "B Locrien",
    };

    for (int row = 0; row < 21; ++row)
    {
        // A fresh window per row: selecting a row changes the current pair and so the list itself.
        Window w;
        ASSERT_EQ (w.compatibleList().getModel()->getNumRows(), 21);
        numExploreRankings = 0;

        w.compatibleList().selectRow (row);

        EXPECT_EQ (w.keyAndMode(), expected[row]);
        EXPECT_EQ (w.chordBox().getSelectedId(), 1);
        // One refresh per selection, the degree reset to I, and the selection cleared afterwards.
        EXPECT_EQ (numExploreRankings, 1);
        EXPECT_EQ (w.numSelectedRows(), 0);
    }
}

TEST (EditorLists, ChoosingACompatibleModeOfG7)
{
    Window w;
    click (w.degreeButton (2));   // G7: C Ionien, D Dorien, E Phrygien, F Lydien, ...
    ASSERT_EQ (w.compatibleList().getModel()->getNumRows(), 7);

    w.compatibleList().selectRow (3);
    EXPECT_EQ (w.keyAndMode(), "F Lydien");
    EXPECT_EQ (w.chordBox().getSelectedId(), 1);
    EXPECT_EQ (str (w.chordNotesLabel().getText()), "F  -  A  -  C  -  E");
}

TEST (EditorLists, ChoosingASuggestionAppliesItWithOneRefresh)
{
    // list is a child index: 8 is the stay list, 9 the explore list.
    struct Case { int list; int row; const char* keyAndMode; int chordId; };

    // Rows of the E Phrygien degree I lists: stay row 0 is bIII (G7), explore row 0 E Locrien I,
    // explore row 5 D Eolien II.
    const Case cases[] { { 8, 0, "E Phrygien", 3 }, { 8, 5, "E Phrygien", 7 },
                         { 9, 0, "E Locrien", 1 },  { 9, 5, "D Eolien", 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "list " << c.list << " row " << c.row);
        Window w;
        numExploreRankings = 0;

        // A stay row keeps the pair and moves the chord; an explore row changes key and mode as
        // well.
        w.child<juce::ListBox> (c.list).selectRow (c.row);

        EXPECT_EQ (w.keyAndMode(), c.keyAndMode);
        EXPECT_EQ (w.chordBox().getSelectedId(), c.chordId);
        EXPECT_EQ (numExploreRankings, 1);
        EXPECT_EQ (w.numSelectedRows(), 0);
        // In each case the lists hold 6 and 18 rows again after the refresh.
        EXPECT_EQ (w.stayList().getModel()->getNumRows(), 6);
        EXPECT_EQ (w.exploreList().getModel()->getNumRows(), 18);
    }
}

TEST (EditorLists, RowGuardIgnoresClearedAndOutOfRangeRows)
{
    Window w;
    numExploreRankings = 0;

    // Children 7, 8 and 9 are the three lists.
    for (int list : { 7, 8, 9 })
    {
        auto* model = w.child<juce::ListBox> (list).getModel();

        // -1 is what ListBox passes when its selection is cleared; getNumRows and above are past
        // the last row.
        for (const int row : { -1, model->getNumRows(), model->getNumRows() + 5 })
        {
            // Called on the model directly, as ListBox would call it.
            model->selectedRowsChanged (row);

            // Nothing is painted for a row without an element, stripes included.
            const auto image = paintRow (w.child<juce::ListBox> (list), row, 700, 31, true);
            EXPECT_EQ (countPixelsNear (image, selectedRowColour), 0) << list << " " << row;
        }
    }

    // None of these rows refreshes or changes the selection.
    EXPECT_EQ (numExploreRankings, 0);
    EXPECT_EQ (w.keyAndMode(), "E Phrygien");
    EXPECT_EQ (w.chordBox().getSelectedId(), 1);
}

//==============================================================================
TEST (EditorPainting, BackgroundHeadingsAndListStripes)
{
    Window w;
    // One image of the window and all its children.
    const auto image = w.render();

    // Background at the margins and between the bands.
    for (const auto point : { juce::Point<int> (5, 5), juce::Point<int> (730, 300), juce::Point<int> (5, 560),
                              juce::Point<int> (400, 90) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y), windowColour) << point.toString();

    // Each heading reads as its text, in light grey at height 11, left-justified in its box; the
    // area compared reaches 4 pixels beyond the box at each side. The strip right of "ACCORD" is
    // empty.
    const std::pair<const char*, juce::Rectangle<int>> headings[] {
        { "DEGRES MIDI (glisser vers Cubase)",          { 20, 83, 270, 18 } },
        { "DUREE",                                      { 562, 83, 60, 18 } },
        { "ACCORD",                                     { 20, 153, 80, 18 } },
        { "MODES COMPATIBLES (cliquer pour choisir)",   { 20, 207, 700, 18 } },
        { "SUGGESTIONS : RESTER DANS LE MODE",          { 20, 328, 700, 18 } },
        { "SUGGESTIONS : EXPLORER D'AUTRES MODES",      { 20, 441, 700, 18 } },
    };

    for (const auto& [text, box] : headings)
    {
        SCOPED_TRACE (text);
        expectTexts (image, box.expanded (4, 0), windowColour,
                     { { text, juce::Font (11.0f), juce::Colours::lightgrey, box, juce::Justification::left } });
    }

    EXPECT_EQ (countPixelsNear (image, juce::Colours::lightgrey, { 120, 153, 100, 18 }), 0);

    // Row 1 of each list is striped; row 0 shows the list's background. Sampled right of the
    // texts, inside each list.
    EXPECT_EQ (image.getPixelAt (700, 246 + 25 + 12), oddRowColour);
    // Row 0's centre shows the list background, which equals the window colour.
    EXPECT_EQ (image.getPixelAt (700, 246 + 12), windowColour);
    // Suggestion rows are 31 high, so row 1's centre lies 31 + 15 below the list's top.
    EXPECT_EQ (image.getPixelAt (340, 349 + 31 + 15), oddRowColour);
    EXPECT_EQ (image.getPixelAt (340, 462 + 31 + 15), oddRowColour);
    EXPECT_EQ (image.getPixelAt (340, 462 + 15), windowColour);

    // The painted window does not change with the state: only the children do.
    w.modeBox().setSelectedId (6, juce::sendNotificationSync);
    // Mode id 6 is Eolien; the headings are compared with the first image pixel for pixel.
    const auto after = w.render();
    EXPECT_EQ (after.getPixelAt (5, 5), windowColour);

    for (const auto& [text, box] : headings)
        EXPECT_EQ (countDifferentPixels (after, image, box.expanded (4, 0)), 0) << text;
}

TEST (EditorPainting, RowsOfTheThreeLists)
{
    Window w;
    auto& compatible = w.compatibleList();

    // Row 7 is the current pair, E Phrygien: light green text on the striped background.
    const auto current = paintRow (compatible, 7, 700, 25, false);
    // x = 695 lies right of any text and shows the row fill; row 7 is odd, so striped.
    EXPECT_EQ (current.getPixelAt (695, 12), oddRowColour);
    EXPECT_GT (countPixelsNear (current, juce::Colours::lightgreen), 10);
    EXPECT_EQ (countPixelsNear (current, juce::Colours::white), 0);

    // "E Phrygien  (mode actuel)" is longer than "E Phrygien": its text reaches further right.
    const auto other = paintRow (compatible, 0, 700, 25, false);
    // Colour() is transparent black, the cleared image's own value.
    EXPECT_EQ (other.getPixelAt (695, 12), juce::Colour());          // unselected even row: not filled
    EXPECT_GT (countPixelsNear (other, juce::Colours::white), 10);
    EXPECT_EQ (countPixelsNear (other, juce::Colours::lightgreen), 0);
    // From x = 120 rightward "C Ionien" leaves no white, while the longer current-pair text still
    // shows light green there.
    EXPECT_EQ (countPixelsNear (other, juce::Colours::white, { 120, 0, 580, 25 }), 0);
    EXPECT_GT (countPixelsNear (current, juce::Colours::lightgreen, { 120, 0, 580, 25 }), 0);

    const auto selected = paintRow (compatible, 2, 700, 25, true);
    // A selected row takes the selected fill even on an even row.
    EXPECT_EQ (selected.getPixelAt (695, 12), selectedRowColour);

    // Suggestions: the chord name in white at the left, the detail text in light grey ending
    // near the right edge.
    for (auto* list : { &w.stayList(), &w.exploreList() })
    {
        // Row 1, odd, so striped at (345, 2) in both suggestion lists.
        const auto row = paintRow (*list, 1, 700, 31, false);
        EXPECT_EQ (row.getPixelAt (345, 2), oddRowColour);
        EXPECT_GT (countPixelsNear (row, juce::Colours::white, { 0, 0, 200, 31 }), 10);
        EXPECT_EQ (countPixelsNear (row, juce::Colours::white, { 360, 0, 340, 31 }), 0);
        EXPECT_GT (countPixelsNear (row, juce::Colours::lightgrey, { 600, 0, 90, 31 }), 5);
        // The detail box ends 10 pixels before the edge, at 690, so x = 691 to 699 stays free of
        // light grey.
        EXPECT_EQ (countPixelsNear (row, juce::Colours::lightgrey, { 691, 0, 9, 31 }), 0);
    }
}

TEST (EditorPainting, RowsReadAsTheirTextsInTheirFontsAndBoxes)
{
    Window w;   // E Phrygien, degree I

    // 14 plain for modes, 14 bold for chord names, 12 plain for details.
    const juce::Font modeFont (14.0f), chordFont (14.0f, juce::Font::bold), detailFont (12.0f);
    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;
    const juce::String stayDetail ("3 notes communes"), stayCharacteristicDetail ("3 notes communes | degre caracteristique"),
                       exploreDetail ("3 notes de l'accord en commun | 1 note(s) de gamme changee(s)");

    // A compatible mode: its text inset 10 pixels at both sides. A suggestion: the chord of its
    // own scale at the left, half the row wide (with the explore list's key and mode after it),
    // the detail text right-aligned from the middle to 10 pixels before the right edge.
    const auto modeRow = [&] (const char* text, juce::Colour colour, int width)
    {
        return std::vector<ExpectedText> { { text, modeFont, colour, { 10, 0, width - 20, 25 }, left } };
    };

    const auto suggestionRow = [&] (const char* chord, const juce::String& detail, int width)
    {
        // Integer halves: width 701 gives 350, so the detail box runs from 350 for 340 pixels and
        // ends at 690; the odd widths below check this rounding.
        const auto half = width / 2;
        return std::vector<ExpectedText> { { chord, chordFont, juce::Colours::white, { 10, 0, half, 31 }, left },
                                           { detail, detailFont, juce::Colours::lightgrey, { half, 0, half - 10, 31 }, right } };
    };

    struct Case
    {
        const char* label;
        juce::ListBox& list;
        int row, width;
        bool selected;
        juce::Colour background;
        std::vector<ExpectedText> texts;
    };

    // Backgrounds: odd rows striped, selected rows filled, and {} for unfilled even rows, a
    // transparent colour that fills nothing.
    const Case cases[] {
        { "the current pair", w.compatibleList(), 7, 700, false, oddRowColour,
          modeRow ("E Phrygien  (mode actuel)", juce::Colours::lightgreen, 700) },
        { "another mode, odd width", w.compatibleList(), 0, 701, false, {},
          modeRow ("C Ionien", juce::Colours::white, 701) },
        { "a selected mode", w.compatibleList(), 2, 700, true, selectedRowColour,
          modeRow ("C# Locrien", juce::Colours::white, 700) },
        { "stay bIII", w.stayList(), 0, 700, false, {},
          suggestionRow ("G7", stayCharacteristicDetail, 700) },
        { "stay bVI, odd width", w.stayList(), 1, 701, false, oddRowColour,
          suggestionRow ("Cmaj7", stayDetail, 701) },
        { "explore E Locrien I, selected", w.exploreList(), 0, 700, true, selectedRowColour,
          suggestionRow ("Em7b5  ->  E Locrien", exploreDetail, 700) },
        { "explore D Eolien II, odd width", w.exploreList(), 5, 701, false, oddRowColour,
          suggestionRow ("Em7b5  ->  D Eolien", exploreDetail, 701) },

        // Too narrow for the texts: each ends in an ellipsis where its box ends.
        { "a narrow current pair", w.compatibleList(), 7, 150, false, oddRowColour,
          modeRow ("E Phrygien  (mode actuel)", juce::Colours::lightgreen, 150) },
        { "a narrow explore row", w.exploreList(), 0, 240, false, {},
          suggestionRow ("Em7b5  ->  E Locrien", exploreDetail, 240) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The list's own row height, 25 or 31, so each row is painted at the height the list gives
        // it.
        const auto height = c.list.getRowHeight();
        const auto painted = paintRow (c.list, c.row, c.width, height, c.selected);
        // The whole row is compared, so a text misplaced anywhere in it fails.
        expectTexts (painted, painted.getBounds(), c.background, c.texts);
    }
}
