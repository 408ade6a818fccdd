#include <harmony_model.h>

#include <benchmark/benchmark.h>

// The model's share of one window refresh, averaged over all 588 (key, mode, degree) states:
// the scale, the seven chords with their names, the chord's note text and both suggestion lists.
static void refreshModelOverAllStates (benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int key = 0; key < 12; ++key)
        {
            for (int mode = 0; mode < 7; ++mode)
            {
                for (int degree = 0; degree < 7; ++degree)
                {
                    const auto scale = getScaleNotes (key, mode);

                    for (int i = 0; i < 7; ++i)
                        benchmark::DoNotOptimize (getChordName (getSeventhChord (scale, i)));

                    benchmark::DoNotOptimize (getChordNotesText (getSeventhChord (scale, degree)));
                    benchmark::DoNotOptimize (getStaySuggestions (key, mode, degree));
                    benchmark::DoNotOptimize (getExploreSuggestions (key, mode, degree));
                }
            }
        }
    }

    state.SetItemsProcessed (state.iterations() * 588);
    // Seconds per state, printed with an SI prefix ("2.9u" is 2.9 microseconds).
    state.counters["seconds_per_state"] = benchmark::Counter (588.0, benchmark::Counter::kIsIterationInvariantRate
                                                                         | benchmark::Counter::kInvert);
}

BENCHMARK (refreshModelOverAllStates)->Unit (benchmark::kMillisecond);
