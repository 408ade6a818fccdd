// Time of one chord export as the buttons run it: build the MIDI file, write it, flush (JUCE's
// flush is an fsync on Linux) and close, into a Documents folder under a temporary HOME.
//
// The same export is also timed with fsync made a no-op, to show how much of it the disk sync
// takes. Run with TMPDIR pointing at the disk to measure (by default /tmp).

#include <plugin_editor.h>
#include <test_environment.h>

#include <benchmark/benchmark.h>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    bool skipDiskSync = false;
    long numDiskSyncs = 0;
}

// Takes the place of the C library's fsync for this program alone.
extern "C" int fsync (int fd)
{
    ++numDiskSyncs;
    return skipDiskSync ? 0 : (int) syscall (SYS_fsync, fd);
}

namespace
{
    void exportChord (benchmark::State& state)
    {
        skipDiskSync = state.range (0) == 0;

        const TemporaryFolder root ("orvelandis-export-benchmark");
        const ScopedEnvironmentVariable home ("HOME", root.folder.getFullPathName());

        // JUCE's display set-up may start gsettings, which could otherwise write its dconf files
        // into the temporary HOME after the benchmark has removed it.
        const ScopedEnvironmentVariable gsettingsBackend ("GSETTINGS_BACKEND", "memory");

        {
            juce::ScopedJuceInitialiser_GUI juce;
            ORVELANDISAudioProcessor processor;
            ORVELANDISAudioProcessorEditor editor (processor);

            numDiskSyncs = 0;

            for (auto _ : state)
            {
                const auto file = editor.exportChordToMidiFile (0);

                state.PauseTiming();

                if (! file.existsAsFile())
                    state.SkipWithError ("the export failed");

                file.deleteFile();    // so that every export gets the plain name
                state.ResumeTiming();
            }

            state.counters["fsyncs per export"] = (double) numDiskSyncs / (double) state.iterations();
        }

        skipDiskSync = false;
    }
}

BENCHMARK (exportChord)->ArgName ("fsync")->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
