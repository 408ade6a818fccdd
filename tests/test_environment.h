#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

/** A new, empty folder in the temporary folder, removed with everything in it when this goes out
    of scope. mkdtemp makes the name and the folder in one step, so test processes running side
    by side can never share one.
*/
class TemporaryFolder
{
public:
    explicit TemporaryFolder (const juce::String& prefix)
        : folder (create (prefix))
    {
    }

    ~TemporaryFolder()
    {
        folder.setReadOnly (false, true);   // tests make parts of it read-only
        folder.deleteRecursively();
    }

    const juce::File folder;

private:
    static juce::File create (const juce::String& prefix)
    {
        auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

        if (mkdtemp (path.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }

        return juce::File (path);
    }

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

//==============================================================================
/** Sets an environment variable while in scope, then restores or removes it. */
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable (const char* variableName, const juce::String& value)
        : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            previous = std::string (old);

        setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironmentVariable()
    {
        if (previous.has_value())
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
};
