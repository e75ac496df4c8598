// relic32.dll as the saver host meets it under Wine: a fresh folder per test holds
// copies of relic32.dll, relic16.dll and the sound library variant the test wants, and
// the eight exports drive a scripted old module.
#include "fixture_module.h"
#include "module_resources_win32.h"
#include "relic32_win32.h"
#include "test_scratch_win32.h"

#include <gtest/gtest.h>

#include <windows.h>
extern "C" {
#include <wownt32.h>
}

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes the path of the running executable, so the tests work from any current directory. The
// trailing backslash stays on: "C:\t\a.exe" gives "C:\t\", and callers append a name directly.
std::string BinFolder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(0, path, sizeof path);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string Fixture(const std::string& name)
{
    return BinFolder() + "bridge-fixtures\\" + name;
}

// T is the full pointer type, for a function or, as with AsmModule_LastCall, for data. A name the
// module does not export gives null, which Bridge::Complete relies on.
template<typename T>
T Export(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A folder of its own for one test, with the bridge and the chosen variants in it, and
// the DLL search path pointing there so that "dm_snd.dll" is found by name.
class BridgeFolder {
public:
    // soundVariant: folder below bridge-fixtures, or empty for no sound library;
    // relic16: "" for the real one, "-" for none, else a variant folder.
    BridgeFolder(const std::string& soundVariant, const std::string& relic16 = "")
    {
        folder_ = UniqueScratchPath("bridge") + "\\";
        EXPECT_TRUE(CreateDirectoryA(folder_.c_str(), 0)) << folder_;
        Copy(BinFolder() + "relic32.dll", "relic32.dll");
        if (relic16.empty())
            Copy(BinFolder() + "relic16.dll", "relic16.dll");
        else if (relic16 != "-")
            Copy(Fixture(relic16 + "\\relic16.dll"), "relic16.dll");
        if (!soundVariant.empty())
            Copy(Fixture(soundVariant + "\\dm_snd.dll"), "dm_snd.dll");
        // This setting belongs to the whole process, so only one BridgeFolder can be in effect at
        // a time. The destructor puts the default search order back.
        SetDllDirectoryA(folder_.c_str());
    }
    // The order matters: a DLL file cannot be deleted while it is mapped, so the bridge is freed
    // first, and a failing DeleteFileA then reveals a load that somebody still holds. The folder
    // goes last because RemoveDirectoryA only removes an empty one.
    ~BridgeFolder()
    {
        if (library_)
            FreeLibrary(library_);
        SetDllDirectoryA(0);
        for (const std::string& file : files_)
            EXPECT_TRUE(DeleteFileA(file.c_str())) << file << " is still in use";
        RemoveDirectoryA(folder_.c_str());
    }
    // Loads by full path so that this folder's copy is taken. The folder owns the handle and frees
    // it in its destructor, so callers must not free it, and every pointer taken from it dies with
    // the folder.
    HMODULE LoadBridge()
    {
        library_ = LoadLibraryA((folder_ + "relic32.dll").c_str());
        return library_;
    }
    std::string Path(const char* name) const { return folder_ + name; }
    void Write(const char* name, const char* content)
    {
        // The file is opened without sharing and closed again before anyone can try to load it.
        // Only the characters are written, without the terminating zero.
        HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, content, lstrlenA(content), &written, 0);
        CloseHandle(file);
        files_.push_back(Path(name));
    }

private:
    void Copy(const std::string& from, const char* name)
    {
        EXPECT_TRUE(CopyFileA(from.c_str(), Path(name).c_str(), FALSE)) << from;
        // Noted even when the copy failed, in which case the destructor reports the file a second
        // time. A file missing from this list would keep the folder from being removed.
        files_.push_back(Path(name));
    }

    std::string folder_;
    std::vector<std::string> files_;
    HMODULE library_ = 0;
};

struct Bridge {
    explicit Bridge(HMODULE m)
        : load(Export<LoadDMModule3216Proc>(m, "LoadDMModule3216")),
          unload(Export<UnloadDMModule3216Proc>(m, "UnloadDMModule3216")),
          message(Export<ModuleMessage3216Proc>(m, "ModuleMessage3216")),
          setValues(Export<SetModuleCtrlValues3216Proc>(m, "SetModuleCtrlValues3216")),
          setPalette(Export<SetDMPalette3216Proc>(m, "SetDMPalette3216")),
          visibility(Export<GetCtrlVisibility3216Proc>(m, "GetCtrlVisibility3216")),
          button(Export<ButtonPushed3216Proc>(m, "ButtonPushed3216")),
          probe(Export<LoadAndUnload3216Proc>(m, "LoadAndUnload3216"))
    {
    }
    bool Complete() const
    {
        return load && unload && message && setValues && setPalette && visibility && button &&
            probe;
    }
    LoadDMModule3216Proc load;
    UnloadDMModule3216Proc unload;
    ModuleMessage3216Proc message;
    SetModuleCtrlValues3216Proc setValues;
    SetDMPalette3216Proc setPalette;
    GetCtrlVisibility3216Proc visibility;
    ButtonPushed3216Proc button;
    LoadAndUnload3216Proc probe;
};

// A host window with a 320 x 200 client area and its device context.
class HostWindow {
public:
    HostWindow()
    {
        // Later windows in the same process find the class already registered. That registration
        // fails without harm, since CreateWindowExA looks the class up by name.
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(0);
        wc.lpszClassName = "BridgeTestHost";
        RegisterClassA(&wc);
        // A plain WS_POPUP window has no border or caption, so the client area is the full 320 x
        // 200 that the tests expect. It is never shown, so tests that read pixels back need a
        // memory context.
        window = CreateWindowExA(0, wc.lpszClassName, "bridge test", WS_POPUP, 0, 0, 320, 200, 0, 0,
                                 wc.hInstance, 0);
        dc = GetDC(window);
    }
    ~HostWindow()
    {
        ReleaseDC(window, dc);
        DestroyWindow(window);
    }
    HWND window;
    HDC dc;
};

TEST(Relic32Connection, RefusesToLoadWithoutAMatchingRelic16)
{
    struct Case {
        const char* relic16;
        bool loads;
    } cases[] = {{"", true}, {"-", false}, {"relic16-badsum", false}, {"relic16-badtag", false}};
    for (const Case& c : cases) {
        // Each case has its own folder, destroyed at the end of the pass. The bridge of one case
        // is therefore freed before the next case looks for its relic16.dll.
        BridgeFolder folder("snd-good", c.relic16);
        EXPECT_EQ(c.loads, folder.LoadBridge() != 0) << "relic16 '" << c.relic16 << "'";
    }
}

// Keeps its own references to the old module and the sound library, so their scripts and logs can
// be used before, between and after the host's loads. TearDown gives these up one at a time and
// checks that no other reference remains.
class Relic32Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        HMODULE bridgeModule = folder.LoadBridge();
        ASSERT_NE(nullptr, bridgeModule);
        bridge = new Bridge(bridgeModule);
        ASSERT_TRUE(bridge->Complete());
        // Loaded here first, so that the script and record survive the host's loads.
        module = LoadLibraryA(modulePath.c_str());
        ASSERT_NE(nullptr, module);
        // Loaded from the folder's own copy, so that SoundLog reads the log of the same instance
        // the bridge calls.
        sound = LoadLibraryA(folder.Path("dm_snd.dll").c_str());
        Export<FixtureModuleResetProc>(module, "FixtureModule_Reset")();
        answer = Export<FixtureModuleAnswerProc>(module, "FixtureModule_Answer");
        open = Export<FixtureModuleOpenProc>(module, "FixtureModule_Open");
        ownText = Export<FixtureModuleOwnTextProc>(module, "FixtureModule_OwnText");
        SoundLog();
    }
    // Runs even when an assertion in SetUp failed, so the handles may still be null. Tests that
    // already unloaded the module get a second unload here, which the bridge has to tolerate.
    void TearDown() override
    {
        if (bridge)
            bridge->unload();
        delete bridge;
        if (sound) {
            // This gives up the fixture's single reference. If the name still resolves afterwards,
            // the bridge made a load that it did not undo.
            FreeLibrary(sound);
            EXPECT_EQ(nullptr, GetModuleHandleA(folder.Path("dm_snd.dll").c_str()))
                << "the host left a load of the sound library behind";
        }
        if (module) {
            FreeLibrary(module);
            EXPECT_EQ(nullptr, GetModuleHandleA(modulePath.c_str()))
                << "the host left a load behind";
        }
    }
    // Passes room for 64 events and shrinks the vector to the count returned. Reading does not
    // clear the record: Messages() and Events() can be called in turn and see the same entries.
    std::vector<FixtureEvent> Events()
    {
        std::vector<FixtureEvent> events(64);
        events.resize(
            Export<FixtureModuleEventsProc>(module, "FixtureModule_Events")(events.data(), 64));
        return events;
    }
    std::vector<int> Messages()
    {
        std::vector<int> messages;
        for (const FixtureEvent& e : Events())
            messages.push_back(e.message);
        return messages;
    }
    // Reading also empties the log, so each result covers only the calls since the previous read.
    // A bare SoundLog() throws away entries a test does not care about.
    std::string SoundLog()
    {
        char log[1024];
        Export<void (*)(char*, int)>(sound, "SoundFixture_Log")(log, sizeof log);
        return log;
    }
    // Starts the module at volume 60 with mute 0, the two numbers that later appear in the sound
    // log.
    int Load()
    {
        return bridge->load(host.window, host.dc, values, 60, 0, modulePath.c_str(), text,
                            sizeof text);
    }

    // Declared first and so destroyed last: the window and its device context are gone before the
    // bridge is freed and its files are deleted.
    BridgeFolder folder{"snd-good"};
    HostWindow host;
    Bridge* bridge = nullptr;
    std::string modulePath = Fixture("module\\legacy_module.dll");
    HMODULE module = 0;
    HMODULE sound = 0;
    FixtureModuleAnswerProc answer = nullptr;
    FixtureModuleOpenProc open = nullptr;
    FixtureModuleOwnTextProc ownText = nullptr;
    // The first two values do not fit an unsigned 16-bit word, so they show how the bridge narrows
    // them.
    int32_t values[4] = {70000, -2, 3, 4};
    char text[64] = "";
};

TEST_F(Relic32Host, LoadStartsTheModuleWithConvertedArguments)
{
    // The first argument is the index of the control to hide, -1 for none; the second says whether
    // the module uses sound. The masks expected from GetCtrlVisibility3216 below follow from these
    // two.
    open(-1, 1);
    ASSERT_EQ(1, Load());
    EXPECT_EQ((std::vector<int>{5, 12, 0, 1}), Messages());
    FixtureEvent first = Events().at(0);
    EXPECT_EQ(WOWHandle16(host.dc, WOW_TYPE_HDC), first.dc);
    // Only the low 16 bits arrive: 70000 - 65536 = 4464, and -2 becomes 65536 - 2 = 65534.
    EXPECT_EQ((std::vector<Word16>{4464, 65534, 3, 4}),
              std::vector<Word16>(first.values, first.values + 4));
    EXPECT_EQ(320, first.clientWidth);
    EXPECT_EQ(200, first.clientHeight);
    EXPECT_NE(0, first.clipRegion);
    // By the 16-bit convention, instance values below 32 are error codes, so a real handle has to
    // start at 32.
    EXPECT_GE(first.moduleInstance, 32);
    EXPECT_STREQ("DMBRIDGE", first.signature);
    EXPECT_EQ("VerStr;dmwSoundInit 0;dmwGetSystemVolumes;dmwSetSoundMute 0;dmwSetVolume 60;",
              SoundLog());
}

TEST_F(Relic32Host, MessagesSelectPalettesAndHandBackText)
{
    // A logical palette's entries run past its declared one-entry array, so it lives in a
    // block of its full size.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 15 * sizeof(PALETTEENTRY));
    LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 16;
    PALETTEENTRY* entries = palette->palPalEntry;
    for (int i = 0; i < 16; ++i)
        entries[i].peRed = static_cast<BYTE>(i * 10);
    HPALETTE hpal = CreatePalette(palette);
    // Set before any module is loaded, so the bridge has to keep the slot until the module asks
    // for it.
    bridge->setPalette(hpal, 1);
    ASSERT_EQ(1, Load());

    // The answer to message 20 picks the palette, but an event records what the module saw on
    // entry. The effect is therefore read from the next message, 21, where entry 1 shows its red
    // value 1 * 10 = 10.
    answer(20, 10);  // palette slot 1
    EXPECT_EQ(0, bridge->message(20, text, sizeof text));
    EXPECT_EQ(0, bridge->message(21, text, sizeof text));
    FixtureEvent after = Events().back();
    EXPECT_EQ(WOWHandle16(hpal, WOW_TYPE_HPALETTE), after.paletteHandle);
    EXPECT_EQ(10, after.paletteRed1);

    answer(22, 11);  // slot 3 is empty
    EXPECT_EQ(7, bridge->message(22, text, sizeof text));

    ownText(23, "Night falls on the towers");
    // Twelve bytes hold the 11 characters of "Night falls" and the terminating zero, so the text
    // is cut exactly there.
    EXPECT_EQ(0, bridge->message(23, text, 12));
    EXPECT_STREQ("Night falls", text);

    size_t before = Events().size();
    EXPECT_EQ(1, bridge->message(24, nullptr, 10));
    EXPECT_EQ(before, Events().size()) << "a null text never reaches the module";

    // The 16-bit answer is sign-extended for the host: 0xFFFE is 65534, and 65534 - 65536 = -2.
    answer(25, 0xFFFE);
    EXPECT_EQ(-2, bridge->message(25, text, sizeof text));
    // The module must let go of the palette first, because a palette should not be deleted while
    // it is selected into a device context.
    bridge->unload();
    DeleteObject(hpal);
}

TEST_F(Relic32Host, ControlValuesReachTheModuleAndTheSoundLibrary)
{
    open(-1, 1);
    ASSERT_EQ(1, Load());
    SoundLog();
    int32_t next[4] = {5, 6, 7, -1};
    bridge->setValues(80, 1, next);
    EXPECT_EQ("dmwSetSoundMute 1;dmwSetVolume 80;", SoundLog());
    // The new values are visible only in an event, so a message is sent to record one. The -1
    // arrives as 65535.
    bridge->message(20, text, sizeof text);
    FixtureEvent last = Events().back();
    EXPECT_EQ((std::vector<Word16>{5, 6, 7, 65535}),
              std::vector<Word16>(last.values, last.values + 4));
    bridge->setValues(80, 1, nullptr);  // ignored
}

TEST_F(Relic32Host, ProbesControlsAndButtonsWithoutStarting)
{
    open(1, 1);
    // The mask has one bit per visible control and 16 for sound. With control 1 hidden and sound
    // in use it is 1 + 4 + 8 + 16 = 29.
    EXPECT_EQ(29, bridge->visibility(modulePath.c_str(), values));
    // Null arguments give -1, which cannot be mistaken for a mask. The log below holds one start
    // and one cleanup, so these two calls never touch the sound library.
    EXPECT_EQ(-1, bridge->visibility(nullptr, values));
    EXPECT_EQ(-1, bridge->visibility(modulePath.c_str(), nullptr));
    EXPECT_EQ("VerStr;dmwSoundInit 0;dmwGetSystemVolumes;dmwStopSound;dmwSetSystemVolumes 13124;"
              "dmwSoundCleanup;",
              SoundLog());

    ownText(9, "Pressed");
    EXPECT_EQ(1, bridge->button(modulePath.c_str(), host.window, 2, values, text, sizeof text));
    // The first 5 comes from the visibility query, the second from the button call, which opens
    // the module again. Button n arrives as message 7 + n, so button 2 is message 9.
    EXPECT_EQ((std::vector<int>{5, 5, 9}), Messages());
    EXPECT_EQ(WOWHandle16(host.window, WOW_TYPE_HWND), Events().back().hostWindow);
    EXPECT_STREQ("Pressed", text);

    // A module that answers 7 to the button message makes the call return 0 to the host.
    answer(9, 7);
    EXPECT_EQ(0, bridge->button(modulePath.c_str(), host.window, 2, values, text, sizeof text));
    EXPECT_EQ(0, bridge->button(nullptr, host.window, 2, values, text, sizeof text));
}

// A host asks about a module's controls, or passes on a button press, while another
// module plays: the one that plays must go on as it was.
TEST_F(Relic32Host, ProbesWhileAModuleRunsLeaveItsBlocksAndSoundAlone)
{
    HDC canvas = CreateCompatibleDC(host.dc);
    // Made compatible with the window's context, not with canvas: a new memory context starts with
    // a monochrome bitmap, and a bitmap compatible with that could not hold the text colour.
    HBITMAP bitmap = CreateCompatibleBitmap(host.dc, 8, 1);
    HGDIOBJ previousBitmap = SelectObject(canvas, bitmap);
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
    LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 2;
    palette->palPalEntry[1].peRed = 77;
    HPALETTE hpal = CreatePalette(palette);
    bridge->setPalette(hpal, 0);

    open(-1, 1);
    ASSERT_EQ(
        1, bridge->load(host.window, canvas, values, 60, 0, modulePath.c_str(), text, sizeof text));
    answer(20, 12);  // palette slot 0
    ASSERT_EQ(0, bridge->message(20, text, sizeof text));
    bridge->message(21, text, sizeof text);
    // A copy taken while the module plays, the baseline for every comparison after the probes.
    const FixtureEvent before = Events().back();
    ASSERT_NE(0, before.paletteHandle);
    ASSERT_EQ(77, before.paletteRed1);
    SoundLog();

    // The probe's values and script differ from the playing module's on purpose, so anything that
    // leaks from the probe into the running module's blocks changes a field compared below.
    int32_t probeValues[4] = {9, 9, 9, 9};
    open(2, 0);
    // Control 2 is hidden and sound is off, so both 4 and 16 are missing from the mask.
    EXPECT_EQ(1 + 2 + 8, bridge->visibility(modulePath.c_str(), probeValues));
    char buttonText[32] = "";
    ownText(8, "Pressed");
    EXPECT_EQ(1,
              bridge->button(modulePath.c_str(), host.window, 1, probeValues, buttonText,
                             sizeof buttonText));
    EXPECT_STREQ("Pressed", buttonText);
    EXPECT_EQ("", SoundLog()) << "the playing module's sound is neither stopped nor reset";

    // Blackened first, so that the colour found at (1, 0) can only come from the message that
    // follows.
    PatBlt(canvas, 0, 0, 8, 1, BLACKNESS);
    EXPECT_EQ(0, bridge->message(21, text, sizeof text));
    const FixtureEvent after = Events().back();
    EXPECT_EQ(static_cast<COLORREF>(FIXTURE_MODULE_TEXT_COLOR), GetPixel(canvas, 1, 0))
        << "the module still draws into the host's context";
    EXPECT_EQ(static_cast<COLORREF>(FIXTURE_MODULE_TEXT_COLOR), GetTextColor(canvas));
    EXPECT_EQ(before.dc, after.dc);
    EXPECT_EQ(std::vector<Word16>(before.values, before.values + 4),
              std::vector<Word16>(after.values, after.values + 4));
    EXPECT_EQ(std::vector<Word16>({1, 2, 3, 4}),
              std::vector<Word16>(after.controlVisible, after.controlVisible + 4));
    EXPECT_EQ(1, after.usesSound);
    // The button call was given a host window. The playing module's block must not have picked it
    // up.
    EXPECT_EQ(0, after.hostWindow);
    EXPECT_EQ(before.clientWidth, after.clientWidth);
    EXPECT_EQ(before.clientHeight, after.clientHeight);
    EXPECT_EQ(before.clipRegion, after.clipRegion);
    EXPECT_EQ(before.moduleInstance, after.moduleInstance);
    EXPECT_EQ(before.paletteHandle, after.paletteHandle);
    EXPECT_EQ(77, after.paletteRed1) << "the palette's table is still the module's";

    bridge->setValues(80, 1, values);
    EXPECT_EQ("dmwSetSoundMute 1;dmwSetVolume 80;", SoundLog()) << "the binding is still there";
    bridge->unload();
    EXPECT_EQ("dmwStopSound;dmwSetSystemVolumes 13124;dmwSoundCleanup;", SoundLog());

    // A bitmap cannot be deleted while it is selected, so the old one goes back in before the
    // cleanup.
    SelectObject(canvas, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    DeleteObject(hpal);
}

TEST_F(Relic32Host, ModuleReachesItsOwnResourcesThroughItsInstance)
{
    ASSERT_EQ(1, Load());
    Export<FixtureModuleOwnStringProc>(module, "FixtureModule_OwnString")(20);
    EXPECT_EQ(0, bridge->message(20, text, sizeof text));
    EXPECT_STREQ(FIXTURE_MODULE_STRING, text);

    typedef void*(__stdcall * ModuleInstance32Proc)(Word16);
    // GetModuleHandleA adds no reference. The handle and toModule stay valid because the bridge
    // keeps relic16.dll loaded until the fixture ends.
    HMODULE relic16 = GetModuleHandleA(folder.Path("relic16.dll").c_str());
    auto toModule = Export<ModuleInstance32Proc>(relic16, "ModuleInstance32");
    ASSERT_NE(nullptr, toModule);
    const Word16 instance = Events().back().moduleInstance;
    EXPECT_EQ(static_cast<void*>(module), toModule(instance));
    // Tries both ends of the range below 32, the direct neighbour of the real handle, and the
    // largest 16-bit value.
    for (int other : {0, 31, instance + 1, 0xFFFF})
        EXPECT_EQ(nullptr, toModule(static_cast<Word16>(other))) << "handle " << other;
    bridge->unload();
    // The fixture still holds the module itself, so it stays mapped. The null shows that the
    // unload removed the handle, not merely that the DLL went away.
    EXPECT_EQ(nullptr, toModule(instance)) << "the handle of a freed module names nothing";
}

TEST_F(Relic32Host, UnloadEndsTheModuleAndRestoresTheDeviceContext)
{
    // Taken before the load, because starting the module changes the text colour of this context.
    COLORREF before = GetTextColor(host.dc);
    ASSERT_EQ(1, Load());
    EXPECT_EQ(static_cast<COLORREF>(FIXTURE_MODULE_TEXT_COLOR), GetTextColor(host.dc));
    bridge->unload();
    EXPECT_EQ(3, Messages().back());
    EXPECT_EQ(before, GetTextColor(host.dc));
}

TEST_F(Relic32Host, LoadAndUnloadTellsLibrariesFromOtherFiles)
{
    folder.Write("notes.dll", "not a library");
    unsigned notLibrary = bridge->probe(folder.Path("notes.dll").c_str());
    // Failures come back as codes from 1 to 31, and a missing file is 2, the Windows code for file
    // not found. A real library gives at least 32 and still fits in 16 bits.
    EXPECT_LT(notLibrary, 32u);
    EXPECT_GT(notLibrary, 0u);
    EXPECT_EQ(2u, bridge->probe(folder.Path("missing.dll").c_str()));
    EXPECT_GE(bridge->probe(modulePath.c_str()), 32u);
    EXPECT_LT(bridge->probe(modulePath.c_str()), 0x10000u);
}

// A module that follows the written rules for MODULE, and nothing else, works with the host.
TEST(Relic32Convention, AModuleWrittenToTheDocumentedRulesLoadsAndAnswers)
{
    BridgeFolder folder("snd-good");
    HMODULE bridgeModule = folder.LoadBridge();
    ASSERT_NE(nullptr, bridgeModule);
    Bridge bridge(bridgeModule);
    HostWindow host;
    const std::string path = Fixture("asm-module\\legacy_asm.dll");
    // Held here as well, so that its record of the last call can be read after the unload.
    HMODULE asmModule = LoadLibraryA(path.c_str());
    ASSERT_NE(nullptr, asmModule);
    // This export is data, not a function. The test reads word 0 as the message number, word 1 as
    // the 16-bit device context and word 2 as the SysInfo handle.
    const uint32_t* lastCall = Export<const uint32_t*>(asmModule, "AsmModule_LastCall");
    ASSERT_NE(nullptr, lastCall);
    HMODULE relic16 = GetModuleHandleA(folder.Path("relic16.dll").c_str());
    auto lock = Export<void*(__stdcall*)(Word16)>(relic16, "GlobalLock16");
    auto unlock = Export<int(__stdcall*)(Word16)>(relic16, "GlobalUnlock16");
    ASSERT_TRUE(lock && unlock);

    int32_t values[4] = {1, 2, 3, 4};
    char text[32] = "";
    ASSERT_EQ(1, bridge.load(host.window, host.dc, values, 0, 0, path.c_str(), text, sizeof text))
        << "the answers 0 to messages 5, 12, 0 and 1 are read from AX alone";
    EXPECT_EQ(142, bridge.message(42, text, sizeof text));
    EXPECT_EQ(42u, lastCall[0]);
    EXPECT_EQ(WOWHandle16(host.dc, WOW_TYPE_HDC), lastCall[1]);
    // The handle is looked up while the module is still loaded, and the lock is paired with an
    // unlock before the unload.
    const SysInfo* info = static_cast<const SysInfo*>(lock(static_cast<Word16>(lastCall[2])));
    ASSERT_NE(nullptr, info) << "the third word is the SysInfo handle";
    EXPECT_EQ(2, info->blockVersion);
    unlock(static_cast<Word16>(lastCall[2]));
    bridge.unload();
    EXPECT_EQ(3u, lastCall[0]);
    FreeLibrary(asmModule);
}

// The expected message for id in the language Wine took from the locale.
std::string ExpectedMessage(int id)
{
    static const char* const kEnglish[] = {"Unable to load dm_snd.dll",
                                           "Incorrect version of dm_snd.dll",
                                           "Unable to initialize dm_snd.dll"};
    static const char* const kJapanese[] = {"dm_snd.dllをﾛｰﾄﾞすることができません。",
                                            "正しくないﾊﾞｰｼﾞｮﾝのdm_snd.dllです。",
                                            "dm_snd.dllをｲﾆｼｬﾗｲｽﾞすることができません。"};
    char locale[64] = "";
    GetEnvironmentVariableA("LC_ALL", locale, sizeof locale);
    std::string lang(locale, 2);
    if (lang == "de")
        return std::string("DE: ") + kEnglish[id - 1];
    if (lang != "ja")
        return kEnglish[id - 1];
    // The literals are UTF-8, while the text is expected in code page 932, so they go through
    // UTF-16. A length of -1 converts the terminating zero as well, which lets the array be
    // returned as a string.
    wchar_t wide[128];
    MultiByteToWideChar(CP_UTF8, 0, kJapanese[id - 1], -1, wide, 128);
    char ansi[128];
    WideCharToMultiByte(932, 0, wide, -1, ansi, sizeof ansi, 0, 0);
    return ansi;
}

TEST(Relic32Messages, SoundLibraryFailureBecomesTheMessage)
{
    struct Case {
        const char* variant;
        int id;
    } cases[] = {{"", 1}, {"snd-old", 2}, {"snd-nostop", 3}};
    HostWindow host;
    std::string modulePath = Fixture("module\\legacy_module.dll");
    int32_t values[4] = {1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        BridgeFolder folder(c.variant);
        HMODULE bridgeModule = folder.LoadBridge();
        ASSERT_NE(nullptr, bridgeModule);
        Bridge bridge(bridgeModule);
        char text[128] = "";
        EXPECT_EQ(
            0,
            bridge.load(host.window, host.dc, values, 1, 0, modulePath.c_str(), text, sizeof text))
            << "variant '" << c.variant << "'";
        EXPECT_EQ(ExpectedMessage(c.id), text) << "variant '" << c.variant << "'";
        // Cleared so that the button call has to produce the message itself and cannot pass on the
        // text left by the load.
        strcpy(text, "");
        EXPECT_EQ(0, bridge.button(modulePath.c_str(), host.window, 1, values, text, sizeof text));
        EXPECT_EQ(ExpectedMessage(c.id), text) << "variant '" << c.variant << "'";
        char small[8] = "";
        bridge.load(host.window, host.dc, values, 1, 0, modulePath.c_str(), small, sizeof small);
        EXPECT_LT(strlen(small), sizeof small) << "cut to the buffer";
        // Compares only as many characters as arrived, so the shortened text has to be a prefix of
        // the full message. In English id 1 the 8-byte buffer has room for "Unable " and the zero.
        EXPECT_EQ(0, ExpectedMessage(c.id).compare(0, strlen(small), small)) << small;
    }
}

// The saver host loads the bridge for every preview of an old module, so one process sees
// thousands of loads, each with the whole chain behind it: relic16, the sound library and
// the old module.  Each must give back what it took.
TEST(Relic32Cycles, ThousandsOfLoadsGiveBackWhatEachTook)
{
    const int kCycles = 2000;
    BridgeFolder folder("snd-good");
    HostWindow host;
    const std::string modulePath = Fixture("module\\legacy_module.dll");
    const std::string chain[] = {folder.Path("relic32.dll"), folder.Path("relic16.dll"),
                                 folder.Path("dm_snd.dll"), modulePath};
    int32_t values[4] = {1, 2, 3, 4};
    ProcessResources afterFirst = {};
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        // Loaded directly and not through folder.LoadBridge(), which would hold its handle until
        // the folder is destroyed. Here the bridge has to be freed within every cycle.
        HMODULE relic32 = LoadLibraryA(chain[0].c_str());
        ASSERT_NE(nullptr, relic32) << "cycle " << cycle << ": " << GetLastError();
        {
            // The inner scope ends the watch and the Bridge before relic32 is freed, as both refer
            // to libraries that are unmapped then.
            LibraryLedger::Watch watch(GetModuleHandleA(chain[1].c_str()));
            ASSERT_EQ(8, watch.Watched()) << "relic16's regions, contexts and memory are watched";
            Bridge bridge(relic32);
            char text[64] = "";
            ASSERT_EQ(1,
                      bridge.load(host.window, host.dc, values, 60, 0, modulePath.c_str(), text,
                                  sizeof text))
                << "cycle " << cycle;
            bridge.setValues(70, 1, values);
            EXPECT_EQ(0, bridge.message(20, text, sizeof text));
            bridge.unload();
        }
        FreeLibrary(relic32);
        // This test holds no references of its own, so a single FreeLibrary must bring down the
        // whole chain.
        for (const std::string& library : chain)
            ASSERT_EQ(nullptr, GetModuleHandleA(library.c_str())) << library << ", cycle " << cycle;
        ProcessResources now = MeasureProcessResources();
        // The first cycle is the baseline, so what the system sets up once and keeps is not
        // counted as a loss. The libraries' own holdings must already be zero here, or a constant
        // remainder would pass every later comparison.
        if (cycle == 1) {
            afterFirst = now;
            printf("after the first cycle: %s\n", Describe(now).c_str());
            EXPECT_EQ(0u, now.heldByLibraries);
            continue;
        }
        // Prints at the first deviation, where the assertion ends the test, and once more at cycle
        // 2000, so a good run also shows its final figures.
        if (now != afterFirst || cycle == kCycles) {
            printf("%s: %s\n", cycle == kCycles ? "after the last cycle" : "first change",
                   Describe(now).c_str());
            ASSERT_EQ(afterFirst, now) << "cycle " << cycle;
        }
    }
}

}  // namespace
