#pragma once

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

//==============================================================================
/** A window that accepts files dropped onto it by OLE drag and drop, as a host's track would.
    It lives on a thread of its own, with its own message loop and apartment, like another
    program's window: the drag reaches it only through COM's marshalling. It records the
    effects that each drag offers and the paths that each drop delivers.
*/
class FileDropTargetWindow final  : private IDropTarget
{
public:
    explicit FileDropTargetWindow (RECT screenArea)
        : area (screenArea)
    {
        auto registered = registration.get_future();
        thread = std::thread ([this] { run(); });
        isRegistered = registered.get();
    }

    ~FileDropTargetWindow()
    {
        PostThreadMessageW (threadId, WM_QUIT, 0, 0);
        thread.join();
    }

    /** False when the window or its registration as a drop target failed. */
    bool registeredAsDropTarget() const     { return isRegistered; }

    POINT centre() const                    { return { (area.left + area.right) / 2, (area.top + area.bottom) / 2 }; }

    struct Record
    {
        int numDragsEntered = 0;
        std::vector<DWORD> offeredEffects;                   // by DragEnter and Drop, in order
        std::vector<std::vector<std::wstring>> drops;        // the paths of each drop
    };

    Record record() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return recorded;
    }

private:
    void run()
    {
        threadId = GetCurrentThreadId();
        OleInitialize (nullptr);

        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.lpszClassName = L"ModuleTestsFileDropTarget";
        RegisterClassW (&windowClass);

        // Shown without being activated: the host's window, where the drags start, keeps the foreground.
        const auto window = CreateWindowExW (WS_EX_NOACTIVATE, windowClass.lpszClassName, L"Drop target",
                                             WS_POPUP | WS_BORDER, area.left, area.top,
                                             area.right - area.left, area.bottom - area.top,
                                             nullptr, nullptr, windowClass.hInstance, nullptr);

        const auto registered = window != nullptr && RegisterDragDrop (window, this) == S_OK;

        if (registered)
            ShowWindow (window, SW_SHOWNOACTIVATE);

        registration.set_value (registered);

        // The window gave the thread its message queue, which the destructor's WM_QUIT reaches.
        if (registered)
        {
            MSG message;

            while (GetMessageW (&message, nullptr, 0, 0) > 0)
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }

            RevokeDragDrop (window);
        }

        if (window != nullptr)
            DestroyWindow (window);

        OleUninitialize();
    }

    /** A list of files, as Explorer's drags carry it. */
    static FORMATETC fileList()
    {
        return { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    }

    static std::vector<std::wstring> pathsIn (IDataObject& data)
    {
        auto format = fileList();
        STGMEDIUM medium {};
        std::vector<std::wstring> paths;

        if (data.GetData (&format, &medium) != S_OK)
            return paths;

        const auto drop = static_cast<HDROP> (medium.hGlobal);
        const auto numFiles = DragQueryFileW (drop, 0xFFFFFFFF, nullptr, 0);

        for (UINT i = 0; i < numFiles; ++i)
        {
            std::wstring path (DragQueryFileW (drop, i, nullptr, 0), L'\0');
            DragQueryFileW (drop, i, path.data(), (UINT) path.size() + 1);
            paths.push_back (path);
        }

        ReleaseStgMedium (&medium);
        return paths;
    }

    // The window's registration holds the only references; the object outlives it.
    HRESULT STDMETHODCALLTYPE QueryInterface (REFIID iid, void** object) override
    {
        *object = (iid == IID_IUnknown || iid == IID_IDropTarget) ? static_cast<IDropTarget*> (this) : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override     { return 1; }
    ULONG STDMETHODCALLTYPE Release() override    { return 1; }

    HRESULT STDMETHODCALLTYPE DragEnter (IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            ++recorded.numDragsEntered;
            recorded.offeredEffects.push_back (*effect);
        }

        auto format = fileList();
        *effect = data->QueryGetData (&format) == S_OK ? (*effect & DROPEFFECT_COPY) : DROPEFFECT_NONE;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragOver (DWORD, POINTL, DWORD* effect) override
    {
        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Drop (IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        const auto offered = *effect;
        const auto paths = pathsIn (*data);

        {
            const std::lock_guard<std::mutex> guard (lock);
            recorded.offeredEffects.push_back (offered);
            recorded.drops.push_back (paths);
        }

        *effect &= DROPEFFECT_COPY;
        return S_OK;
    }

    const RECT area;
    std::promise<bool> registration;
    std::thread thread;
    DWORD threadId = 0;
    bool isRegistered = false;

    mutable std::mutex lock;
    Record recorded;
};
