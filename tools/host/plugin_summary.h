#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What a host sees of a loaded plug-in: identity, buses and the layouts it accepts, latency and
    tail, parameters and programs. Call it before the plug-in is prepared to play: the layout
    checks ask the plug-in itself, which it answers only while inactive.
*/
juce::String describePlugin (juce::AudioPluginInstance&);

/** Runs blocks of noise through the plug-in in each layout it accepts of mono and stereo, and
    reports whether every sample came out bit for bit as it went in. Leaves the plug-in stereo
    and not prepared.
*/
bool checkPassThrough (juce::AudioPluginInstance&, juce::String& report);
