// Time of one chord export as the buttons run it: build the MIDI file, write it, flush (JUCE's
// flush is an fsync on Linux) and close, into a Documents folder under a temporary HOME.
//
// The same export is also timed with fsync made a no-op, to show how much of it the disk sync
// takes. Run with TMPDIR pointing at the disk to measure (by default /tmp).

#include <plugin_editor.h>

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

        const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("orvelandis-export-benchmark", "", false);
        root.createDirectory();
        const auto previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);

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

        setenv ("HOME", previousHome.toRawUTF8(), 1);
        root.deleteRecursively();
        skipDiskSync = false;
    }
}

BENCHMARK (exportChord)->ArgName ("fsync")->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
