/*
 * Builds the text report a host prints about a loaded plug-in and checks whether audio passes
 * through it untouched. describePlugin joins the output of the small describe helpers, each of
 * which asks the plug-in one kind of question and returns finished lines ending in a newline.
 * describeLayouts only tests candidate layouts and changes nothing. checkPassThrough does change
 * the plug-in: it sets a layout, then prepares, processes and releases the plug-in for each
 * layout. describePlugin prints the buses' current layouts, so calling it afterwards would show
 * the stereo layout that checkPassThrough leaves behind.
 */
#include "plugin_summary.h"

#include <cstring>

namespace
{
    juce::String yesNo (bool value)
    {
        return value ? "yes" : "no";
    }

    juce::String describeChannelSet (const juce::AudioChannelSet& set)
    {
        // A disabled set has no speakers to describe, so it gets its own word instead of an empty
        // arrangement string.
        if (set.isDisabled())
            return "disabled";

        return set.getDescription() + " (" + set.getSpeakerArrangementAsString() + ")";
    }

    juce::String describeBuses (juce::AudioPluginInstance& plugin, bool isInput)
    {
        juce::String text;

        // Lists every bus the plug-in has on this side with its current layout, not the layouts it
        // could take; a plug-in with no buses on this side yields an empty string.
        for (int i = 0; i < plugin.getBusCount (isInput); ++i)
        {
            const auto* bus = plugin.getBus (isInput, i);
            text << (isInput ? "Input bus:   " : "Output bus:  ")
                 << bus->getName().quoted() << ", " << describeChannelSet (bus->getCurrentLayout())
                 << (bus->isEnabledByDefault() ? ", enabled by default" : ", disabled by default")
                 << juce::newLine;
        }

        return text;
    }

    juce::String describeLayouts (juce::AudioPluginInstance& plugin)
    {
        using Set = juce::AudioChannelSet;

        // Each candidate is tried as exactly one input bus and one output bus, covering
        // same-width, widening, narrowing and surround cases.
        const std::pair<Set, Set> candidates[] { { Set::mono(),   Set::mono() },
                                                 { Set::stereo(), Set::stereo() },
                                                 { Set::mono(),   Set::stereo() },
                                                 { Set::stereo(), Set::mono() },
                                                 { Set::create5point1(), Set::create5point1() } };
        juce::StringArray accepted, refused;

        for (const auto& [input, output] : candidates)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (input);
            layout.outputBuses.add (output);

            const auto name = input.getDescription() + " -> " + output.getDescription();
            (plugin.checkBusesLayoutSupported (layout) ? accepted : refused).add (name);
        }

        // A list with no entries joins to nothing, so an all-accepting plug-in prints "refused: "
        // followed by nothing.
        return "Layouts:     accepted: " + accepted.joinIntoString (", ")
             + "; refused: " + refused.joinIntoString (", ") + juce::newLine;
    }

    // VST 3 parameter ids are often four characters packed into 32 bits, as JUCE's bypass is.
    juce::String describeParameterId (juce::AudioProcessorParameter& parameter)
    {
        const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);

        // Parameters that are not hosted VST 3 parameters have no ID to show, so they are shown by
        // their index.
        if (hosted == nullptr)
            return "#" + juce::String (parameter.getParameterIndex());

        // The ID is held as a decimal string; it is parsed and cut to 32 bits before its bytes are
        // read.
        const auto id = (juce::uint32) hosted->getParameterID().getLargeIntValue();
        juce::String chars;

        // Reads the four bytes from the most significant down and shows printable ASCII as itself,
        // anything else as a dot; for example, ID 5 prints as 0x00000005 '....'.
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const auto c = (char) ((id >> shift) & 0xff);
            chars << (c >= 0x20 && c < 0x7f ? juce::String::charToString (c) : juce::String ("."));
        }

        return "0x" + juce::String::toHexString ((juce::int64) id).paddedLeft ('0', 8) + " '" + chars + "'";
    }

    juce::String describeParameters (juce::AudioPluginInstance& plugin)
    {
        const auto& parameters = plugin.getParameters();
        juce::String text;
        text << "Parameters:  " << parameters.size() << juce::newLine;

        for (auto* parameter : parameters)
        {
            juce::StringArray flags;
            flags.add (parameter->isAutomatable() ? "automatable" : "not automatable");
            // Only discrete parameters have a meaningful step count; continuous ones are labelled
            // as such instead.
            flags.add (parameter->isDiscrete() ? juce::String (parameter->getNumSteps()) + " states" : "continuous");

            if (parameter->isBoolean())
                flags.add ("boolean");

            flags.add ("default " + juce::String (parameter->getDefaultValue()));

            // Compared by pointer, so a parameter is marked only when it is the very object the
            // plug-in reports as its bypass.
            if (parameter == plugin.getBypassParameter())
                flags.add ("the bypass parameter");

            text << "  " << describeParameterId (*parameter) << " " << parameter->getName (100).quoted()
                 << ": " << flags.joinIntoString (", ") << juce::newLine;
        }

        return text;
    }

    juce::String describePrograms (juce::AudioPluginInstance& plugin)
    {
        juce::String text;
        text << "Programs:    " << plugin.getNumPrograms()
             << (plugin.getNumPrograms() == 0 ? " (JUCE's host lists a VST 3 plug-in's programs only behind a program-change parameter)" : "")
             << juce::newLine;

        for (int i = 0; i < plugin.getNumPrograms(); ++i)
            text << "  " << i << ": " << plugin.getProgramName (i).quoted() << juce::newLine;

        return text;
    }

    // Compares raw bytes, so 0.0 and -0.0 count as different, and so do any two samples whose bit
    // patterns differ. b must have at least as many channels and samples as a.
    bool channelsAreEqual (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                             sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}

//==============================================================================
juce::String describePlugin (juce::AudioPluginInstance& plugin)
{
    const auto description = plugin.getPluginDescription();

    juce::String text;
    text << "Plug-in:     " << description.name << juce::newLine
         << "Vendor:      " << description.manufacturerName << juce::newLine
         << "Version:     " << description.version << juce::newLine
         << "Format:      " << description.pluginFormatName << ", category " << description.category.quoted()
         << (description.isInstrument ? ", an instrument" : ", an effect") << juce::newLine
         << "File:        " << description.fileOrIdentifier << juce::newLine
         << describeBuses (plugin, true)
         << describeBuses (plugin, false)
         << describeLayouts (plugin)
         << "MIDI:        input " << yesNo (plugin.acceptsMidi()) << ", output " << yesNo (plugin.producesMidi()) << juce::newLine
         << "Latency:     " << plugin.getLatencySamples() << " samples; tail "
         << (plugin.getTailLengthSeconds() > 0.0 ? juce::String (plugin.getTailLengthSeconds()) + " s" : juce::String ("none")) << juce::newLine
         << describeParameters (plugin)
         << describePrograms (plugin)
         << "Editor:      " << yesNo (plugin.hasEditor()) << juce::newLine;

    return text;
}

bool checkPassThrough (juce::AudioPluginInstance& plugin, juce::String& report)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSizes[] { 1, 64, 512 };
    constexpr int largestBlock = 512;

    // A fixed seed makes the noise, and so the report, the same on every run.
    juce::Random random (3);
    auto allUnchanged = true;
    auto anyLayoutRan = false;

    for (const auto& set : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);

        report << "Audio:       " << set.getDescription() << ": ";

        // The layout is applied before prepareToPlay, because a plug-in may refuse layout changes
        // once prepared. A refused layout is skipped and does not count against the result.
        if (! plugin.setBusesLayout (layout))
        {
            report << "layout not accepted" << juce::newLine;
            continue;
        }

        // Prepared once with the largest block, so that each of the 1, 64 and 512 sample blocks is
        // within the announced maximum.
        plugin.prepareToPlay (sampleRate, largestBlock);
        auto unchanged = true;

        for (const auto numSamples : blockSizes)
        {
            // Every sample is filled with noise in the range -1 to 1, so silence going through
            // cannot hide a change.
            juce::AudioBuffer<float> buffer (set.size(), numSamples);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            // A full copy is taken before processing, because processBlock works on the buffer in
            // place.
            const auto original = buffer;
            juce::MidiBuffer midi;
            plugin.processBlock (buffer, midi);

            unchanged = unchanged && channelsAreEqual (buffer, original);
        }

        plugin.releaseResources();
        allUnchanged = allUnchanged && unchanged;
        anyLayoutRan = true;

        report << "blocks of 1, 64 and 512 samples of noise "
               << (unchanged ? "passed through unchanged, bit for bit" : "came out CHANGED") << juce::newLine;
    }

    // Asks for stereo again so the plug-in ends in the layout the header promises, whichever
    // layout ran last.
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    plugin.setBusesLayout (stereo);

    // Returns false when neither layout was accepted, even though nothing came out changed.
    return anyLayoutRan && allUnchanged;
}
