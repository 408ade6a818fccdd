#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <vector>

//==============================================================================
/*  Pitch classes are ints 0-11 (semitones above C). A key index is the pitch class of
    the key note, a mode index 0-6 runs from "Ionien" to "Locrien" and a degree index
    0-6 from degree I to degree VII.
*/
using Scale = std::array<int, 7>;   // pitch classes of degrees I to VII
using Chord = std::array<int, 4>;   // root, third, fifth, seventh

inline constexpr std::array<const char*, 12> noteNames { "C", "C#", "D", "D#", "E", "F",
                                                         "F#", "G", "G#", "A", "A#", "B" };

inline constexpr std::array<const char*, 7> modeNames { "Ionien", "Dorien", "Phrygien", "Lydien",
                                                        "Mixolydien", "Eolien", "Locrien" };

// Semitones of each degree above the key note; mode m is the major scale started on its degree m.
inline constexpr std::array<std::array<int, 7>, 7> modeIntervals {{
    { 0, 2, 4, 5, 7, 9, 11 },
    { 0, 2, 3, 5, 7, 9, 10 },
    { 0, 1, 3, 5, 7, 8, 10 },
    { 0, 2, 4, 6, 7, 9, 11 },
    { 0, 2, 4, 5, 7, 9, 10 },
    { 0, 2, 3, 5, 7, 8, 10 },
    { 0, 1, 3, 5, 6, 8, 10 }
}};

// The degree that holds the note which gives each mode its colour.
inline constexpr std::array<int, 7> characteristicDegree { 6, 5, 1, 3, 6, 5, 4 };

// Roman numerals measured against the major scale.
inline constexpr std::array<std::array<const char*, 7>, 7> degreeNumerals {{
    { "I", "II",  "III",  "IV",  "V",  "VI",  "VII"  },
    { "I", "II",  "bIII", "IV",  "V",  "VI",  "bVII" },
    { "I", "bII", "bIII", "IV",  "V",  "bVI", "bVII" },
    { "I", "II",  "III",  "#IV", "V",  "VI",  "VII"  },
    { "I", "II",  "III",  "IV",  "V",  "VI",  "bVII" },
    { "I", "II",  "bIII", "IV",  "V",  "bVI", "bVII" },
    { "I", "bII", "bIII", "IV",  "bV", "bVI", "bVII" }
}};

//==============================================================================
/** One suggested chord: the chord on `degree` of the scale (key, mode), its ranking score
    (higher first) and the detail text shown at the right of its row.
*/
struct Suggestion
{
    int key = 0;
    int mode = 0;
    int degree = 0;
    int score = 0;
    juce::String text;
};

//==============================================================================
Scale getScaleNotes (int key, int mode);
Chord getSeventhChord (const Scale& scale, int degree);

/** The root's name followed by the quality, e.g. "Em7", "Bm7b5", or "C (7)" for an unknown one. */
juce::String getChordName (const Chord& chord);

/** The number of equal pairs between the two arrays: the shared pitch classes, as both
    hold distinct ones. Every element must be a pitch class, 0-11.
*/
int countCommonNotes (const Chord& a, const Chord& b);
int countCommonNotes (const Scale& a, const Scale& b);

/** The four note names joined by "  -  ". */
juce::String getChordNotesText (const Chord& chord);

/** The six other chords of the scale, best first. */
std::vector<Suggestion> getStaySuggestions (int key, int mode, int degree);

/** For every scale sharing 4 to 6 notes with the current one, its best chord sharing 2 or 3
    notes with the current chord; the 18 best, best first.
*/
std::vector<Suggestion> getExploreSuggestions (int key, int mode, int degree);
