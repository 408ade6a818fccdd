/*
 * Wraps the chord window in a JUCE audio processor that leaves audio untouched, takes and makes no
 * MIDI, and stores no state. createEditor builds a new window over the same processor on every
 * call, so a reopened window starts from its defaults. The stereo buses declared in the
 * constructor and the rule in isBusesLayoutSupported together keep the input and output channel
 * counts equal, which is what lets processBlock leave the buffer as it arrived.
 */
#include "plugin_processor.h"
#include "plugin_editor.h"

//==============================================================================
ORVELANDISAudioProcessor::ORVELANDISAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput  ("Input",  juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

ORVELANDISAudioProcessor::~ORVELANDISAudioProcessor() = default;

//==============================================================================
const juce::String ORVELANDISAudioProcessor::getName() const    { return "ORVELANDIS3"; }

// Nothing to prepare or release: processBlock holds no buffers or state from one block to the
// next.
void ORVELANDISAudioProcessor::prepareToPlay (double, int)      {}
void ORVELANDISAudioProcessor::releaseResources()               {}

// Runs on the audio thread: no allocation, no lock, no system call. The input channels are left
// as they came in; only output channels beyond the inputs (none in an accepted layout) are cleared.
void ORVELANDISAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Sets the CPU's flush-to-zero flags for this block and restores them when the scope ends.
    juce::ScopedNoDenormals noDenormals;

    const auto numInputChannels  = getTotalNumInputChannels();
    const auto numOutputChannels = getTotalNumOutputChannels();

    for (auto channel = numInputChannels; channel < numOutputChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

double ORVELANDISAudioProcessor::getTailLengthSeconds() const   { return 0.0; }
bool ORVELANDISAudioProcessor::acceptsMidi() const              { return false; }
bool ORVELANDISAudioProcessor::producesMidi() const             { return false; }
bool ORVELANDISAudioProcessor::isMidiEffect() const             { return false; }

// The caller owns the returned editor; each call makes a separate window over this processor.
juce::AudioProcessorEditor* ORVELANDISAudioProcessor::createEditor()
{
    return new ORVELANDISAudioProcessorEditor (*this);
}

bool ORVELANDISAudioProcessor::hasEditor() const                { return true; }

//==============================================================================
int ORVELANDISAudioProcessor::getNumPrograms()                  { return 1; }
// A single empty program, so selecting or renaming one changes nothing.
int ORVELANDISAudioProcessor::getCurrentProgram()               { return 0; }
void ORVELANDISAudioProcessor::setCurrentProgram (int)          {}
const juce::String ORVELANDISAudioProcessor::getProgramName (int)               { return {}; }
void ORVELANDISAudioProcessor::changeProgramName (int, const juce::String&)     {}

// The plug-in keeps no state of its own: the window's selections start afresh each time.
void ORVELANDISAudioProcessor::getStateInformation (juce::MemoryBlock&)         {}
void ORVELANDISAudioProcessor::setStateInformation (const void*, int)           {}

//==============================================================================
bool ORVELANDISAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Input must equal output: mono in with stereo out is refused, so only mono/mono and
    // stereo/stereo pass.
    return output == layouts.getMainInputChannelSet();
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's plug-in wrappers call this to create each instance and take ownership of it.
    return new ORVELANDISAudioProcessor();
}
