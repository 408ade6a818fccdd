// A small VST 3 host: loads a bundle, prints what a host sees of it, runs audio through it and
// opens its editor in a window.
//
//     orvelandis3_host [BUNDLE.vst3] [--screenshot FILE.png] [--close]
//
// Without a bundle it opens the one this build produced. --screenshot saves what the screen shows
// of the editor as a PNG file and closes; --close closes once the editor has painted. With no X
// display the host runs itself again on a virtual one (tools/with_virtual_display.sh), and then
// always closes.
// The exit code is 0 only when the plug-in loaded, its audio passed through unchanged, its editor
// opened and any screenshot asked for was written.

#include "plugin_summary.h"
#include "window_grab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr auto usage = "usage: orvelandis3_host [BUNDLE.vst3] [--screenshot FILE.png] [--close]\n";

    struct Options
    {
        juce::File bundle { ORVELANDIS3_BUILT_BUNDLE };
        juce::File screenshot;
        bool closeWhenPainted = false;
        bool valid = true;
    };

    Options parseOptions (const juce::StringArray& args)
    {
        Options options;
        auto bundleNamed = false;

        for (int i = 0; i < args.size(); ++i)
        {
            if (args[i] == "--screenshot" && i + 1 < args.size())
            {
                options.screenshot = juce::File::getCurrentWorkingDirectory().getChildFile (args[++i]);
                options.closeWhenPainted = true;
            }
            else if (args[i] == "--close")
            {
                options.closeWhenPainted = true;
            }
            else if (! args[i].startsWith ("-") && ! bundleNamed)
            {
                options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[i]);
                bundleNamed = true;
            }
            else
            {
                options.valid = false;
            }
        }

        return options;
    }

    bool haveSamePixels (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;

        const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
        const auto bytesPerLine = (size_t) (a.getWidth() * pixelsA.pixelStride);

        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp (pixelsA.getLinePointer (y), pixelsB.getLinePointer (y), bytesPerLine) != 0)
                return false;

        return true;
    }

    bool isOneColour (const juce::Image& image)
    {
        const auto first = image.getPixelAt (0, 0);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != first)
                    return false;

        return true;
    }

    // Replaces this process with the same command on a virtual X server of its own. Returns only
    // when the script that starts it could not be run.
    int runUnderVirtualDisplay (int argc, char* argv[])
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        std::vector<const char*> command { ORVELANDIS3_VIRTUAL_DISPLAY_SCRIPT, self.toRawUTF8() };
        auto closes = false;

        for (int i = 1; i < argc; ++i)
        {
            command.push_back (argv[i]);
            closes = closes || juce::String (argv[i]) == "--screenshot" || juce::String (argv[i]) == "--close";
        }

        // Nobody can see a window on a virtual display: close it once it has painted.
        if (! closes)
            command.push_back ("--close");

        command.push_back (nullptr);

        std::cerr << "No X display: running again on a virtual display." << std::endl;
        execv (command[0], const_cast<char* const*> (command.data()));

        std::perror ("orvelandis3_host: cannot run " ORVELANDIS3_VIRTUAL_DISPLAY_SCRIPT);
        return 1;
    }
}

//==============================================================================
/** Shows the hosted editor. Closing the window quits the host. */
class EditorWindow final  : public juce::DocumentWindow
{
public:
    EditorWindow (const juce::String& name, juce::AudioProcessorEditor* editor)
        : DocumentWindow (name, juce::Colours::black, closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (editor, true);
        setResizable (false, false);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override
    {
        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWindow)
};

//==============================================================================
class HostApplication final  : public juce::JUCEApplication,
                               private juce::Timer
{
public:
    const juce::String getApplicationName() override       { return "orvelandis3_host"; }
    const juce::String getApplicationVersion() override    { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String&) override
    {
        options = parseOptions (getCommandLineParameterArray());

        if (! options.valid)
            return fail (usage);

        plugin = loadPlugin (options.bundle);

        if (plugin == nullptr)
            return;

        std::cout << describePlugin (*plugin) << std::flush;

        juce::String audioReport;

        if (! checkPassThrough (*plugin, audioReport))
            setApplicationReturnValue (1);

        std::cout << audioReport << std::flush;

        auto* editor = plugin->hasEditor() ? plugin->createEditorIfNeeded() : nullptr;

        if (editor == nullptr)
            return fail ("The plug-in has no editor.\n");

        std::cout << "Window:      " << editor->getWidth() << " x " << editor->getHeight()
                  << (editor->isResizable() ? ", resizable" : ", fixed size") << std::endl;

        window = std::make_unique<EditorWindow> (plugin->getName(), editor);

        if (options.closeWhenPainted)
            startTimer (100);
    }

    void shutdown() override
    {
        // The editor belongs to the plug-in and must go first.
        window = nullptr;
        plugin = nullptr;
    }

    void systemRequestedQuit() override                     { quit(); }
    void anotherInstanceStarted (const juce::String&) override {}

private:
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundle.getFullPathName());

        if (types.isEmpty())
        {
            fail ("No VST 3 plug-in found in " + bundle.getFullPathName() + "\n");
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);

        if (instance == nullptr)
            fail ("Cannot load " + bundle.getFullPathName() + ": " + error + "\n");

        return instance;
    }

    void fail (const juce::String& message)
    {
        std::cerr << message << std::flush;
        setApplicationReturnValue (1);
        quit();
    }

    void timerCallback() override
    {
        // The plug-in draws its editor in a child window of its own, driven by its own timers: wait
        // until what the screen shows of it has been painted and has stopped changing.
        ++ticks;

        const auto picture = grabFromScreen (*window->getContentComponent());
        const auto isSteady = picture.isValid() && ! isOneColour (picture) && haveSamePixels (picture, lastPicture);
        lastPicture = picture;

        if (ticks < minimumTicks || (! isSteady && ticks < maximumTicks))
            return;

        stopTimer();

        if (options.screenshot != juce::File())
            saveScreenshot (picture);

        quit();
    }

    void saveScreenshot (const juce::Image& picture)
    {
        options.screenshot.deleteFile();
        juce::FileOutputStream stream (options.screenshot);
        juce::PNGImageFormat png;

        if (! picture.isValid() || ! stream.openedOk() || ! png.writeImageToStream (picture, stream))
            return fail ("Cannot write the screenshot " + options.screenshot.getFullPathName() + "\n");

        std::cout << "Screenshot:  " << options.screenshot.getFullPathName()
                  << " (" << picture.getWidth() << " x " << picture.getHeight() << ")" << std::endl;
    }

    static constexpr int minimumTicks = 5;
    static constexpr int maximumTicks = 100;

    Options options;
    juce::VST3PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<EditorWindow> window;
    juce::Image lastPicture;
    int ticks = 0;
};

//==============================================================================
int main (int argc, char* argv[])
{
    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
        return runUnderVirtualDisplay (argc, argv);

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new HostApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
