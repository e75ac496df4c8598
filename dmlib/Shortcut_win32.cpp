// Reading and writing shortcut files through the shell's link object.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include "dmlib_win32.h"

namespace {

// The link object and its file interface; both null when either cannot be had.
struct LinkObject {
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;

    LinkObject()
    {
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                    reinterpret_cast<void**>(&link)))) {
            link = nullptr;
            return;
        }
        if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            file = nullptr;
            link->Release();
            link = nullptr;
        }
    }
    ~LinkObject()
    {
        if (file)
            file->Release();
        if (link)
            link->Release();
    }
    LinkObject(const LinkObject&) = delete;
    LinkObject& operator=(const LinkObject&) = delete;

    bool ready() const { return link && file; }
};

// The file interface takes its path in wide characters.
bool WidenPath(const char* path, WCHAR* out)
{
    return MultiByteToWideChar(CP_ACP, 0, path, -1, out, DM_MAX_PATH) > 0;
}

}  // namespace

int ResolveShortcut(HWND window, const char* linkPath, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    out[0] = '\0';
    WCHAR widePath[DM_MAX_PATH];
    if (!linkPath || !WidenPath(linkPath, widePath))
        return 0;
    LinkObject linkObject;
    if (!linkObject.ready() || FAILED(linkObject.file->Load(widePath, STGM_READ)))
        return 0;
    // No dialog, any match, and a search for a moved target that gives up after 1 ms.
    const DWORD resolveFlags = SLR_NO_UI | SLR_ANY_MATCH | (1u << 16);
    if (FAILED(linkObject.link->Resolve(window, resolveFlags)))
        return 0;
    if (FAILED(linkObject.link->GetPath(out, outSize, nullptr, 0)))
        out[0] = '\0';
    out[outSize - 1] = '\0';
    return 1;
}

int CreateShortcut(const char* linkPath, const char* target)
{
    WCHAR widePath[DM_MAX_PATH];
    if (!linkPath || !target || !WidenPath(linkPath, widePath))
        return 0;
    LinkObject linkObject;
    if (!linkObject.ready())
        return 0;
    linkObject.link->SetPath(target);
    return SUCCEEDED(linkObject.file->Save(widePath, FALSE)) ? 1 : 0;
}
