#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <string>

//==============================================================================
/** A VST 3 module opened the way a host opens it: the shared library inside the bundle is loaded,
    its entry function is called before anything else and its exit function last.

    Windows modules export InitDll and ExitDll, Linux modules ModuleEntry and ModuleExit; this
    class hides the difference.
*/
class Vst3Module
{
public:
    Vst3Module() = default;
    ~Vst3Module();

    /** Loads the library of the bundle and calls the module's entry function. Returns false, with
        the reason in getError(), if either fails.
    */
    bool load (const std::string& bundlePath);

    /** Calls the module's exit function and unloads the library. Returns the exit function's
        result.
    */
    bool unload();

    /** Calls GetPluginFactory. The caller owns the returned reference. */
    Steinberg::IPluginFactory* getFactory() const;

    const std::string& getError() const    { return error; }

private:
    void* library = nullptr;
    std::string error;

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;
};
