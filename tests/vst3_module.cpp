/*
 * Loads a VST 3 bundle's shared library the way a host does. On Windows it uses LoadLibrary and
 * GetProcAddress, and elsewhere dlopen and dlsym, behind the same helper functions. load derives
 * the library path from the bundle path, opens the library and calls the module's entry function.
 * unload calls the exit function before closing the library, and getFactory looks up
 * GetPluginFactory again on each call. A library stays open only after its entry function has
 * succeeded.
 */
#include "vst3_module.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace
{
    using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*)();

    // Takes the name after the last slash or backslash and cuts it at the last ".vst3", so
    // "/plugins/Synth.vst3" gives "Synth". With no separator the whole string is the name, and
    // with no ".vst3" the name is kept whole.
    std::string bundleStem (const std::string& bundlePath)
    {
        const auto nameStart = bundlePath.find_last_of ("/\\") + 1;
        const auto name = bundlePath.substr (nameStart);
        return name.substr (0, name.rfind (".vst3"));
    }

   #if defined (_WIN32)
    using EntryFunction = bool (*)();
    using ExitFunction  = bool (*)();

    std::string libraryPath (const std::string& bundlePath)
    {
        return bundlePath + "\\Contents\\x86_64-win\\" + bundleStem (bundlePath) + ".vst3";
    }

    void* openLibrary (const std::string& path)     { return (void*) LoadLibraryA (path.c_str()); }
    void closeLibrary (void* library)               { FreeLibrary ((HMODULE) library); }
    std::string lastLibraryError()                  { return "error " + std::to_string (GetLastError()); }

    template <typename Function>
    Function findFunction (void* library, const char* name)
    {
        return reinterpret_cast<Function> (reinterpret_cast<void*> (GetProcAddress ((HMODULE) library, name)));
    }

    bool enterModule (void* library)
    {
        const auto entry = findFunction<EntryFunction> (library, "InitDll");
        return entry != nullptr && entry();
    }

    bool exitModule (void* library)
    {
        const auto exit = findFunction<ExitFunction> (library, "ExitDll");
        return exit != nullptr && exit();
    }
   #else
    using EntryFunction = bool (*)(void*);
    using ExitFunction  = bool (*)();

    std::string libraryPath (const std::string& bundlePath)
    {
        return bundlePath + "/Contents/x86_64-linux/" + bundleStem (bundlePath) + ".so";
    }

    void* openLibrary (const std::string& path)     { return dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL); }
    void closeLibrary (void* library)               { dlclose (library); }
    std::string lastLibraryError()                  { return dlerror(); }

    template <typename Function>
    Function findFunction (void* library, const char* name)
    {
        return reinterpret_cast<Function> (dlsym (library, name));
    }

    bool enterModule (void* library)
    {
        const auto entry = findFunction<EntryFunction> (library, "ModuleEntry");
        // The Linux entry function receives the library handle as its argument.
        return entry != nullptr && entry (library);
    }

    bool exitModule (void* library)
    {
        const auto exit = findFunction<ExitFunction> (library, "ModuleExit");
        return exit != nullptr && exit();
    }
   #endif
}

//==============================================================================
Vst3Module::~Vst3Module()
{
    unload();
}

bool Vst3Module::load (const std::string& bundlePath)
{
    // Unloading first means a second load calls the exit function of the earlier library and
    // releases it.
    unload();

    const auto path = libraryPath (bundlePath);
    library = openLibrary (path);

    if (library == nullptr)
    {
        error = "cannot load " + path + ": " + lastLibraryError();
        return false;
    }

    if (! enterModule (library))
    {
        error = "the entry function of " + path + " is missing or failed";
        // Closed without calling the exit function, since the entry function did not succeed.
        closeLibrary (library);
        library = nullptr;
        return false;
    }

    return true;
}

bool Vst3Module::unload()
{
    // Returns false when nothing is loaded, and also when the exit function is missing or fails.
    if (library == nullptr)
        return false;

    const auto exited = exitModule (library);
    closeLibrary (library);
    library = nullptr;
    return exited;
}

Steinberg::IPluginFactory* Vst3Module::getFactory() const
{
    const auto getPluginFactory = library != nullptr ? findFunction<GetFactoryFunction> (library, "GetPluginFactory")
                                                     : nullptr;
    return getPluginFactory != nullptr ? getPluginFactory() : nullptr;
}
