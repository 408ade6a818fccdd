// The installed VST 3 bundle as a host meets it: the module's entry points, the factory and its
// classes, and instances driven through the VST 3 interfaces alone.

#include "vst3_host_objects.h"
#include "vst3_module.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined (_WIN32)
 #include "windows_file_drop_target.h"

 #include <pluginterfaces/gui/iplugview.h>

 #include <set>
 #include <utility>

 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <shlobj.h>
#endif

using namespace Steinberg;

namespace
{
    constexpr Vst::ParamID bypassId = 0x62797073;        // 'byps'
    constexpr Vst::ProgramListID programListId = 0x70727374;    // 'prst'
    constexpr uint32 manufacturerCode = 0x4D616E75;    // 'Manu'
    constexpr uint32 pluginCode = 0x4E637063;          // 'Ncpc'

    std::string toAscii (const Vst::TChar* text)
    {
        std::string result;

        for (; *text != 0; ++text)
            result += *text < 0x80 ? (char) *text : '?';

        return result;
    }

    std::array<uint32, 4> wordsOf (const TUID cid)
    {
        std::array<uint32, 4> words;
        FUID::fromTUID (cid).to4Int (words[0], words[1], words[2], words[3]);
        return words;
    }

    //==============================================================================
    /** Loads the installed bundle once for the whole run and unloads it at the end. */
    class ModuleEnvironment final  : public ::testing::Environment
    {
    public:
        static IPluginFactory* factory;
        static std::string loadError;

        void SetUp() override
        {
            if (! module.load (ORVELANDIS3_INSTALLED_BUNDLE))
                loadError = module.getError();
            else if ((factory = module.getFactory()) == nullptr)
                loadError = "GetPluginFactory returned no factory";
        }

        void TearDown() override
        {
            if (factory == nullptr)
                return;

            factory->release();
            factory = nullptr;
            EXPECT_TRUE (module.unload()) << "the module's exit function failed";
        }

    private:
        Vst3Module module;
    };

    IPluginFactory* ModuleEnvironment::factory = nullptr;
    std::string ModuleEnvironment::loadError;

    [[maybe_unused]] auto* const moduleEnvironment = ::testing::AddGlobalTestEnvironment (new ModuleEnvironment);

    IPluginFactory& factory()
    {
        return *ModuleEnvironment::factory;
    }

    /** Every test fails, rather than being skipped, when the module did not load. */
    class ModuleTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (ModuleEnvironment::factory, nullptr) << ModuleEnvironment::loadError;
        }
    };

    using Factory = ModuleTest;
    using Buses = ModuleTest;
    using Processing = ModuleTest;
    using Parameters = ModuleTest;
    using Units = ModuleTest;
    using State = ModuleTest;

    //==============================================================================
    /** A block of 32-bit samples with one input and one output bus, processed in real time. */
    Vst::ProcessData makeBlock (int32 numSamples, Vst::AudioBusBuffers& input, Vst::AudioBusBuffers& output)
    {
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        return data;
    }

    /** One plug-in instance as a host builds it: the audio component and its edit controller,
        both initialised and connected to each other.
    */
    struct PluginInstance
    {
        PluginInstance()
        {
            component = createInstance<Vst::IComponent> (componentClassId());

            if (component == nullptr || component->initialize (nullptr) != kResultOk)
            {
                ADD_FAILURE() << "cannot create the audio component";
                return;
            }

            processor = FUnknownPtr<Vst::IAudioProcessor> (component);

            TUID controllerId {};
            component->getControllerClassId (controllerId);
            controller = createInstance<Vst::IEditController> (controllerId);

            if (controller == nullptr || controller->initialize (nullptr) != kResultOk)
            {
                ADD_FAILURE() << "cannot create the edit controller";
                return;
            }

            componentConnection = FUnknownPtr<Vst::IConnectionPoint> (component);
            controllerConnection = FUnknownPtr<Vst::IConnectionPoint> (controller);

            if (componentConnection == nullptr || controllerConnection == nullptr)
            {
                ADD_FAILURE() << "the component or the controller is no connection point";
                return;
            }

            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }

        ~PluginInstance()
        {
            if (componentConnection != nullptr && controllerConnection != nullptr)
            {
                componentConnection->disconnect (controllerConnection);
                controllerConnection->disconnect (componentConnection);
            }

            if (controller != nullptr)
                controller->terminate();

            if (component != nullptr)
                component->terminate();
        }

        static const TUID& componentClassId()
        {
            static PClassInfo info;
            factory().getClassInfo (0, &info);
            return info.cid;
        }

        template <typename Interface>
        static IPtr<Interface> createInstance (const TUID classId)
        {
            Interface* instance = nullptr;
            factory().createInstance (classId, Interface::iid, reinterpret_cast<void**> (&instance));
            return owned (instance);
        }

        /** Activates the buses, as hosts do with those flagged active by default, then the
            component, and starts processing.
        */
        void activate (int32 largestBlock)
        {
            for (const auto direction : { Vst::kInput, Vst::kOutput })
                ASSERT_EQ (component->activateBus (Vst::kAudio, direction, 0, true), kResultTrue);

            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, largestBlock, 48000.0 };
            ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
            ASSERT_EQ (component->setActive (true), kResultOk);
            processor->setProcessing (true);
        }

        void deactivate()
        {
            processor->setProcessing (false);
            component->setActive (false);
        }

        /** Switches JUCE's bypass on or off through a parameter change in a block, as a host's
            automation does.
        */
        void setBypass (bool shouldBypass)
        {
            constexpr int32 numSamples = 16;
            std::vector<float> left (numSamples), right (numSamples);
            std::array<float*, 2> channels { left.data(), right.data() };

            Vst::AudioBusBuffers bus {};
            bus.numChannels = 2;
            bus.channelBuffers32 = channels.data();

            ParameterChange change (bypassId, shouldBypass ? 1.0 : 0.0);

            auto data = makeBlock (numSamples, bus, bus);
            data.inputParameterChanges = &change;

            activate (numSamples);
            EXPECT_EQ (processor->process (data), kResultOk);
            deactivate();
        }

        std::vector<char> saveState()
        {
            MemoryStream stream;
            EXPECT_EQ (component->getState (&stream), kResultOk);
            return stream.getData();
        }

        IPtr<Vst::IComponent> component;
        IPtr<Vst::IAudioProcessor> processor;
        IPtr<Vst::IEditController> controller;
        IPtr<Vst::IConnectionPoint> componentConnection, controllerConnection;
    };

    std::vector<char> bytesOf (const std::string& text)
    {
        return { text.begin(), text.end() };
    }

    std::vector<char> withInt64 (std::vector<char> bytes, int64 value)
    {
        const auto* raw = reinterpret_cast<const char*> (&value);    // little-endian, as JUCE writes it
        bytes.insert (bytes.end(), raw, raw + sizeof (value));
        return bytes;
    }

    std::vector<char> concatenated (std::vector<char> first, const std::vector<char>& second)
    {
        first.insert (first.end(), second.begin(), second.end());
        return first;
    }
}

//==============================================================================
TEST_F (Factory, NamesTheVendorAndIsUnicodeOnly)
{
    PFactoryInfo info;
    ASSERT_EQ (factory().getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "vallombrecourt");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST_F (Factory, OffersTheAudioComponentAndItsEditController)
{
    struct ExpectedClass
    {
        const char* category;
        std::array<uint32, 4> words;
    };

    const ExpectedClass expectedClasses[] {
        { "Audio Module Class",         { 0xABCDEF01, 0x9182FAEB, manufacturerCode, pluginCode } },
        { "Component Controller Class", { 0xABCDEF01, 0x1234ABCD, manufacturerCode, pluginCode } },
    };

    ASSERT_EQ (factory().countClasses(), 2);

    FUnknownPtr<IPluginFactory2> factory2 (&factory());
    FUnknownPtr<IPluginFactory3> factory3 (&factory());
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int32 index = 0; index < 2; ++index)
    {
        const auto& expected = expectedClasses[index];
        SCOPED_TRACE (expected.category);

        PClassInfo info;
        ASSERT_EQ (factory().getClassInfo (index, &info), kResultOk);
        EXPECT_EQ (wordsOf (info.cid), expected.words);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "ORVELANDIS3");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);

        PClassInfo2 info2;
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_EQ (wordsOf (info2.cid), expected.words);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "ORVELANDIS3");
        EXPECT_EQ (info2.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, "Fx");
        EXPECT_STREQ (info2.vendor, "vallombrecourt");
        EXPECT_STREQ (info2.version, "3.0.0");
        EXPECT_STREQ (info2.sdkVersion, "VST 3.7.2");    // the SDK that JUCE 7.0.5 ships

        PClassInfoW infoW;
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
        EXPECT_EQ (wordsOf (infoW.cid), expected.words);
        EXPECT_EQ (toAscii (infoW.name), "ORVELANDIS3");
        EXPECT_EQ (toAscii (infoW.vendor), "vallombrecourt");
        EXPECT_EQ (toAscii (infoW.version), "3.0.0");
        EXPECT_EQ (toAscii (infoW.sdkVersion), "VST 3.7.2");
        EXPECT_STREQ (infoW.subCategories, "Fx");
        EXPECT_EQ (infoW.classFlags, 0u);
    }
}

TEST_F (Factory, ComponentNamesTheControllerClass)
{
    PluginInstance plugin;
    ASSERT_NE (plugin.component, nullptr);

    TUID controllerId {};
    ASSERT_EQ (plugin.component->getControllerClassId (controllerId), kResultOk);
    EXPECT_EQ (wordsOf (controllerId), (std::array<uint32, 4> { 0xABCDEF01, 0x1234ABCD, manufacturerCode, pluginCode }));
    EXPECT_NE (plugin.controller, nullptr);
}

//==============================================================================
TEST_F (Buses, OneStereoMainInputAndOutputActiveByDefault)
{
    PluginInstance plugin;
    ASSERT_NE (plugin.component, nullptr);

    for (const auto direction : { Vst::kInput, Vst::kOutput })
    {
        const auto isInput = direction == Vst::kInput;
        SCOPED_TRACE (isInput ? "input" : "output");

        ASSERT_EQ (plugin.component->getBusCount (Vst::kAudio, direction), 1);
        EXPECT_EQ (plugin.component->getBusCount (Vst::kEvent, direction), 0);

        Vst::BusInfo info {};
        ASSERT_EQ (plugin.component->getBusInfo (Vst::kAudio, direction, 0, info), kResultOk);
        EXPECT_EQ (info.mediaType, Vst::kAudio);
        EXPECT_EQ (info.direction, direction);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (toAscii (info.name), isInput ? "Input" : "Output");
        EXPECT_EQ (info.busType, Vst::kMain);
        EXPECT_EQ (info.flags, (uint32) Vst::BusInfo::kDefaultActive);

        Vst::SpeakerArrangement arrangement = 0;
        ASSERT_EQ (plugin.processor->getBusArrangement (direction, 0, arrangement), kResultOk);
        EXPECT_EQ (arrangement, Vst::SpeakerArr::kStereo);
    }
}

TEST_F (Buses, AcceptOnlyEqualMonoOrStereoPairs)
{
    using namespace Vst::SpeakerArr;

    struct LayoutCase
    {
        const char* name;
        Vst::SpeakerArrangement input, output;
        bool accepted;
    };

    const LayoutCase cases[] {
        { "stereo in, stereo out",            kStereo,         kStereo,         true },
        { "mono in, mono out",                kMono,           kMono,           true },
        { "mono in, stereo out",              kMono,           kStereo,         false },
        { "stereo in, mono out",              kStereo,         kMono,           false },
        { "5.1 in, 5.1 out",                  k51,             k51,             false },
        { "surround pair in and out (Ls Rs)", kStereoSurround, kStereoSurround, false },
        { "centre pair in and out (Lc Rc)",   kStereoCenter,   kStereoCenter,   false },
    };

    for (const auto& layout : cases)
    {
        SCOPED_TRACE (layout.name);

        PluginInstance plugin;
        ASSERT_NE (plugin.processor, nullptr);

        auto input = layout.input;
        auto output = layout.output;
        EXPECT_EQ (plugin.processor->setBusArrangements (&input, 1, &output, 1),
                   layout.accepted ? kResultTrue : kResultFalse);

        Vst::SpeakerArrangement currentInput = 0, currentOutput = 0;
        plugin.processor->getBusArrangement (Vst::kInput, 0, currentInput);
        plugin.processor->getBusArrangement (Vst::kOutput, 0, currentOutput);

        if (layout.accepted)
        {
            EXPECT_EQ (currentInput, layout.input);
            EXPECT_EQ (currentOutput, layout.output);
        }
        else
        {
            // A refused request leaves a layout that the plug-in accepts.
            EXPECT_EQ (currentInput, currentOutput);
            EXPECT_TRUE (currentOutput == kMono || currentOutput == kStereo) << std::hex << currentOutput;
        }
    }
}

//==============================================================================
TEST_F (Processing, Float32OnlyWithoutLatencyOrTail)
{
    PluginInstance plugin;
    ASSERT_NE (plugin.processor, nullptr);

    EXPECT_EQ (plugin.processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    EXPECT_EQ (plugin.processor->canProcessSampleSize (Vst::kSample64), kResultFalse);
    EXPECT_EQ (plugin.processor->getLatencySamples(), 0u);
    EXPECT_EQ (plugin.processor->getTailSamples(), (uint32) Vst::kNoTail);
}

TEST_F (Processing, AudioPassesThroughBitExactAndMidiIsLeftAlone)
{
    struct ProcessCase
    {
        const char* name;
        Vst::SpeakerArrangement arrangement;
        int32 numChannels;
        bool inPlace;
    };

    const ProcessCase cases[] {
        { "stereo, separate buffers", Vst::SpeakerArr::kStereo, 2, false },
        { "stereo, in place",         Vst::SpeakerArr::kStereo, 2, true },
        { "mono, separate buffers",   Vst::SpeakerArr::kMono,   1, false },
    };

    constexpr int32 largestBlock = 1024;
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (const auto& layout : cases)
    {
        PluginInstance plugin;
        ASSERT_NE (plugin.processor, nullptr);

        auto arrangement = layout.arrangement;
        ASSERT_EQ (plugin.processor->setBusArrangements (&arrangement, 1, &arrangement, 1), kResultTrue);
        plugin.activate (largestBlock);

        for (const int32 numSamples : { 0, 1, 64, 1000, largestBlock })
        {
            SCOPED_TRACE (std::string (layout.name) + ", " + std::to_string (numSamples) + " samples");

            // Whatever the block holds must come out as it went in, bit for bit.
            const float specialValues[] { -0.0f, std::numeric_limits<float>::denorm_min(), 1.0e-39f,
                                          std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max() };

            std::vector<std::vector<float>> inputs, outputs;

            for (int32 channel = 0; channel < layout.numChannels; ++channel)
            {
                std::vector<float> samples ((size_t) std::max (numSamples, 1));

                for (size_t i = 0; i < samples.size(); ++i)
                    samples[i] = i < std::size (specialValues) ? specialValues[(i + (size_t) channel) % std::size (specialValues)]
                                                               : noise (random);

                inputs.push_back (samples);
                outputs.push_back (std::vector<float> (samples.size(), 12345.0f));
            }

            const auto originalInputs = inputs;
            std::vector<float*> inputPointers, outputPointers;

            for (int32 channel = 0; channel < layout.numChannels; ++channel)
            {
                inputPointers.push_back (inputs[(size_t) channel].data());
                outputPointers.push_back (layout.inPlace ? inputs[(size_t) channel].data() : outputs[(size_t) channel].data());
            }

            Vst::AudioBusBuffers inputBus {}, outputBus {};
            inputBus.numChannels = layout.numChannels;
            inputBus.channelBuffers32 = inputPointers.data();
            outputBus.numChannels = layout.numChannels;
            outputBus.channelBuffers32 = outputPointers.data();

            EventList inputEvents, outputEvents;

            for (const int16 pitch : { 60, 64 })
            {
                Vst::Event event {};
                event.type = Vst::Event::kNoteOnEvent;
                event.noteOn.pitch = pitch;
                event.noteOn.velocity = 0.8f;
                event.noteOn.noteId = -1;
                inputEvents.events.push_back (event);
            }

            const auto originalEvents = inputEvents.events;

            auto data = makeBlock (numSamples, inputBus, outputBus);
            data.inputEvents = &inputEvents;
            data.outputEvents = &outputEvents;

            ASSERT_EQ (plugin.processor->process (data), kResultOk);

            for (int32 channel = 0; channel < layout.numChannels; ++channel)
            {
                const auto bytes = sizeof (float) * (size_t) numSamples;
                const auto* out = outputPointers[(size_t) channel];
                EXPECT_EQ (std::memcmp (out, originalInputs[(size_t) channel].data(), bytes), 0) << "output channel " << channel;

                if (! layout.inPlace)
                {
                    EXPECT_EQ (std::memcmp (inputs[(size_t) channel].data(), originalInputs[(size_t) channel].data(), bytes), 0)
                        << "input channel " << channel;
                }
            }

            ASSERT_EQ (inputEvents.events.size(), originalEvents.size());
            EXPECT_EQ (std::memcmp (inputEvents.events.data(), originalEvents.data(), sizeof (Vst::Event) * originalEvents.size()), 0);
            EXPECT_TRUE (outputEvents.events.empty());
        }

        plugin.deactivate();
    }
}

//==============================================================================
TEST_F (Parameters, OnlyJuceBypass)
{
    PluginInstance plugin;
    ASSERT_NE (plugin.controller, nullptr);
    ASSERT_EQ (plugin.controller->getParameterCount(), 1);

    Vst::ParameterInfo info {};
    ASSERT_EQ (plugin.controller->getParameterInfo (0, info), kResultOk);
    EXPECT_EQ (info.id, bypassId);
    EXPECT_EQ (toAscii (info.title), "Bypass");
    EXPECT_EQ (info.flags, Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsBypass);
    EXPECT_EQ (info.stepCount, 1);
    EXPECT_EQ (info.defaultNormalizedValue, 0.0);
    EXPECT_EQ (info.unitId, Vst::kRootUnitId);
    EXPECT_EQ (plugin.controller->getParamNormalized (bypassId), 0.0);
}

TEST_F (Units, RootUnitWithOneUnnamedFactoryPreset)
{
    PluginInstance plugin;
    FUnknownPtr<Vst::IUnitInfo> units (plugin.controller);
    ASSERT_NE (units, nullptr);

    ASSERT_EQ (units->getUnitCount(), 1);
    Vst::UnitInfo unit {};
    ASSERT_EQ (units->getUnitInfo (0, unit), kResultOk);
    EXPECT_EQ (unit.id, Vst::kRootUnitId);
    EXPECT_EQ (unit.parentUnitId, Vst::kNoParentUnitId);
    EXPECT_EQ (toAscii (unit.name), "Root Unit");
    EXPECT_EQ (unit.programListId, (Vst::ProgramListID) programListId);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.id, (Vst::ProgramListID) programListId);
    EXPECT_EQ (toAscii (list.name), "Factory Presets");
    EXPECT_EQ (list.programCount, 1);

    Vst::String128 programName { 'x', 0 };
    ASSERT_EQ (units->getProgramName (programListId, 0, programName), kResultOk);
    EXPECT_EQ (toAscii (programName), "");
}

//==============================================================================
TEST_F (State, HoldsOnlyJucesTrailerAndBringsBypassBack)
{
    PluginInstance bypassed;
    ASSERT_NE (bypassed.component, nullptr);
    bypassed.setBypass (true);
    const auto bypassedState = bypassed.saveState();

    PluginInstance fresh;
    const auto defaultState = fresh.saveState();
    EXPECT_NE (bypassedState, defaultState);

    // JUCE's trailer: a zero marker, its private data (the bypass), that data's size and the
    // text "JUCEPrivateData". Nothing precedes it: the plug-in adds no state of its own.
    const std::string trailerEnd = "JUCEPrivateData";

    for (const auto* state : { &bypassedState, &defaultState })
    {
        ASSERT_GE (state->size(), 8 + 8 + trailerEnd.size());
        EXPECT_EQ (std::string (state->end() - (std::ptrdiff_t) trailerEnd.size(), state->end()), trailerEnd);

        int64 leadingZero = -1, privateSize = -1;
        std::memcpy (&leadingZero, state->data(), sizeof (int64));
        std::memcpy (&privateSize, state->data() + state->size() - trailerEnd.size() - sizeof (int64), sizeof (int64));
        EXPECT_EQ (leadingZero, 0);
        EXPECT_EQ (privateSize, (int64) (state->size() - 8 - 8 - trailerEnd.size()));
    }

    PluginInstance restored;
    MemoryStream stream (bypassedState);
    ASSERT_EQ (restored.component->setState (&stream), kResultTrue);
    EXPECT_EQ (restored.saveState(), bypassedState);

    MemoryStream controllerStream (bypassedState);
    restored.controller->setComponentState (&controllerStream);
    EXPECT_EQ (restored.controller->getParamNormalized (bypassId), 1.0);
}

TEST_F (State, ForeignOrDamagedDataIsIgnoredAndBypassKept)
{
    PluginInstance reference;
    const auto defaultState = reference.saveState();
    ASSERT_GT (defaultState.size(), 40u);

    std::mt19937 random (11);
    std::vector<char> randomBytes (1000);

    for (auto& byte : randomBytes)
        byte = (char) (random() & 0xff);

    // Each is built from a state with bypass off, so that a misread would switch bypass off.
    const std::pair<const char*, std::vector<char>> cases[] {
        { "empty",                              {} },
        { "random bytes",                       randomBytes },
        { "foreign text",                       bytesOf ("<?xml version=\"1.0\"?><preset name=\"other\"/>") },
        { "state cut short by one byte",        { defaultState.begin(), defaultState.end() - 1 } },
        { "state cut in half",                  { defaultState.begin(), defaultState.begin() + (std::ptrdiff_t) defaultState.size() / 2 } },
        { "the end marker alone",               bytesOf ("JUCEPrivateData") },
        { "an empty trailer without its zero",  concatenated (withInt64 ({}, 0), bytesOf ("JUCEPrivateData")) },
        { "random bytes then a valid state",    concatenated (randomBytes, defaultState) },
    };

    for (const auto& [name, data] : cases)
    {
        SCOPED_TRACE (name);

        PluginInstance plugin;
        ASSERT_NE (plugin.component, nullptr);
        plugin.setBypass (true);
        const auto bypassedState = plugin.saveState();

        MemoryStream stream (data);
        const auto result = plugin.component->setState (&stream);
        EXPECT_TRUE (result == kResultTrue || result == kResultFalse) << result;

        // "random bytes then a valid state" ends with a valid trailer, which JUCE reads: bypass
        // off. Everything before the trailer is the plug-in's, which it ignores.
        const auto expected = std::string (name) == "random bytes then a valid state" ? defaultState : bypassedState;
        EXPECT_EQ (plugin.saveState(), expected);
    }
}

#if defined (_WIN32)
//==============================================================================
// The editor as a Windows host shows it, in a window of the host's own, and the exports that its
// user makes there: a click on "Exporter MIDI" writes the selected chord into the Windows user's
// Documents folder, or warns when it cannot; a degree button dragged onto another window drops
// its chord's new file there.
namespace
{
    using WindowsEditor = ModuleTest;

    /** Runs the thread's message loop, as a host's GUI thread does between events (JUCE's windows
        and its message queue live on this thread), until the condition holds or the time is up.
        Says whether the condition held. The default limit is generous: under Wine a JUCE box can
        wait 10 s for a COM service that is still starting.
    */
    template <typename Condition>
    bool dispatchMessagesUntil (Condition&& condition, DWORD timeLimitMilliseconds = 30000)
    {
        const auto end = GetTickCount() + timeLimitMilliseconds;

        for (;;)
        {
            MSG message;

            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }

            if (condition())
                return true;

            if ((LONG) (end - GetTickCount()) <= 0)
                return false;

            MsgWaitForMultipleObjects (0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
    }

    void dispatchMessages (DWORD milliseconds)
    {
        dispatchMessagesUntil ([] { return false; }, milliseconds);
    }

    /** A top-level window of the host, into which the plug-in's view is attached. */
    struct HostWindow
    {
        HostWindow()
        {
            WNDCLASSW windowClass {};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW (nullptr);
            windowClass.lpszClassName = L"ModuleTestsHostWindow";
            RegisterClassW (&windowClass);

            handle = CreateWindowExW (0, windowClass.lpszClassName, L"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      0, 0, 800, 640, nullptr, nullptr, windowClass.hInstance, nullptr);
        }

        ~HostWindow()   { DestroyWindow (handle); }

        HWND pluginWindow() const   { return GetWindow (handle, GW_CHILD); }

        HWND handle = nullptr;
    };

    /** An instance whose editor is open in a host window. */
    struct OpenEditor
    {
        OpenEditor()
        {
            if (plugin.controller == nullptr)
                return;

            view = owned (plugin.controller->createView (Vst::ViewType::kEditor));

            if (view != nullptr && view->attached (window.handle, kPlatformTypeHWND) == kResultOk)
                dispatchMessages (200);
            else
                ADD_FAILURE() << "the editor's view cannot be opened in a window";
        }

        ~OpenEditor()
        {
            if (view != nullptr)
                view->removed();
        }

        PluginInstance plugin;
        HostWindow window;
        IPtr<IPlugView> view;
    };

    /** A left click as Windows delivers it to a window, at a point of its client area. */
    void click (HWND window, int x, int y)
    {
        const auto position = MAKELPARAM (x, y);
        PostMessageW (window, WM_MOUSEMOVE, 0, position);
        PostMessageW (window, WM_LBUTTONDOWN, MK_LBUTTON, position);
        dispatchMessages (50);
        PostMessageW (window, WM_LBUTTONUP, 0, position);
        dispatchMessages (200);
    }

    std::wstring documentsFolder()
    {
        wchar_t path[MAX_PATH] = {};
        SHGetFolderPathW (nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path);
        return path;
    }

    std::wstring exportFolder()
    {
        return documentsFolder() + L"\\ORVELANDIS_Exports";
    }

    /** The names of the files and folders in a folder. */
    std::set<std::wstring> entriesIn (const std::wstring& folder)
    {
        std::set<std::wstring> names;
        WIN32_FIND_DATAW found;
        const auto search = FindFirstFileW ((folder + L"\\*").c_str(), &found);

        if (search == INVALID_HANDLE_VALUE)
            return names;

        do
        {
            if (std::wstring (found.cFileName) != L"." && std::wstring (found.cFileName) != L"..")
                names.insert (found.cFileName);
        }
        while (FindNextFileW (search, &found));

        FindClose (search);
        return names;
    }

    std::set<std::wstring> entriesAddedTo (const std::wstring& folder, const std::set<std::wstring>& namesBefore)
    {
        auto names = entriesIn (folder);

        for (const auto& name : namesBefore)
            names.erase (name);

        return names;
    }

    /** The name that the next export of a chord takes: each export writes a new file, under the
        first name of this form that nothing in the folder bears.
    */
    std::wstring nextExportName (const std::set<std::wstring>& namesInFolder, const std::wstring& chordName)
    {
        auto name = L"ORVELANDIS_" + chordName + L".mid";

        for (int n = 2; namesInFolder.count (name) != 0; ++n)
            name = L"ORVELANDIS_" + chordName + L"(" + std::to_wstring (n) + L").mid";

        return name;
    }

    std::vector<unsigned char> contentsOf (const std::wstring& path)
    {
        std::vector<unsigned char> contents;
        const auto file = CreateFileW (path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);

        if (file == INVALID_HANDLE_VALUE)
            return contents;

        contents.resize (GetFileSize (file, nullptr));
        DWORD numRead = 0;
        ReadFile (file, contents.data(), (DWORD) contents.size(), &numRead, nullptr);
        CloseHandle (file);
        contents.resize (numRead);
        return contents;
    }

    /** The 68 bytes that the export writes for a chord one bar long, given its four notes. */
    std::vector<unsigned char> oneBarChordFile (unsigned char root, unsigned char third, unsigned char fifth, unsigned char seventh)
    {
        return {
            0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x03, 0xC0, 0x4D, 0x54,
            0x72, 0x6B, 0x00, 0x00, 0x00, 0x2E, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58,
            0x04, 0x04, 0x02, 0x01, 0x60, 0x00, 0x90, root, 0x64, 0x00, third, 0x64, 0x00, fifth, 0x64, 0x00,
            seventh, 0x64, 0x9E, 0x00, 0x80, root, 0x00, 0x00, third, 0x00, 0x00, fifth, 0x00, 0x00, seventh, 0x00,
            0x00, 0xFF, 0x2F, 0x00,
        };
    }

    /** A visible window of this thread with the given title, or none. */
    HWND visibleWindowOfThisThread (const std::string& title)
    {
        struct Search
        {
            const std::string& title;
            HWND found = nullptr;
        };

        Search search { title };

        EnumThreadWindows (GetCurrentThreadId(), [] (HWND window, LPARAM searchAddress)
        {
            auto& s = *reinterpret_cast<Search*> (searchAddress);
            char windowTitle[256] = {};

            if (IsWindowVisible (window) && GetWindowTextA (window, windowTitle, (int) sizeof (windowTitle)) > 0
                  && s.title == windowTitle)
            {
                s.found = window;
                return FALSE;
            }

            return TRUE;
        }, reinterpret_cast<LPARAM> (&search));

        return search.found;
    }

    //==============================================================================
    /** Mouse input as the mouse itself gives it: Windows sends it to the window under the pointer
        or to the window that captured the mouse, whichever thread that window belongs to.
    */
    void sendMouseInput (POINT screenPosition, DWORD buttonFlags = 0)
    {
        // Absolute positions count in 65536ths of the primary screen; rounded up, they come back
        // as the same pixel.
        const auto width = GetSystemMetrics (SM_CXSCREEN);
        const auto height = GetSystemMetrics (SM_CYSCREEN);

        INPUT input {};
        input.type = INPUT_MOUSE;
        input.mi.dx = (screenPosition.x * 65536 + width - 1) / width;
        input.mi.dy = (screenPosition.y * 65536 + height - 1) / height;
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttonFlags;
        SendInput (1, &input, sizeof (input));
    }

    /** The left button pressed at a point of the screen and held down while the pointer moves;
        released, wherever the pointer is, at the latest when this goes out of scope, so that a
        failed test leaves no button down.
    */
    class LeftButtonPress
    {
    public:
        explicit LeftButtonPress (POINT start)
            : position (start)
        {
            sendMouseInput (position);
            sendMouseInput (position, MOUSEEVENTF_LEFTDOWN);
        }

        ~LeftButtonPress()   { release(); }

        void moveTo (POINT newPosition)
        {
            position = newPosition;
            sendMouseInput (position);
        }

        void release()
        {
            if (std::exchange (isDown, false))
                sendMouseInput (position, MOUSEEVENTF_LEFTUP);
        }

    private:
        POINT position;
        bool isDown = true;
    };

    //==============================================================================
    /** A plain file where the export folder belongs, for as long as this exists. Whatever earlier
        tests exported is set aside meanwhile and put back afterwards.
    */
    class ExportFolderBlockedByAFile
    {
    public:
        ExportFolderBlockedByAFile()
        {
            if (GetFileAttributesW (path.c_str()) != INVALID_FILE_ATTRIBUTES)
                folderSetAside = MoveFileW (path.c_str(), setAsidePath.c_str()) != FALSE;

            const auto file = CreateFileW (path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            isInPlace = file != INVALID_HANDLE_VALUE;

            if (isInPlace)
                CloseHandle (file);
        }

        ~ExportFolderBlockedByAFile()
        {
            if (isInPlace)
                DeleteFileW (path.c_str());

            if (folderSetAside)
                MoveFileW (setAsidePath.c_str(), path.c_str());
        }

        bool isInPlace = false;

    private:
        const std::wstring path = exportFolder(), setAsidePath = path + L" (set aside)";
        bool folderSetAside = false;
    };
}

TEST_F (WindowsEditor, OpensAsAnHwndViewOfFixedSize)
{
    OpenEditor editor;
    ASSERT_NE (editor.view, nullptr);

    EXPECT_EQ (editor.view->isPlatformTypeSupported (kPlatformTypeHWND), kResultTrue);
    EXPECT_NE (editor.view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);
    EXPECT_NE (editor.view->canResize(), kResultTrue);

    ViewRect size;
    ASSERT_EQ (editor.view->getSize (&size), kResultOk);
    EXPECT_EQ (size.getWidth(), 740);
    EXPECT_EQ (size.getHeight(), 565);

    const auto pluginWindow = editor.window.pluginWindow();
    ASSERT_NE (pluginWindow, nullptr);

    RECT client {};
    GetClientRect (pluginWindow, &client);
    EXPECT_EQ (client.right - client.left, 740);
    EXPECT_EQ (client.bottom - client.top, 565);

    // Closing the view deletes the editor and its window.
    editor.view->removed();
    editor.view = nullptr;
    EXPECT_EQ (editor.window.pluginWindow(), nullptr);
}

TEST_F (WindowsEditor, ExportButtonWritesTheChordIntoTheUsersDocuments)
{
    const auto namesBefore = entriesIn (exportFolder());
    const auto expectedName = nextExportName (namesBefore, L"Em7");

    OpenEditor editor;
    const auto pluginWindow = editor.window.pluginWindow();
    ASSERT_NE (pluginWindow, nullptr);

    // A new window shows E Phrygien, degree I (Em7), "1 mesure"; "Exporter MIDI" lies at
    // x 598-719, y 172-198.
    click (pluginWindow, 598 + 122 / 2, 172 + 27 / 2);

    EXPECT_EQ (entriesAddedTo (exportFolder(), namesBefore), std::set<std::wstring> { expectedName });
    EXPECT_EQ (contentsOf (exportFolder() + L"\\" + expectedName), oneBarChordFile (0x34, 0x37, 0x3B, 0x3E));

    // A written file is revealed, not warned about.
    EXPECT_EQ (visibleWindowOfThisThread ("ORVELANDIS"), nullptr);
}

TEST_F (WindowsEditor, ExportButtonWarnsWhenTheExportFolderCannotBeMade)
{
    const ExportFolderBlockedByAFile blockedFolder;
    ASSERT_TRUE (blockedFolder.isInPlace) << "cannot put a file where the export folder belongs";

    const auto documentsBefore = entriesIn (documentsFolder());

    OpenEditor editor;
    const auto pluginWindow = editor.window.pluginWindow();
    ASSERT_NE (pluginWindow, nullptr);

    click (pluginWindow, 598 + 122 / 2, 172 + 27 / 2);

    // Nothing is written: the file in the way stays an empty file, and nothing joins it.
    EXPECT_EQ (entriesIn (documentsFolder()), documentsBefore);
    EXPECT_EQ (GetFileAttributesW (exportFolder().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << "the file in the way is gone";
    EXPECT_TRUE (contentsOf (exportFolder()).empty()) << "something was written into the file in the way";

    // JUCE's own warning box: a top-level window of the editor's thread, in front of the host's.
    HWND box = nullptr;
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return (box = visibleWindowOfThisThread ("ORVELANDIS")) != nullptr; }))
        << "no warning box titled \"ORVELANDIS\" is shown";

    if (box == nullptr)
        return;

    char className[256] = {};
    GetClassNameA (box, className, (int) sizeof (className));
    EXPECT_EQ (std::string (className).rfind ("JUCE_", 0), 0u) << "the box is a window of class " << className;
    EXPECT_EQ (GetAncestor (box, GA_PARENT), GetDesktopWindow()) << "the box is not a top-level window";
    EXPECT_TRUE (IsWindowEnabled (box));

    RECT area {};
    GetWindowRect (box, &area);
    EXPECT_GT (area.right - area.left, 100);
    EXPECT_GT (area.bottom - area.top, 50);

    bool isInFrontOfTheHost = false;

    for (auto window = GetWindow (box, GW_HWNDNEXT); window != nullptr; window = GetWindow (window, GW_HWNDNEXT))
        isInFrontOfTheHost = isInFrontOfTheHost || window == editor.window.handle;

    EXPECT_TRUE (isInFrontOfTheHost) << "the box is behind the host's window";

    // Closed as the system closes a window, the box goes away.
    PostMessageW (box, WM_CLOSE, 0, 0);
    EXPECT_TRUE (dispatchMessagesUntil ([] { return visibleWindowOfThisThread ("ORVELANDIS") == nullptr; }))
        << "the warning box does not close";
}

TEST_F (WindowsEditor, DraggedDegreeButtonDropsItsNewFileOntoAnotherWindow)
{
    // Right of the host's window, as another program's window would be. It outlives the editor:
    // the drag's last calls, which release the drop target, may still be on their way after the
    // drop, and closing the plug-in waits for the drag to end.
    FileDropTargetWindow dropTarget ({ 850, 100, 1150, 400 });
    ASSERT_TRUE (dropTarget.registeredAsDropTarget());

    OpenEditor editor;
    const auto pluginWindow = editor.window.pluginWindow();
    ASSERT_NE (pluginWindow, nullptr);

    // The window opens on E Phrygien, whose degree V is Bm7b5; its button lies at x 420-514,
    // y 105-142. Nothing lies at x 10, y 155.
    POINT degreeV { 20 + 4 * 100 + 47, 105 + 19 }, background { 10, 155 };
    ClientToScreen (pluginWindow, &degreeV);
    ClientToScreen (pluginWindow, &background);

    for (int drag = 1; drag <= 2; ++drag)
    {
        SCOPED_TRACE ("drag " + std::to_string (drag));

        // A click on the background first. Under Wine the first drag of a process leaves the
        // editor holding its press: JUCE attaches its message thread's input to the thread that
        // it starts for the drag, Wine then gives the message thread a fresh input state without
        // the mouse capture (and sends no WM_CAPTURECHANGED), and the release goes to the drag's
        // own window. JUCE would take the next press for the old one going on; a click ends it.
        {
            LeftButtonPress click (background);
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return GetCapture() == pluginWindow; }))
                << "the editor's window does not take a click";
        }

        ASSERT_TRUE (dispatchMessagesUntil ([] { return GetCapture() == nullptr; }))
            << "the editor's window does not take the release of a click";

        const auto namesBefore = entriesIn (exportFolder());
        const auto expectedName = nextExportName (namesBefore, L"Bm7b5");
        const auto expectedPath = exportFolder() + L"\\" + expectedName;
        const auto before = dropTarget.record();

        {
            LeftButtonPress press (degreeV);
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return GetCapture() == pluginWindow; }))
                << "the editor's window does not take the press";

            // Past the framework's drag threshold, still over the button: the export.
            press.moveTo ({ degreeV.x + 10, degreeV.y });
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! entriesAddedTo (exportFolder(), namesBefore).empty(); }))
                << "the drag exports nothing";

            press.moveTo (dropTarget.centre());
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return dropTarget.record().numDragsEntered > before.numDragsEntered; }))
                << "the drag does not reach the drop target";

            press.release();
        }

        ASSERT_TRUE (dispatchMessagesUntil ([&] { return dropTarget.record().drops.size() > before.drops.size(); }))
            << "the release drops nothing";

        const auto after = dropTarget.record();
        EXPECT_EQ (after.drops.size(), before.drops.size() + 1);
        EXPECT_EQ (after.drops.back(), std::vector<std::wstring> { expectedPath });

        // Copy only, in every offer: the drop target cannot move the file away.
        const std::vector<DWORD> offers (after.offeredEffects.begin() + (std::ptrdiff_t) before.offeredEffects.size(),
                                         after.offeredEffects.end());
        EXPECT_FALSE (offers.empty()) << "the drop target was offered nothing";

        for (const auto offer : offers)
            EXPECT_EQ (offer, (DWORD) DROPEFFECT_COPY) << "the drag offers more than a copy";

        // Exactly one new file, the chord of degree V, still there after the drop.
        EXPECT_EQ (entriesAddedTo (exportFolder(), namesBefore), std::set<std::wstring> { expectedName });
        EXPECT_EQ (contentsOf (expectedPath), oneBarChordFile (0x3B, 0x3E, 0x41, 0x45));
    }

    // A drag shows no message.
    EXPECT_EQ (visibleWindowOfThisThread ("ORVELANDIS"), nullptr);
}
#endif
