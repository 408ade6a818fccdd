// The processor called directly, as JUCE's wrapper calls it: the layout rule, the pass-through
// and its freedom from heap allocation, and the program and state operations that do nothing.

#include "plugin_processor.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

//==============================================================================
// Every heap allocation of this test program passes through the functions below: glibc lets a
// program replace malloc and its kin, and libstdc++'s operator new calls them, so both C and C++
// allocations are seen.
namespace
{
    // The flag is thread_local, so each thread has its own copy and only the thread that built a
    // counter switches counting on. Allocations made by other threads while a counter lives are
    // not seen.
    thread_local bool countingAllocations = false;
    thread_local int allocationCount = 0;

    // Runs before every allocation that the replacements below forward to glibc. It only
    // increments an int, so it never allocates and never calls back into malloc.
    void noteAllocation() noexcept
    {
        if (countingAllocations)
            ++allocationCount;
    }

    /** Counts the heap allocations that this thread makes while the counter exists. */
    class AllocationCounter
    {
    public:
        // Construction resets the count to zero, so nothing carries over from an earlier counter.
        // Counters cannot be nested: an inner one would reset the count, and its destructor would
        // switch counting off for the outer one too.
        AllocationCounter()     { allocationCount = 0; countingAllocations = true; }
        ~AllocationCounter()    { countingAllocations = false; }

        int getCount() const    { return allocationCount; }
    };
}

extern "C"
{
    // glibc's own allocator entry points. The replacements forward to these because a call to
    // malloc here would resolve to the replacement itself and recurse.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Every realloc call counts as one allocation, whether it grows a block, shrinks it, or is
    // given a null block.
    void* realloc (void* block, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (block, size);
    }

    // aligned_alloc is forwarded to __libc_memalign, which takes the same arguments in the same
    // order.
    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        // Succeeds when a block came back, or when a zero-size request gave null; otherwise it
        // returns ENOMEM. posix_memalign reports its error as the return value rather than through
        // errno.
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }
}

namespace
{
    using Set = juce::AudioChannelSet;

    // Gives the processor exactly one input bus and one output bus, the only shape these tests
    // use.
    juce::AudioProcessor::BusesLayout layoutOf (const Set& input, const Set& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    /** The processor with its layout rule lifted, so that a layout with more output than input
        channels, which no host can set, can be set up to exercise the clearing of the extra
        output channels.
    */
    struct ProcessorAcceptingAnyLayout final  : public ORVELANDISAudioProcessor
    {
        bool isBusesLayoutSupported (const BusesLayout&) const override    { return true; }
    };

    // Stores a pointer where the optimiser cannot see it unused.
    void* volatile escapedPointer = nullptr;
}

//==============================================================================
TEST (AllocationCounter, SeesMallocAndNew)
{
    // The count is read inside the block while counting is still on. Keeping two separate readings
    // lets the malloc step and the new step be told apart.
    int afterMalloc = 0, afterNew = 0;

    {
        AllocationCounter counter;
        // Writing to the volatile pointer stops the compiler from removing the malloc and free
        // pair as unused.
        escapedPointer = std::malloc (32);
        std::free (escapedPointer);
        afterMalloc = counter.getCount();

        auto* number = new int (3);
        escapedPointer = number;
        delete number;
        afterNew = counter.getCount();
    }

    EXPECT_GE (afterMalloc, 1);
    // A strict increase shows that operator new reached the replaced malloc, not merely that
    // malloc itself was counted.
    EXPECT_GT (afterNew, afterMalloc);
}

TEST (ProcessBlock, AllocatesNothingAndLeavesTheInputAsItCame)
{
    struct LayoutCase
    {
        const char* name;
        Set input, output;
    };

    const LayoutCase cases[] {
        { "stereo",                 Set::stereo(), Set::stereo() },
        { "mono",                   Set::mono(),   Set::mono() },
        { "mono in, stereo out",    Set::mono(),   Set::stereo() },
    };

    constexpr int largestBlock = 4096;
    // The fixed seed gives the same samples on every run, so any failure repeats.
    juce::Random random (5);

    for (const auto& layout : cases)
    {
        ProcessorAcceptingAnyLayout processor;
        ASSERT_TRUE (processor.setBusesLayout (layoutOf (layout.input, layout.output)));
        // The processor is prepared with the largest block size, so every block below fits what it
        // was prepared for. processBlock must then allocate nothing for any of those sizes.
        processor.prepareToPlay (48000.0, largestBlock);

        const auto numInputs = layout.input.size();
        // The buffer holds as many channels as the larger of input and output, as JUCE's wrapper
        // passes it. For mono in, stereo out that is 2, and channel 1 is an extra output.
        const auto numChannels = juce::jmax (numInputs, layout.output.size());

        for (const auto numSamples : { 0, 1, 64, 480, largestBlock })
        {
            SCOPED_TRACE (std::string (layout.name) + ", " + std::to_string (numSamples) + " samples");

            // The buffer and the MIDI events are made before the counter exists, so their own
            // allocations are not counted.
            juce::AudioBuffer<float> buffer (numChannels, numSamples);

            for (int channel = 0; channel < numChannels; ++channel)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
            // The note-off goes on the last sample. For a zero-sample block, jmax keeps its
            // position at 0 instead of -1.
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), juce::jmax (0, numSamples - 1));

            // The copies are taken before processing and outside the counter, so the comparisons
            // afterwards show a pure pass-through.
            const auto originalAudio = buffer;
            const auto originalMidi = midi.data;

            // Starting at -1 means the zero check fails unless the count was actually read.
            int allocations = -1;

            {
                AllocationCounter counter;
                processor.processBlock (buffer, midi);
                allocations = counter.getCount();
            }

            EXPECT_EQ (allocations, 0);

            // This is the byte length of one channel; 480 samples give 1920 bytes.
            const auto bytes = sizeof (float) * (size_t) numSamples;

            // Input channels are compared byte for byte, so even a flipped sign on zero counts as
            // a change.
            for (int channel = 0; channel < numInputs; ++channel)
                EXPECT_EQ (std::memcmp (buffer.getReadPointer (channel), originalAudio.getReadPointer (channel), bytes), 0)
                    << "input channel " << channel;

            // Extra output channels must come back holding only zeros, which makes their minimum
            // and maximum equal the default empty range.
            for (int channel = numInputs; channel < numChannels; ++channel)
                EXPECT_EQ (buffer.findMinMax (channel, 0, numSamples), juce::Range<float>())
                    << "extra output channel " << channel << " is not silent";

            // The MIDI is compared as raw bytes, so the processor may not drop, add or move either
            // event.
            EXPECT_EQ (midi.data, originalMidi);
        }

        // releaseResources pairs with the prepareToPlay above before the processor is destroyed.
        processor.releaseResources();
    }
}

//==============================================================================
TEST (Layouts, OnlyEqualMonoOrStereoPairsAreSupported)
{
    struct LayoutCase
    {
        const char* name;
        Set input, output;
        bool supported;
    };

    const LayoutCase cases[] {
        { "stereo in, stereo out",          Set::stereo(),                     Set::stereo(),                     true },
        { "mono in, mono out",              Set::mono(),                       Set::mono(),                       true },
        { "mono in, stereo out",            Set::mono(),                       Set::stereo(),                     false },
        { "stereo in, mono out",            Set::stereo(),                     Set::mono(),                       false },
        { "disabled in, stereo out",        Set::disabled(),                   Set::stereo(),                     false },
        { "disabled in, mono out",          Set::disabled(),                   Set::mono(),                       false },
        { "stereo in, disabled out",        Set::stereo(),                     Set::disabled(),                   false },
        { "both disabled",                  Set::disabled(),                   Set::disabled(),                   false },
        { "5.1 in, 5.1 out",                Set::create5point1(),              Set::create5point1(),              false },
        { "quadraphonic in and out",        Set::quadraphonic(),               Set::quadraphonic(),               false },
        { "two discrete channels",          Set::discreteChannels (2),         Set::discreteChannels (2),         false },
        { "surround pair (Ls Rs)",          Set::channelSetWithChannels ({ juce::AudioChannelSet::leftSurround,
                                                                           juce::AudioChannelSet::rightSurround }),
                                            Set::channelSetWithChannels ({ juce::AudioChannelSet::leftSurround,
                                                                           juce::AudioChannelSet::rightSurround }), false },
    };

    ORVELANDISAudioProcessor processor;

    for (const auto& layout : cases)
    {
        SCOPED_TRACE (layout.name);
        // Uses the real processor's rule, not the lifted one. A pair of two discrete channels or
        // two surround channels has the same count as stereo and must still be refused.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (layout.input, layout.output)), layout.supported);
    }
}

TEST (Processor, ProgramsAndStateChangeNothing)
{
    ORVELANDISAudioProcessor processor;

    // -1 and 1000 are out of range, so the calls must tolerate any index without failing.
    for (const auto index : { -1, 0, 1, 1000 })
    {
        SCOPED_TRACE (index);
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "renamed");
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (index), juce::String());
    }

    EXPECT_EQ (processor.getNumPrograms(), 1);

    // The block starts with 9 bytes. If it is unchanged after getStateInformation, nothing was
    // written into it or appended to it.
    juce::MemoryBlock block ("host data", 9);
    processor.getStateInformation (block);
    EXPECT_EQ (block, juce::MemoryBlock ("host data", 9));

    // Both a null pointer with size 0 and arbitrary bytes must be ignored; the state read
    // afterwards still leaves the host data as it was.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation ("garbage", 7);
    processor.getStateInformation (block);
    EXPECT_EQ (block, juce::MemoryBlock ("host data", 9));
}
