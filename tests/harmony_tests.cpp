/*
 * Exercises the harmony model with GoogleTest: scales built from a key and a mode index, seventh
 * chords stacked on scale degrees, chord names and note text, common-note counting, and the two
 * suggestion generators. Small helpers turn juce::String into std::string and map note or mode
 * names back to indices, so expected values can be written as readable tables. The sweeping tests
 * walk all 12 keys, 7 modes and 7 degrees and check rules that must hold in every state. The E
 * Phrygien tests pin exact orders, scores and texts.
 */
#include <harmony_model.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    // Keys are pitch-class indices from C = 0, the same numbering the scale and chord arrays hold.
    constexpr int keyC = 0, keyE = 4, keyF = 5, keyB = 11;
    // Mode indices as they index modeNames, degreeNumerals and characteristicDegree; only the
    // three used here are named.
    constexpr int ionien = 0, phrygien = 2, eolien = 5;

    // Converting to std::string lets EXPECT_EQ compare against string literals and print both
    // sides readably on failure.
    std::string str (const juce::String& s)   { return s.toStdString(); }

    std::string chordNameOf (int key, int mode, int degree)
    {
        return str (getChordName (getSeventhChord (getScaleNotes (key, mode), degree)));
    }

    // Strips the root's spelled name by its length, so "A#maj7" with root 10 drops the two
    // characters of "A#" and leaves "maj7".
    std::string suffixOf (const juce::String& name, int root)
    {
        return str (name.substring (juce::String (noteNames[(size_t) root]).length()));
    }

    int keyIndex (const char* name)
    {
        // Linear search over the 12 note names; an unknown name yields -1, which can never equal a
        // real key and so fails the comparison.
        for (int i = 0; i < 12; ++i)
            if (juce::String (noteNames[(size_t) i]) == name)
                return i;

        return -1;
    }

    int modeIndex (const char* name)
    {
        for (int i = 0; i < 7; ++i)
            if (juce::String (modeNames[(size_t) i]) == name)
                return i;

        return -1;
    }
}

//==============================================================================
TEST (Scales, EPhrygienHoldsEFGABCD)
{
    // E Phrygien starts on 4 and wraps past 11 back to 0 and 2, so scale notes are kept modulo 12.
    EXPECT_EQ (getScaleNotes (keyE, phrygien), (Scale { 4, 5, 7, 9, 11, 0, 2 }));
    EXPECT_EQ (getScaleNotes (keyC, ionien),   (Scale { 0, 2, 4, 5, 7, 9, 11 }));
    // B Ionien checks the wrap from the very first step: 11 is followed by 1.
    EXPECT_EQ (getScaleNotes (keyB, ionien),   (Scale { 11, 1, 3, 4, 6, 8, 10 }));
}

TEST (Scales, EveryScaleHoldsSevenDistinctPitchClasses)
{
    for (int key = 0; key < 12; ++key)
    {
        for (int mode = 0; mode < 7; ++mode)
        {
            const auto scale = getScaleNotes (key, mode);
            // The tonic is always stored first, which later tests rely on when they index scale[0]
            // or chord[0].
            EXPECT_EQ (scale[0], key);
            // countCommonNotes counts every equal pair, so a scale compared with itself gives
            // exactly 7 only when no pitch class repeats; any duplicate would add extra matches.
            EXPECT_EQ (countCommonNotes (scale, scale), 7) << key << " " << mode;
        }
    }
}

TEST (Chords, EPhrygienSevenChordsAndNames)
{
    struct Row { int degree; const char* numeral; Chord chord; const char* name; };

    const Row rows[] {
        { 0, "I",    { 4, 7, 11, 2 }, "Em7" },
        { 1, "bII",  { 5, 9, 0, 4 },  "Fmaj7" },
        { 2, "bIII", { 7, 11, 2, 5 }, "G7" },
        { 3, "IV",   { 9, 0, 4, 7 },  "Am7" },
        { 4, "V",    { 11, 2, 5, 9 }, "Bm7b5" },
        { 5, "bVI",  { 0, 4, 7, 11 }, "Cmaj7" },
        { 6, "bVII", { 2, 5, 9, 0 },  "Dm7" },
    };

    const auto scale = getScaleNotes (keyE, phrygien);

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The numeral table is indexed by mode, then degree, so the flats describe the mode's own
        // intervals rather than the key.
        EXPECT_STREQ (degreeNumerals[phrygien][(size_t) row.degree], row.numeral);
        EXPECT_EQ (getSeventhChord (scale, row.degree), row.chord);
        EXPECT_EQ (str (getChordName (row.chord)), row.name);
    }
}

TEST (Chords, SeventhChordWrapsPastDegreeSeven)
{
    // Values 10..16 cannot be confused with a wrapped index, so the result shows which scale
    // positions were taken, not pitch arithmetic.
    const Scale scale { 10, 11, 12, 13, 14, 15, 16 };   // markers, not pitch classes
    // From degree 6 the stacked thirds take positions 6, 8, 10 and 12, which wrap modulo 7 to 6,
    // 1, 3 and 5, giving markers 16, 11, 13 and 15.
    EXPECT_EQ (getSeventhChord (scale, 6), (Chord { 16, 11, 13, 15 }));
}

TEST (ChordNames, CIonienAndSharpsOnly)
{
    const char* expected[] { "Cmaj7", "Dm7", "Em7", "Fmaj7", "G7", "Am7", "Bm7b5" };

    for (int degree = 0; degree < 7; ++degree)
        EXPECT_EQ (chordNameOf (keyC, ionien, degree), expected[degree]);

    // F Ionien degree IV is pitch class 10, and naming uses sharps only, so it reads A# rather
    // than a flat spelling.
    EXPECT_EQ (chordNameOf (keyF, ionien, 3), "A#maj7");
}

TEST (ChordNames, SuffixDependsOnlyOnModeAndDegreeOverAll588Chords)
{
    // Each row is the Ionien row rotated left by the mode index, which is why the suffix cannot
    // depend on the key; 12 keys times 49 cells give the 588 chords.
    const char* expected[7][7] {
        { "maj7", "m7",   "m7",   "maj7", "7",    "m7",   "m7b5" },
        { "m7",   "m7",   "maj7", "7",    "m7",   "m7b5", "maj7" },
        { "m7",   "maj7", "7",    "m7",   "m7b5", "maj7", "m7"   },
        { "maj7", "7",    "m7",   "m7b5", "maj7", "m7",   "m7"   },
        { "7",    "m7",   "m7b5", "maj7", "m7",   "m7",   "maj7" },
        { "m7",   "m7b5", "maj7", "m7",   "m7",   "maj7", "7"    },
        { "m7b5", "maj7", "m7",   "m7",   "maj7", "7",    "m7"   },
    };

    for (int key = 0; key < 12; ++key)
    {
        for (int mode = 0; mode < 7; ++mode)
        {
            for (int degree = 0; degree < 7; ++degree)
            {
                const auto chord = getSeventhChord (getScaleNotes (key, mode), degree);
                // Stripping the root by chord[0] works because the seventh chord's first note is
                // the degree's root.
                EXPECT_EQ (suffixOf (getChordName (chord), chord[0]), expected[mode][degree])
                    << "key " << key << " mode " << mode << " degree " << degree;
            }
        }
    }
}

TEST (ChordNames, ChordsGivenDirectly)
{
    // Both {0, 4, 7, 9} and {0, 0, 4, 7} come out as "C (7)", the root followed by " (7)".
    const std::pair<Chord, const char*> cases[] {
        { { 0, 3, 6, 9 },  "Cdim7" },
        { { 0, 3, 7, 11 }, "Cm(maj7)" },
        { { 0, 4, 8, 11 }, "Cmaj7#5" },
        { { 0, 4, 7, 9 },  "C (7)" },
        { { 9, 0, 3, 6 },  "Adim7" },       // intervals are measured from the first note
        { { 0, 0, 4, 7 },  "C (7)" },
        { { 11, 3, 6, 10 }, "Bmaj7" },      // intervals wrap below the root
    };

    for (const auto& [chord, name] : cases)
        EXPECT_EQ (str (getChordName (chord)), name);
}

//==============================================================================
TEST (CommonNotes, CountsEqualPairsNotPositions)
{
    // Both zeros in the first chord match the single zero in the second, giving 2; order and
    // position play no part.
    EXPECT_EQ (countCommonNotes (Chord { 0, 0, 4, 7 }, Chord { 0, 1, 2, 3 }), 2);
    EXPECT_EQ (countCommonNotes (Chord { 4, 7, 11, 2 }, Chord { 2, 11, 7, 4 }), 4);
    EXPECT_EQ (countCommonNotes (Chord { 0, 1, 2, 3 }, Chord { 4, 5, 6, 7 }), 0);

    // A Eolien holds the same seven pitch classes as C Ionien, while G Ionien differs only by F#
    // against F, giving 6.
    EXPECT_EQ (countCommonNotes (getScaleNotes (keyC, ionien), getScaleNotes (9, eolien)), 7);
    EXPECT_EQ (countCommonNotes (getScaleNotes (keyC, ionien), getScaleNotes (7, ionien)), 6);
}

TEST (ChordNotesText, FourNamesJoinedWithNothingAtTheEnds)
{
    const auto emText = getChordNotesText (getSeventhChord (getScaleNotes (keyE, phrygien), 0));
    // Names are joined by a five-character separator of two spaces, a dash and two spaces: 4
    // one-letter names plus 3 separators give 19.
    EXPECT_EQ (str (emText), "E  -  G  -  B  -  D");
    EXPECT_EQ (emText.length(), 19);

    const auto sharpText = getChordNotesText ({ 1, 5, 8, 0 });
    EXPECT_EQ (str (sharpText), "C#  -  F  -  G#  -  C");
    // Two two-character sharp names raise the length to 6 name characters plus 15, giving 21.
    EXPECT_EQ (sharpText.length(), 21);
}

//==============================================================================
TEST (StaySuggestions, EPhrygienDegreeOne)
{
    struct Row { int degree; int score; const char* text; };

    // The scores fit 10 per common note plus 9 when the candidate holds the characteristic F: G7
    // gives 30 + 9 = 39, while Cmaj7 without F stays at 30.
    const Row expected[] {
        { 2, 39, "3 notes communes | degre caracteristique" },
        { 5, 30, "3 notes communes" },
        { 4, 29, "2 notes communes | degre caracteristique" },
        { 3, 20, "2 notes communes" },
        { 1, 19, "1 notes communes | degre caracteristique" },   // ties keep degree order
        { 6, 19, "1 notes communes | degre caracteristique" },
    };

    const auto list = getStaySuggestions (keyE, phrygien, 0);
    // Six rows, one for each degree other than the current one.
    ASSERT_EQ (list.size(), std::size (expected));

    for (size_t i = 0; i < list.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (list[i].key, keyE);
        EXPECT_EQ (list[i].mode, phrygien);
        EXPECT_EQ (list[i].degree, expected[i].degree);
        EXPECT_EQ (list[i].score, expected[i].score);
        EXPECT_EQ (str (list[i].text), expected[i].text);
    }
}

TEST (StaySuggestions, CentreGoesToDegreeOneAndEndsItsText)
{
    // E Phrygien, degree bIII (G7): degree I (Em7) is two degrees away, so 3 in common,
    // and Em7 lacks the characteristic F: 30 + 4.
    const auto list = getStaySuggestions (keyE, phrygien, 2);

    // Degree 0 is found by search rather than position, since only its score and text are under
    // test.
    const auto centre = std::find_if (list.begin(), list.end(), [] (auto& s) { return s.degree == 0; });
    ASSERT_NE (centre, list.end());
    EXPECT_EQ (centre->score, 34);
    EXPECT_EQ (str (centre->text), "3 notes communes | centre");
}

TEST (StaySuggestions, RulesHoldForEveryState)
{
    for (int key = 0; key < 12; ++key)
    {
        for (int mode = 0; mode < 7; ++mode)
        {
            const auto scale = getScaleNotes (key, mode);
            // The characteristic note is looked up through the mode's characteristic degree, then
            // read from this key's scale.
            const auto characteristicNote = scale[(size_t) characteristicDegree[(size_t) mode]];

            for (int degree = 0; degree < 7; ++degree)
            {
                SCOPED_TRACE (testing::Message() << key << " " << mode << " " << degree);

                const auto list = getStaySuggestions (key, mode, degree);
                // Every state yields exactly the six other degrees.
                ASSERT_EQ (list.size(), 6u);

                int numCharacteristic = 0, numCentre = 0;

                for (size_t i = 0; i < list.size(); ++i)
                {
                    const auto& s = list[i];
                    EXPECT_EQ (s.key, key);
                    EXPECT_EQ (s.mode, mode);
                    EXPECT_NE (s.degree, degree);

                    if (i > 0)
                    {
                        EXPECT_GE (list[i - 1].score, s.score);
                    }

                    // Two degrees apart share 3 notes, three apart 2, neighbours 1.
                    const auto distance = std::min ((s.degree - degree + 7) % 7, (degree - s.degree + 7) % 7);
                    // Distance is taken around the circle of seven degrees, so degrees 0 and 6
                    // count as neighbours: min(6, 1) = 1 gives 1 common note.
                    const auto common = distance == 2 ? 3 : (distance == 3 ? 2 : 1);
                    EXPECT_TRUE (s.text.startsWith (juce::String (common) + " notes communes"));

                    numCharacteristic += s.text.contains (" | degre caracteristique") ? 1 : 0;

                    if (s.text.contains ("centre"))
                    {
                        ++numCentre;
                        EXPECT_EQ (s.degree, 0);
                        // The centre tag comes last in the text, after any characteristic tag.
                        EXPECT_TRUE (s.text.endsWith (" | centre"));
                    }

                    // Bounds run from 10, one common note with no bonus, to 43.
                    EXPECT_GE (s.score, 10);
                    EXPECT_LE (s.score, 43);
                }

                const auto current = getSeventhChord (scale, degree);
                const auto currentHasIt = std::find (current.begin(), current.end(), characteristicNote) != current.end();
                // Each pitch class lies in four of the seven seventh chords, so the tag appears on
                // 4 candidates, or on 3 when the current chord already holds the note.
                EXPECT_EQ (numCharacteristic, currentHasIt ? 3 : 4);
                // Degree 0 is excluded from its own list, so it can carry the centre tag only when
                // another degree is current.
                EXPECT_EQ (numCentre, degree == 0 ? 0 : 1);
            }
        }
    }
}

//==============================================================================
TEST (ExploreSuggestions, EPhrygienDegreeOne)
{
    struct Row { const char* key; const char* mode; int degree; const char* chord; int common, changed, score; };

    // Names are resolved through keyIndex and modeIndex, and the changed count is how many of the
    // candidate scale's seven notes differ from E Phrygien.
    const Row expected[] {
        { "E",  "Locrien",    0, "Em7b5", 3, 1, 83 },
        { "E",  "Eolien",     2, "Gmaj7", 3, 1, 79 },
        { "E",  "Mixolydien", 0, "E7",    3, 3, 77 },
        { "E",  "Dorien",     2, "Gmaj7", 3, 2, 76 },
        { "C",  "Mixolydien", 2, "Em7b5", 3, 1, 67 },
        { "D",  "Eolien",     1, "Em7b5", 3, 1, 67 },
        { "F",  "Ionien",     6, "Em7b5", 3, 1, 67 },
        { "G",  "Dorien",     5, "Em7b5", 3, 1, 67 },
        { "A",  "Phrygien",   4, "Em7b5", 3, 1, 67 },
        { "A#", "Lydien",     3, "Em7b5", 3, 1, 67 },
        { "C",  "Lydien",     0, "Cmaj7", 3, 1, 63 },
        { "D",  "Mixolydien", 3, "Gmaj7", 3, 1, 63 },
        { "F#", "Locrien",    1, "Gmaj7", 3, 1, 63 },
        { "G",  "Ionien",     0, "Gmaj7", 3, 1, 63 },
        { "A",  "Dorien",     2, "Cmaj7", 3, 1, 63 },
        { "B",  "Phrygien",   1, "Cmaj7", 3, 1, 63 },
        { "C#", "Phrygien",   2, "E7",    3, 3, 61 },
        { "D",  "Lydien",     1, "E7",    3, 3, 61 },
    };

    const auto list = getExploreSuggestions (keyE, phrygien, 0);
    ASSERT_EQ (list.size(), std::size (expected));

    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& row = expected[i];
        SCOPED_TRACE (testing::Message() << "row " << i + 1 << " " << row.key << " " << row.mode);

        EXPECT_EQ (list[i].key, keyIndex (row.key));
        EXPECT_EQ (list[i].mode, modeIndex (row.mode));
        EXPECT_EQ (list[i].degree, row.degree);
        EXPECT_EQ (list[i].score, row.score);
        EXPECT_EQ (chordNameOf (list[i].key, list[i].mode, list[i].degree), row.chord);
        // The expected text is rebuilt from the counts, so the table only needs the numbers.
        EXPECT_EQ (str (list[i].text), str (juce::String (row.common) + " notes de l'accord en commun | "
                                             + juce::String (row.changed) + " note(s) de gamme changee(s)"));
    }

    // The literal pins the exact wording independently of how the expected text is assembled.
    EXPECT_EQ (str (list[0].text), "3 notes de l'accord en commun | 1 note(s) de gamme changee(s)");
}

TEST (ExploreSuggestions, RecordsTiedWithTheLastRowButGeneratedLaterAreCut)
{
    const auto list = getExploreSuggestions (keyE, phrygien, 0);
    // These scales are not in the list, although the test's name says they tie with the final
    // row's score; their key * 7 + mode order comes after D Lydien's, and ties keep that order.
    const std::pair<const char*, const char*> cut[] { { "F#", "Eolien" }, { "G#", "Locrien" },
                                                      { "A", "Ionien" },  { "B", "Dorien" } };

    for (const auto& [key, mode] : cut)
        for (const auto& s : list)
            EXPECT_FALSE (s.key == keyIndex (key) && s.mode == modeIndex (mode)) << key << " " << mode;
}

TEST (ExploreSuggestions, RulesHoldForEveryState)
{
    for (int key = 0; key < 12; ++key)
    {
        for (int mode = 0; mode < 7; ++mode)
        {
            const auto scale = getScaleNotes (key, mode);

            for (int degree = 0; degree < 7; ++degree)
            {
                SCOPED_TRACE (testing::Message() << key << " " << mode << " " << degree);

                const auto current = getSeventhChord (scale, degree);
                const auto list = getExploreSuggestions (key, mode, degree);
                // The list is always cut to 18 entries.
                ASSERT_EQ (list.size(), 18u);

                for (size_t i = 0; i < list.size(); ++i)
                {
                    const auto& s = list[i];
                    const auto candidate = getScaleNotes (s.key, s.mode);
                    // Shared counts scale notes between the current and candidate scales, while
                    // common counts notes shared by the two seventh chords.
                    const auto shared = countCommonNotes (scale, candidate);
                    const auto common = countCommonNotes (current, getSeventhChord (candidate, s.degree));

                    // Shared scale notes always stay between 4 and 6, and common chord notes
                    // between 2 and 3.
                    EXPECT_GE (shared, 4);
                    EXPECT_LE (shared, 6);
                    EXPECT_GE (common, 2);
                    EXPECT_LE (common, 3);
                    EXPECT_GE (s.score, 42);
                    EXPECT_LE (s.score, 83);

                    if (i > 0)
                    {
                        const auto& previous = list[i - 1];
                        EXPECT_GE (previous.score, s.score);

                        if (previous.score == s.score)
                        {
                            // Equal scores keep generation order, with the key first and the mode
                            // second, encoded as key * 7 + mode.
                            EXPECT_LT (previous.key * 7 + previous.mode, s.key * 7 + s.mode);
                        }
                    }

                    // The changed count in the text is derived as 7 minus the shared scale notes.
                    EXPECT_EQ (str (s.text), str (juce::String (common) + " notes de l'accord en commun | "
                                                  + juce::String (7 - shared) + " note(s) de gamme changee(s)"));
                }
            }
        }
    }
}

TEST (ExploreSuggestions, WithinOneScaleTheLowestDegreeWinsATie)
{
    // In E Eolien, Em7 itself (degree I) is skipped; bIII (Gmaj7) and bVI (Cmaj7) both score 79.
    const auto list = getExploreSuggestions (keyE, phrygien, 0);
    // Each candidate scale appears at most once in the list, with its single chosen degree.
    const auto eolienRow = std::find_if (list.begin(), list.end(),
                                         [] (auto& s) { return s.key == keyE && s.mode == eolien; });
    ASSERT_NE (eolienRow, list.end());
    // Gmaj7 and Cmaj7 tie within E Eolien, and the lower degree, bIII, is the one kept.
    EXPECT_EQ (eolienRow->degree, 2);
    EXPECT_EQ (chordNameOf (keyE, eolien, 5), "Cmaj7");
    EXPECT_EQ (countCommonNotes (getSeventhChord (getScaleNotes (keyE, eolien), 5),
                                 getSeventhChord (getScaleNotes (keyE, phrygien), 0)), 3);
}
