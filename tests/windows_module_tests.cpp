/*
 * Three Google Test cases check a built Windows module. LoadedModule loads the DLL named on the
 * command line and walks its export and import tables straight from the mapped image, and
 * VersionResource reads the file's version block through the version API. Both read the shared
 * modulePath, which main sets before RUN_ALL_TESTS, so neither may be constructed earlier. Each
 * test builds its own instance, so the DLL is loaded and freed within each test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

/*  What Windows itself sees of the module, read from the loaded DLL's headers and through the
    version API: its exported functions, the DLLs it needs and its version resource. The program
    takes the path of the DLL as its one argument.
*/
namespace
{
    // Wide copy of argv[1]; it stays empty until main assigns it.
    std::wstring modulePath;

    struct LoadedModule
    {
        // A null handle on failure is left for each test to assert on, and the destructor frees
        // only a library that actually loaded.
        LoadedModule()      { handle = LoadLibraryW (modulePath.c_str()); }
        ~LoadedModule()     { if (handle != nullptr) FreeLibrary (handle); }

        const IMAGE_DATA_DIRECTORY& directory (int index) const
        {
            const auto* base = reinterpret_cast<const BYTE*> (handle);
            const auto* dosHeader = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
            // The module handle is the image's base address, so the DOS header's e_lfanew offset
            // leads to the NT headers, which are read in their 64-bit layout.
            const auto* ntHeaders = reinterpret_cast<const IMAGE_NT_HEADERS64*> (base + dosHeader->e_lfanew);
            return ntHeaders->OptionalHeader.DataDirectory[index];
        }

        template <typename Type>
        const Type* at (DWORD relativeAddress) const
        {
            return reinterpret_cast<const Type*> (reinterpret_cast<const BYTE*> (handle) + relativeAddress);
        }

        std::set<std::string> exportedNames() const
        {
            std::set<std::string> names;
            const auto& exports = directory (IMAGE_DIRECTORY_ENTRY_EXPORT);

            // A module with no export directory yields an empty set.
            if (exports.Size == 0)
                return names;

            const auto* table = at<IMAGE_EXPORT_DIRECTORY> (exports.VirtualAddress);
            const auto* nameAddresses = at<DWORD> (table->AddressOfNames);

            // Only exports that have names are collected; an export available only by ordinal does
            // not appear.
            for (DWORD i = 0; i < table->NumberOfNames; ++i)
                names.insert (at<char> (nameAddresses[i]));

            return names;
        }

        std::set<std::string> importedDlls() const
        {
            std::set<std::string> names;
            const auto& imports = directory (IMAGE_DIRECTORY_ENTRY_IMPORT);

            // The import descriptors form an array that ends with an entry whose Name is 0. Each
            // entry names one DLL, and the set keeps each name once.
            for (auto* entry = at<IMAGE_IMPORT_DESCRIPTOR> (imports.VirtualAddress); entry->Name != 0; ++entry)
                names.insert (at<char> (entry->Name));

            return names;
        }

        HMODULE handle = nullptr;
    };

    // Copies each wide character into a single char, so only ASCII text comes through unchanged.
    std::string narrow (const std::wstring& text)     { return std::string (text.begin(), text.end()); }

    struct VersionResource
    {
        VersionResource()
        {
            DWORD ignored = 0;
            // A size of 0 leaves data empty, and a failed read also clears it; the tests treat
            // empty data as having no resource.
            data.resize (GetFileVersionInfoSizeW (modulePath.c_str(), &ignored));

            if (data.empty() || ! GetFileVersionInfoW (modulePath.c_str(), 0, (DWORD) data.size(), data.data()))
                data.clear();
        }

        template <typename Type>
        const Type* query (const std::wstring& path) const
        {
            void* value = nullptr;
            UINT length = 0;

            // Returns null when there is no resource, the path is missing or the value has length
            // 0.
            if (data.empty() || ! VerQueryValueW (data.data(), path.c_str(), &value, &length) || length == 0)
                return nullptr;

            return static_cast<const Type*> (value);
        }

        std::string text (const std::wstring& path) const
        {
            const auto* value = query<wchar_t> (path);
            // A missing string becomes "(missing)", so the failing comparison prints something
            // readable.
            return value != nullptr ? narrow (value) : "(missing)";
        }

        std::vector<char> data;
    };
}

//==============================================================================
TEST (WindowsModule, ExportsTheThreeVst3EntryPointsAndNothingElse)
{
    LoadedModule module;
    ASSERT_NE (module.handle, nullptr) << "error " << GetLastError();

    // Comparing whole sets means an extra export fails the test just as a missing one does.
    EXPECT_EQ (module.exportedNames(), (std::set<std::string> { "ExitDll", "GetPluginFactory", "InitDll" }));

    using ModuleFunction = bool (*)();
    const auto initDll = reinterpret_cast<ModuleFunction> (reinterpret_cast<void*> (GetProcAddress (module.handle, "InitDll")));
    const auto exitDll = reinterpret_cast<ModuleFunction> (reinterpret_cast<void*> (GetProcAddress (module.handle, "ExitDll")));
    ASSERT_NE (initDll, nullptr);
    ASSERT_NE (exitDll, nullptr);
    EXPECT_TRUE (initDll());
    EXPECT_TRUE (exitDll());
}

TEST (WindowsModule, NeedsOnlyDllsThatWindowsProvides)
{
    LoadedModule module;
    ASSERT_NE (module.handle, nullptr) << "error " << GetLastError();

    wchar_t systemFolder[MAX_PATH] = {};
    ASSERT_NE (GetSystemDirectoryW (systemFolder, MAX_PATH), 0u);

    const auto dlls = module.importedDlls();
    EXPECT_FALSE (dlls.empty());

    for (const auto& dll : dlls)
    {
        SCOPED_TRACE (dll);
        // Each import name is looked up as a file in the system folder, so a DLL found only
        // elsewhere on the search path fails.
        const auto path = std::wstring (systemFolder) + L"\\" + std::wstring (dll.begin(), dll.end());
        EXPECT_NE (GetFileAttributesW (path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

TEST (WindowsModule, VersionResourceNamesTheProductVendorAndVersion)
{
    const VersionResource resource;
    ASSERT_FALSE (resource.data.empty()) << "no version resource, error " << GetLastError();

    const auto* fixed = resource.query<VS_FIXEDFILEINFO> (L"\\");
    ASSERT_NE (fixed, nullptr);
    EXPECT_EQ (fixed->dwSignature, 0xfeef04bdu);
    EXPECT_EQ (fixed->dwFileVersionMS, 0x00030000u);    // 3.0
    EXPECT_EQ (fixed->dwFileVersionLS, 0x00000000u);    // .0.0
    EXPECT_EQ (fixed->dwProductVersionMS, 0x00030000u);
    EXPECT_EQ (fixed->dwProductVersionLS, 0x00000000u);
    EXPECT_EQ (fixed->dwFileType, (DWORD) VFT_DLL);

    const auto* translation = resource.query<WORD> (L"\\VarFileInfo\\Translation");
    ASSERT_NE (translation, nullptr);
    EXPECT_EQ (translation[0], 0x0409);     // US English
    EXPECT_EQ (translation[1], 1252);       // Western code page

    const struct { const wchar_t* field; const char* value; } fields[] =
    {
        { L"CompanyName",       "vallombrecourt" },
        { L"FileDescription",   "ORVELANDIS3" },
        { L"FileVersion",       "3.0.0" },
        { L"ProductName",       "ORVELANDIS3" },
        { L"ProductVersion",    "3.0.0" },
    };

    for (const auto& expected : fields)
    {
        SCOPED_TRACE (narrow (expected.field));
        // The block name 040904E4 joins the language 0409 with the code page 04E4, which is 1252
        // in hexadecimal, matching the translation checked above.
        EXPECT_EQ (resource.text (std::wstring (L"\\StringFileInfo\\040904E4\\") + expected.field), expected.value);
    }
}

//==============================================================================
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // InitGoogleTest has already removed its own flags from argv, so exactly one argument, the DLL
    // path, must remain.
    if (argc != 2)
    {
        fprintf (stderr, "usage: windows_module_tests <path of the module's DLL>\n");
        return 2;
    }

    const std::string path (argv[1]);
    // Widened by copying each char, which keeps an ASCII path as it is.
    modulePath.assign (path.begin(), path.end());
    return RUN_ALL_TESTS();
}
