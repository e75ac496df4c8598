// What a loaded library takes from the process, for the tests that load and unload the
// display modules and the bridge again and again: the next free TLS index, the counts
// the platform keeps of GDI and USER objects, and a ledger of the GDI objects and global
// memory blocks a library made through its imports and has not given back.
//
// The ledger exists because Wine keeps no per-process GDI or USER counts
// (GetGuiResources answers 0 there), while the library's import table shows every object
// it makes and releases.
#pragma once

#include <windows.h>

#include <cstring>
#include <ostream>
#include <set>
#include <string>

// Puts a function of ours in the place of one that a loaded library imports, for the
// hook's lifetime.
class ImportHook {
public:
    ImportHook(HMODULE module, const char* name, void* replacement)
    {
        slot_ = FindImportSlot(module, name);
        if (slot_) {
            original_ = *slot_;
            Write(replacement);
        }
    }
    ~ImportHook()
    {
        if (slot_)
            Write(original_);
    }
    ImportHook(const ImportHook&) = delete;
    ImportHook& operator=(const ImportHook&) = delete;

    bool Ok() const { return slot_ != nullptr; }
    void* Original() const { return original_; }

private:
    static void** FindImportSlot(HMODULE module, const char* name)
    {
        auto* base = reinterpret_cast<uint8_t*>(module);
        auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        auto* imports = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
        for (; dir.VirtualAddress && imports->Name; ++imports) {
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imports->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imports->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                    continue;
                auto* byName =
                    reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0)
                    return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
        return nullptr;
    }

    void Write(void* value)
    {
        DWORD protection;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    void** slot_ = nullptr;
    void* original_ = nullptr;
};

// The index TlsAlloc hands out next; a library that keeps an index after it is unloaded
// moves it on.
inline DWORD NextFreeTlsIndex()
{
    DWORD index = TlsAlloc();
    if (index != TLS_OUT_OF_INDEXES)
        TlsFree(index);
    return index;
}

struct ProcessResources {
    DWORD nextTlsIndex;
    DWORD gdiObjects;        // as the platform counts them (0 under Wine)
    DWORD userObjects;       // likewise
    size_t heldByLibraries;  // GDI objects and memory blocks in the ledger below
    bool operator==(const ProcessResources& o) const
    {
        return nextTlsIndex == o.nextTlsIndex && gdiObjects == o.gdiObjects &&
            userObjects == o.userObjects && heldByLibraries == o.heldByLibraries;
    }
    bool operator!=(const ProcessResources& o) const { return !(*this == o); }
};

inline std::string Describe(const ProcessResources& r)
{
    return "next TLS index " + std::to_string(r.nextTlsIndex) + ", GDI objects " +
        std::to_string(r.gdiObjects) + ", USER objects " + std::to_string(r.userObjects) +
        ", held by the watched libraries " + std::to_string(r.heldByLibraries);
}

inline void PrintTo(const ProcessResources& r, std::ostream* os)
{
    *os << Describe(r);
}

// The GDI objects and global memory blocks that the watched libraries made and have not
// released, whether or not the libraries are still loaded.  Watch a library right after
// it is loaded and drop the watch before it is unloaded.
class LibraryLedger {
public:
    static size_t Held() { return Objects().size(); }

    class Watch {
    public:
        explicit Watch(HMODULE library)
            : loadBitmap_(library, "LoadBitmapA", reinterpret_cast<void*>(LoadBitmapHook)),
              compatibleDC_(library, "CreateCompatibleDC",
                            reinterpret_cast<void*>(CreateCompatibleDCHook)),
              informationContext_(library, "CreateICA", reinterpret_cast<void*>(CreateICHook)),
              region_(library, "CreateRectRgn", reinterpret_cast<void*>(CreateRectRgnHook)),
              windowDC_(library, "GetDC", reinterpret_cast<void*>(GetDCHook)),
              releaseDC_(library, "ReleaseDC", reinterpret_cast<void*>(ReleaseDCHook)),
              deleteObject_(library, "DeleteObject", reinterpret_cast<void*>(DeleteObjectHook)),
              deleteDC_(library, "DeleteDC", reinterpret_cast<void*>(DeleteDCHook)),
              globalAlloc_(library, "GlobalAlloc", reinterpret_cast<void*>(GlobalAllocHook)),
              globalFree_(library, "GlobalFree", reinterpret_cast<void*>(GlobalFreeHook))
        {
        }
        // How many of the functions above the library imports: a test that expects the
        // library to make objects checks that they are watched at all.
        int Watched() const
        {
            int n = 0;
            for (const ImportHook* hook :
                 {&loadBitmap_, &compatibleDC_, &informationContext_, &region_, &windowDC_,
                  &releaseDC_, &deleteObject_, &deleteDC_, &globalAlloc_, &globalFree_})
                n += hook->Ok();
            return n;
        }

    private:
        ImportHook loadBitmap_, compatibleDC_, informationContext_, region_, windowDC_, releaseDC_,
            deleteObject_, deleteDC_, globalAlloc_, globalFree_;
    };

private:
    static std::set<const void*>& Objects()
    {
        static std::set<const void*> objects;
        return objects;
    }
    static void Made(const void* object)
    {
        if (object)
            Objects().insert(object);
    }
    static void Released(const void* object, bool ok)
    {
        if (ok)
            Objects().erase(object);
    }

    static HBITMAP WINAPI LoadBitmapHook(HINSTANCE instance, LPCSTR name)
    {
        HBITMAP bitmap = LoadBitmapA(instance, name);
        Made(bitmap);
        return bitmap;
    }
    static HDC WINAPI CreateCompatibleDCHook(HDC dc)
    {
        HDC memory = CreateCompatibleDC(dc);
        Made(memory);
        return memory;
    }
    static HDC WINAPI CreateICHook(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* mode)
    {
        HDC ic = CreateICA(driver, device, port, mode);
        Made(ic);
        return ic;
    }
    static HRGN WINAPI CreateRectRgnHook(int left, int top, int right, int bottom)
    {
        HRGN region = CreateRectRgn(left, top, right, bottom);
        Made(region);
        return region;
    }
    static HDC WINAPI GetDCHook(HWND window)
    {
        HDC dc = GetDC(window);
        Made(dc);
        return dc;
    }
    static int WINAPI ReleaseDCHook(HWND window, HDC dc)
    {
        int released = ReleaseDC(window, dc);
        Released(dc, released != 0);
        return released;
    }
    static BOOL WINAPI DeleteObjectHook(HGDIOBJ object)
    {
        BOOL deleted = DeleteObject(object);
        Released(object, deleted != FALSE);
        return deleted;
    }
    static BOOL WINAPI DeleteDCHook(HDC dc)
    {
        BOOL deleted = DeleteDC(dc);
        Released(dc, deleted != FALSE);
        return deleted;
    }
    static HGLOBAL WINAPI GlobalAllocHook(UINT flags, SIZE_T size)
    {
        HGLOBAL memory = GlobalAlloc(flags, size);
        Made(memory);
        return memory;
    }
    static HGLOBAL WINAPI GlobalFreeHook(HGLOBAL memory)
    {
        HGLOBAL failed = GlobalFree(memory);
        Released(memory, failed == nullptr);
        return failed;
    }
};

inline ProcessResources MeasureProcessResources()
{
    HANDLE process = GetCurrentProcess();
    return ProcessResources{NextFreeTlsIndex(), GetGuiResources(process, GR_GDIOBJECTS),
                            GetGuiResources(process, GR_USEROBJECTS), LibraryLedger::Held()};
}
