#include <plugin_editor.h>

#include <benchmark/benchmark.h>

namespace
{
    juce::Image paintOnce (juce::Component& editor)
    {
        juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        return image;
    }

    juce::ComboBox& modeBoxOf (juce::Component& editor)
    {
        return *dynamic_cast<juce::ComboBox*> (editor.getChildComponent (2));
    }
}

// Opening the window: the editor's construction (with its first refresh) and its first paint at
// 740 x 565, in JUCE's software renderer.
static void constructAndPaintEditor (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ORVELANDISAudioProcessor processor;

    for (auto _ : state)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        benchmark::DoNotOptimize (paintOnce (*editor));
    }
}

// One refresh of every view after the user picks another mode.
static void refreshAfterModeChange (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ORVELANDISAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto& modeBox = modeBoxOf (*editor);
    int mode = 0;

    for (auto _ : state)
    {
        mode = (mode + 1) % 7;
        modeBox.setSelectedId (mode + 1, juce::sendNotificationSync);
    }
}

// Registered first, with one iteration: the first window of a process also pays for JUCE's
// one-time set-up (its typeface list reads every font file; the display query runs gsettings).
BENCHMARK (constructAndPaintEditor)->Name ("constructAndPaintFirstEditor")->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (constructAndPaintEditor)->Unit (benchmark::kMillisecond);
BENCHMARK (refreshAfterModeChange)->Unit (benchmark::kMicrosecond);
