#include "harmony_model.h"

#include <charconv>
#include <cstring>

namespace
{
    struct QualitySuffix
    {
        int third, fifth, seventh;
        const char* suffix;
    };

    constexpr std::array<QualitySuffix, 7> qualitySuffixes {{
        { 4, 7, 11, "maj7" },
        { 4, 7, 10, "7" },
        { 3, 7, 10, "m7" },
        { 3, 6, 10, "m7b5" },
        { 3, 6, 9,  "dim7" },
        { 3, 7, 11, "m(maj7)" },
        { 4, 8, 11, "maj7#5" }
    }};

    constexpr int intervalAboveRoot (const Chord& chord, int index) noexcept
    {
        return (chord[(size_t) index] - chord[0] + 12) % 12;
    }

    /*  The number of equal pairs (x, y) with x from a and y from b. Pitch classes are 0-11, so
        b's elements are tallied in twelve 4-bit counters packed into one integer, and each x
        then reads its counter: the same count as comparing every pair, without the 7 x 7 loop
        that dominates the suggestion rules.
    */
    template <typename Array>
    int countEqualPairs (const Array& a, const Array& b) noexcept
    {
        uint64_t tally = 0;

        for (auto y : b)
        {
            jassert (y >= 0 && y < 12);
            tally += uint64_t { 1 } << (4 * y);
        }

        int count = 0;

        for (auto x : a)
            count += (int) ((tally >> (4 * x)) & 0xf);

        return count;
    }

    bool contains (const Chord& chord, int pitchClass) noexcept
    {
        return std::find (chord.begin(), chord.end(), pitchClass) != chord.end();
    }

    /*  Insertion sort, highest score first. It is stable, so equal scores keep the order in
        which the rules generated them, and it needs no buffer of its own (std::stable_sort
        would allocate one) for lists this short.
    */
    template <typename Record>
    void sortByScoreDescending (Record* first, Record* last)
    {
        for (auto* i = first + 1; i < last; ++i)
        {
            auto record = std::move (*i);
            auto* j = i;

            for (; j > first && record.score > (j - 1)->score; --j)
                *j = std::move (*(j - 1));

            *j = std::move (record);
        }
    }

    /*  Texts are assembled in a stack buffer and become a juce::String in one step: each append
        to a juce::String rescans the text it already holds and may reallocate, which cost more
        than the ranking itself.
    */
    class TextBuilder
    {
    public:
        TextBuilder& operator<< (const char* text) noexcept
        {
            const auto length = std::min (std::strlen (text), buffer.size() - used);
            std::memcpy (buffer.data() + used, text, length);
            used += length;

            return *this;
        }

        TextBuilder& operator<< (int number) noexcept
        {
            used = (size_t) (std::to_chars (buffer.data() + used, buffer.data() + buffer.size(), number).ptr
                               - buffer.data());
            return *this;
        }

        juce::String toString() const
        {
            return { juce::CharPointer_UTF8 (buffer.data()), juce::CharPointer_UTF8 (buffer.data() + used) };
        }

    private:
        std::array<char, 96> buffer;
        size_t used = 0;
    };

    constexpr size_t maxExploreSuggestions = 18;
}

//==============================================================================
Scale getScaleNotes (int key, int mode)
{
    Scale scale {};

    for (size_t i = 0; i < scale.size(); ++i)
        scale[i] = (key + modeIntervals[(size_t) mode][i]) % 12;

    return scale;
}

Chord getSeventhChord (const Scale& scale, int degree)
{
    return { scale[(size_t) degree],
             scale[(size_t) (degree + 2) % 7],
             scale[(size_t) (degree + 4) % 7],
             scale[(size_t) (degree + 6) % 7] };
}

juce::String getChordName (const Chord& chord)
{
    const auto third   = intervalAboveRoot (chord, 1);
    const auto fifth   = intervalAboveRoot (chord, 2);
    const auto seventh = intervalAboveRoot (chord, 3);

    const char* suffix = " (7)";

    for (const auto& quality : qualitySuffixes)
    {
        if (quality.third == third && quality.fifth == fifth && quality.seventh == seventh)
        {
            suffix = quality.suffix;
            break;
        }
    }

    TextBuilder name;
    name << noteNames[(size_t) chord[0]] << suffix;
    return name.toString();
}

int countCommonNotes (const Chord& a, const Chord& b)
{
    return countEqualPairs (a, b);
}

int countCommonNotes (const Scale& a, const Scale& b)
{
    return countEqualPairs (a, b);
}

juce::String getChordNotesText (const Chord& chord)
{
    TextBuilder text;

    for (size_t i = 0; i < chord.size(); ++i)
    {
        if (i > 0)
            text << "  -  ";

        text << noteNames[(size_t) chord[i]];
    }

    return text.toString();
}

//==============================================================================
std::vector<Suggestion> getStaySuggestions (int key, int mode, int degree)
{
    const auto scale = getScaleNotes (key, mode);
    const auto current = getSeventhChord (scale, degree);
    const auto characteristicNote = scale[(size_t) characteristicDegree[(size_t) mode]];

    std::vector<Suggestion> suggestions;
    suggestions.reserve (6);

    for (int i = 0; i < 7; ++i)
    {
        if (i == degree)
            continue;

        const auto chord = getSeventhChord (scale, i);
        const auto common = countCommonNotes (current, chord);
        const auto hasCharacteristic = contains (chord, characteristicNote);
        const auto isCentre = (i == 0);

        TextBuilder text;
        text << common << " notes communes";

        if (hasCharacteristic)
            text << " | degre caracteristique";

        if (isCentre)
            text << " | centre";

        suggestions.push_back ({ key, mode, i,
                                 10 * common + (hasCharacteristic ? 9 : 0) + (isCentre ? 4 : 0),
                                 text.toString() });
    }

    sortByScoreDescending (suggestions.data(), suggestions.data() + suggestions.size());
    return suggestions;
}

std::vector<Suggestion> getExploreSuggestions (int key, int mode, int degree)
{
    const auto scale = getScaleNotes (key, mode);
    const auto current = getSeventhChord (scale, degree);

    // The counts that the detail text needs are kept beside the score, so that the text is
    // built only for the records that survive the cut.
    struct Candidate
    {
        int key, mode, degree, score, chordNotesInCommon, scaleNotesShared;
    };

    std::array<Candidate, 12 * 7> candidates;
    size_t numCandidates = 0;

    for (int r = 0; r < 12; ++r)
    {
        for (int m = 0; m < 7; ++m)
        {
            const auto candidateScale = getScaleNotes (r, m);
            const auto shared = countCommonNotes (scale, candidateScale);

            if (shared == 7 || shared < 4)
                continue;

            Candidate best { r, m, 0, -1000, 0, shared };   // -1000: no qualifying chord yet

            for (int l = 0; l < 7; ++l)
            {
                const auto chord = getSeventhChord (candidateScale, l);
                const auto common = countCommonNotes (current, chord);

                if (common < 2 || common == 4)
                    continue;

                const auto score = 3 * shared + 15 * common
                                 + (r == key ? 16 : 0)
                                 + (chord[0] == current[0] ? 4 : 0);

                if (score > best.score)
                {
                    best.degree = l;
                    best.score = score;
                    best.chordNotesInCommon = common;
                }
            }

            if (best.score > -1000)
                candidates[numCandidates++] = best;
        }
    }

    sortByScoreDescending (candidates.data(), candidates.data() + numCandidates);

    const auto numKept = std::min (numCandidates, maxExploreSuggestions);
    std::vector<Suggestion> suggestions;
    suggestions.reserve (numKept);

    for (size_t i = 0; i < numKept; ++i)
    {
        const auto& c = candidates[i];
        TextBuilder text;
        text << c.chordNotesInCommon << " notes de l'accord en commun | "
             << 7 - c.scaleNotesShared << " note(s) de gamme changee(s)";

        suggestions.push_back ({ c.key, c.mode, c.degree, c.score, text.toString() });
    }

    return suggestions;
}
