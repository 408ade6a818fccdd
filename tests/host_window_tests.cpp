// The installed plug-in opened in the small host, its window read back from the X server.
// Runs on a virtual display of its own (tools/with_virtual_display.sh): the host gets the display
// from this program's environment.

#include "test_environment.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace
{
    constexpr juce::uint32 windowColour = 0xff17202a;

    /** Points HOME and the XDG folders at a temporary folder for the test's lifetime, so that
        nothing the host or the plug-in might write reaches the real user's files.
    */
    struct TemporaryHome  : public TemporaryFolder
    {
        TemporaryHome() : TemporaryFolder ("orvelandis-host-test") {}

        ScopedEnvironmentVariable home { "HOME", folder.getChildFile ("home").getFullPathName() },
                                  config { "XDG_CONFIG_HOME", folder.getChildFile ("config").getFullPathName() },
                                  data { "XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName() },
                                  cache { "XDG_CACHE_HOME", folder.getChildFile ("cache").getFullPathName() };
    };

    struct HostRun
    {
        int exitCode = -1;
        juce::String output;
    };

    HostRun runHost (const juce::StringArray& arguments)
    {
        juce::StringArray command { ORVELANDIS3_HOST };
        command.addArray (arguments);

        juce::ChildProcess host;

        if (! host.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return { -1, "cannot start " + command.joinIntoString (" ") };

        HostRun run;
        run.output = host.readAllProcessOutput();
        host.waitForProcessToFinish (10000);
        run.exitCode = (int) host.getExitCode();
        return run;
    }
}

//==============================================================================
TEST (HostWindow, ScreenshotShowsTheWholeEditorWithText)
{
    struct DisplayCase
    {
        const char* name;
        bool withDisplay;
    };

    // Without a display the host must run itself under a virtual one, as it does for tools/run.sh.
    const DisplayCase cases[] {
        { "on this display",    true },
        { "without a display",  false },
    };

    for (const auto& displayCase : cases)
    {
        SCOPED_TRACE (displayCase.name);

        TemporaryHome home;
        const auto screenshot = home.folder.getChildFile ("window.png");

        const auto* display = std::getenv ("DISPLAY");
        const std::string savedDisplay = display != nullptr ? display : "";

        if (! displayCase.withDisplay)
            unsetenv ("DISPLAY");

        const auto run = runHost ({ ORVELANDIS3_INSTALLED_BUNDLE, "--screenshot", screenshot.getFullPathName() });

        if (! displayCase.withDisplay && ! savedDisplay.empty())
            setenv ("DISPLAY", savedDisplay.c_str(), 1);

        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("passed through unchanged")) << run.output;
        EXPECT_TRUE (run.output.contains ("Window:      740 x 565, fixed size")) << run.output;

        const auto image = juce::ImageFileFormat::loadFrom (screenshot);
        ASSERT_TRUE (image.isValid()) << "no PNG at " << screenshot.getFullPathName();
        EXPECT_EQ (image.getWidth(), 740);
        EXPECT_EQ (image.getHeight(), 565);

        std::map<juce::uint32, int> pixelsByColour;
        auto lightPixels = 0;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                ++pixelsByColour[colour.getARGB()];

                if (colour.getBrightness() > 0.75f)
                    ++lightPixels;
            }
        }

        const auto numPixels = image.getWidth() * image.getHeight();
        const auto windowPixels = pixelsByColour[windowColour];
        auto mostCommon = pixelsByColour.begin();

        for (auto it = pixelsByColour.begin(); it != pixelsByColour.end(); ++it)
            if (it->second > mostCommon->second)
                mostCommon = it;

        // The window's fill dominates, and the light text on it is there.
        EXPECT_EQ (mostCommon->first, windowColour) << std::hex << mostCommon->first;
        EXPECT_GT (windowPixels, numPixels / 3);
        EXPECT_GT (lightPixels, numPixels / 100);
    }
}
