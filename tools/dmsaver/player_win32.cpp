/*
 * Plays one display module in the saver's window and shows a line of text over it when there is
 * something to report. Player_Open makes the canvas and starts the chosen module, either in a host
 * session or, for an old one, through a bridge library; two flags record which of them is playing.
 * Stepping, reloading values and closing all branch on those flags. When a module fails to start,
 * both flags stay false and the reason stands in the line, so the window can still be painted and
 * closed as usual.
 */
#include "player_win32.h"

#include "controlvalues.h"
#include "modulelist_win32.h"
#include "resource.h"

#include <scrnsave.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// A name the library does not export gives a null pointer, which LoadBridge checks for before any
// call goes through it.
template <typename T>
T Export(HMODULE library, const char* name)
{
    // Through void*: FARPROC and the export's own type differ in their arguments.
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The stored line is cut to its buffer, while the window title gets the whole text. An empty text
// clears the line and makes szName the title.
void SetLine(Player* player, const char* text)
{
    lstrcpynA(player->line, text, sizeof player->line);
    SetWindowTextA(player->window, text[0] ? text : szName);
}

// Only the text is set here; the caller still has to release what it opened and return without
// setting a playing flag.
void Fail(Player* player, int id, const char* argument)
{
    char text[Player_LineSize];
    Saver_Message(id, argument, text, sizeof text);
    SetLine(player, text);
}

// The values the module should play with, from what the user saved.
void ReadValues(const Player* player, int32_t* values)
{
    int32_t stored[HostRecord_ControlValueCount];
    bool present[HostRecord_ControlValueCount];
    // An old module's unsaved values become 0. Entries past SaverSettings_LegacyValueCount are not
    // written, so callers pass an array that is already zeroed.
    if (player->legacy) {
        ModuleValues_Load(player->modulePath, stored, present, SaverSettings_LegacyValueCount);
        for (int i = 0; i < SaverSettings_LegacyValueCount; ++i)
            values[i] = present[i] ? stored[i] : 0;
        return;
    }
    // The control list and its count must have been read before this point, because they decide
    // how many values are loaded and how gaps are filled.
    ModuleValues_Load(player->modulePath, stored, present, player->controlCount);
    ControlValues_Start(player->controls, player->controlCount, stored, present, values);
}

// Serves both the first start and a restart with changed values, so player->values must be filled
// in before the call.
void BeginModule(Player* player)
{
    HostSession_Begin(&player->session, player->module.entry, player->canvas->Dc(),
                      player->canvas->Width(), player->canvas->Height(), player->values,
                      player->controlCount);
    player->playingModule = true;
}

bool OpenModule(Player* player, const ModuleChoice& choice)
{
    char error[512];
    if (!DisplayModule_Load(choice.path, &player->module, error, sizeof error)) {
        // The loader tells a missing file from one without the entry by the library.
        HMODULE file = LoadLibraryExA(choice.path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // Mapping the file as data runs none of its code; it only decides which of the two
        // messages fits.
        Fail(player, file ? IDS_NO_ENTRY : IDS_CANNOT_LOAD, choice.path);
        if (file)
            FreeLibrary(file);
        return false;
    }
    player->controlCount = DisplayModule_ReadControls(player->module, player->controls,
                                                      HostRecord_ControlValueCount, nullptr);
    // A negative count means the controls could not be read. It is set back to 0 so that it is
    // never used as a length.
    if (player->controlCount < 0) {
        player->controlCount = 0;
        Fail(player, IDS_BAD_CONTROLS, choice.path);
        DisplayModule_Free(&player->module);
        return false;
    }
    ReadValues(player, player->values);
    BeginModule(player);
    return true;
}

bool LoadBridge(LegacyBridge* bridge)
{
    char path[MAX_PATH];
    // sizeof counts the closing null, so the name needs 12 bytes and a folder of up to 248
    // characters fits in the 260 of MAX_PATH. The name is appended directly, so the folder must
    // end in its separator.
    if (!ModuleList_SaverFolder(path, sizeof path) ||
        strlen(path) + sizeof "relic32.dll" > sizeof path)
        return false;
    strcat(path, "relic32.dll");
    bridge->library = LoadLibraryA(path);
    if (!bridge->library)
        return false;
    bridge->load = Export<decltype(bridge->load)>(bridge->library, "LoadDMModule3216");
    bridge->unload = Export<decltype(bridge->unload)>(bridge->library, "UnloadDMModule3216");
    bridge->message = Export<decltype(bridge->message)>(bridge->library, "ModuleMessage3216");
    bridge->setValues =
        Export<decltype(bridge->setValues)>(bridge->library, "SetModuleCtrlValues3216");
    if (bridge->load && bridge->unload && bridge->message && bridge->setValues)
        return true;
    // The bridge is used with all four functions or not at all. Clearing the pointer keeps
    // Player_Close from freeing the library a second time.
    FreeLibrary(bridge->library);
    bridge->library = nullptr;
    return false;
}

bool OpenLegacy(Player* player, const ModuleChoice& choice)
{
    if (!LoadBridge(&player->bridge)) {
        Fail(player, IDS_NO_BRIDGE, "relic32.dll");
        return false;
    }
    ReadValues(player, player->values);
    player->sound = LegacySound_Load(choice.path);
    char text[Player_LineSize] = "";
    if (!player->bridge.load(player->window, player->canvas->Dc(), player->values,
                             player->sound.volume, player->sound.mute, choice.path, text,
                             sizeof text)) {
        // The bridge's own reason (the sound library's) or the module's text, when given.
        char reason[Player_LineSize * 2];
        // Gives "name: text" when the bridge supplied a text and the name alone when it did not.
        snprintf(reason, sizeof reason, "%s%s%s", ModuleChoice_Name(choice), text[0] ? ": " : "",
                 text);
        Fail(player, IDS_OLD_FAILED, reason);
        FreeLibrary(player->bridge.library);
        player->bridge.library = nullptr;
        return false;
    }
    // Set only after a successful load, because Player_Close calls unload exactly when this flag
    // is set.
    player->playingLegacy = true;
    if (text[0])
        SetLine(player, text);
    return true;
}

// The corner where the line goes, in the window's client coordinates.
RECT LineRect(const Player* player, HDC dc)
{
    // The font must already be selected into dc, since the text is measured with it. A text of 100
    // by 13 pixels becomes (4, 4, 104, 17) after the offset and (0, 2, 108, 19) after the
    // inflation, leaving 4 pixels at the sides and 2 above and below.
    RECT rect = {0, 0, 0, 0};
    DrawTextA(dc, player->line, -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    constexpr int kMargin = 4;
    OffsetRect(&rect, kMargin, kMargin);
    InflateRect(&rect, kMargin, kMargin / 2);
    return rect;
}

} // namespace

void Saver_Message(int id, const char* argument, char* out, size_t outSize)
{
    char format[Player_LineSize];
    // If the string cannot be loaded, the argument is shown by itself.
    if (!LoadStringA(hMainInstance, id, format, sizeof format))
        lstrcpynA(format, "%s", sizeof format);
    // The messages shown through here take exactly one %s each.
    snprintf(out, outSize, format, argument ? argument : "");
}

void Player_Open(Player* player, HWND window, const SaverSettings& settings)
{
    // Zeroing drops every pointer the struct held, so a player that is open must go through
    // Player_Close first.
    memset(player, 0, sizeof *player);
    player->window = window;
    RECT client;
    GetClientRect(window, &client);
    // An empty client area still gets a canvas of 1 by 1, so the size passed on is never zero.
    int width = client.right > 0 ? client.right : 1;
    int height = client.bottom > 0 ? client.bottom : 1;
    player->canvas = new (std::nothrow) DibCanvas(width, height);
    // Without a canvas no module is started, and Player_Present paints black.
    if (!player->canvas || !player->canvas->Ok()) {
        delete player->canvas;
        player->canvas = nullptr;
        return;
    }
    player->canvas->Fill(0);
    char folder[MAX_PATH];
    ModuleChoice choice;
    if (!ModuleList_SaverFolder(folder, sizeof folder) ||
        !ModuleList_Chosen(folder, settings.modulePath, settings.oldModule, &choice)) {
        Fail(player, IDS_NO_MODULE, folder);
        return;
    }
    // ReadValues depends on both modulePath and legacy, so they are set before either kind of
    // module is opened.
    lstrcpynA(player->modulePath, choice.path, sizeof player->modulePath);
    player->legacy = choice.old != 0;
    if (choice.old)
        OpenLegacy(player, choice);
    else
        OpenModule(player, choice);
}

void Player_Step(Player* player)
{
    if (player->playingModule) {
        HostSession_Send(&player->session, ModuleMessage_DrawFrame);
    } else if (player->playingLegacy) {
        // Starts empty so that a call that writes nothing counts as silence. The comparison below
        // avoids setting the window title again on every step.
        char text[Player_LineSize] = "";
        player->bridge.message(Player_LegacyStepMessage, text, sizeof text);
        // A module that says nothing this step leaves its last text standing.
        if (text[0] && strcmp(text, player->line) != 0)
            SetLine(player, text);
    }
}

void Player_ReloadValues(Player* player)
{
    if (!player->playingModule && !player->playingLegacy)
        return;
    int32_t values[HostRecord_ControlValueCount] = {};
    ReadValues(player, values);
    if (player->playingLegacy) {
        LegacySound sound = LegacySound_Load(player->modulePath);
        // An old module takes new values and sound settings while it runs, so it is not reloaded;
        // a change in either one is enough to send both.
        if (memcmp(values, player->values, SaverSettings_LegacyValueCount * sizeof *values) ||
            sound.volume != player->sound.volume || sound.mute != player->sound.mute) {
            memcpy(player->values, values, sizeof player->values);
            player->sound = sound;
            player->bridge.setValues(sound.volume, sound.mute, player->values);
        }
        return;
    }
    // A new module takes its values at Initialize only.
    if (memcmp(values, player->values, player->controlCount * sizeof *values)) {
        // The new values are stored first because BeginModule starts the module from
        // player->values. With no controls the comparison covers 0 bytes, so such a module is
        // never restarted.
        memcpy(player->values, values, sizeof player->values);
        HostSession_Send(&player->session, ModuleMessage_End);
        BeginModule(player);
    }
}

void Player_Present(const Player* player, HDC dc)
{
    RECT lineRect = {0, 0, 0, 0};
    int saved = SaveDC(dc);
    if (player->line[0]) {
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        lineRect = LineRect(player, dc);
        // The canvas is copied around the line, so the line does not flicker either.
        ExcludeClipRect(dc, lineRect.left, lineRect.top, lineRect.right, lineRect.bottom);
    }
    if (player->canvas)
        BitBlt(dc, 0, 0, player->canvas->Width(), player->canvas->Height(), player->canvas->Dc(),
               0, 0, SRCCOPY);
    else
        PatBlt(dc, 0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), BLACKNESS);
    // Lifts the clipping set above; otherwise the line drawn next would fall in the excluded area
    // and not appear.
    RestoreDC(dc, saved);
    if (player->line[0]) {
        saved = SaveDC(dc);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkColor(dc, RGB(0, 0, 0));
        SetTextColor(dc, RGB(255, 255, 255));
        // An empty string with ETO_OPAQUE draws no text and just fills the rectangle with the
        // black background colour.
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &lineRect, "", 0, nullptr);
        RECT textRect = lineRect;
        DrawTextA(dc, player->line, -1, &textRect,
                  DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
        RestoreDC(dc, saved);
    }
}

void Player_Close(Player* player)
{
    // The module gets its End message while its library is still loaded, since handling it runs
    // the module's code.
    if (player->playingModule) {
        HostSession_Send(&player->session, ModuleMessage_End);
        player->playingModule = false;
    }
    if (player->module.library)
        DisplayModule_Free(&player->module);
    if (player->playingLegacy) {
        // unload is a function inside the bridge library, so it has to be called before that
        // library is freed.
        player->bridge.unload();
        player->playingLegacy = false;
    }
    if (player->bridge.library) {
        FreeLibrary(player->bridge.library);
        player->bridge.library = nullptr;
    }
    // The canvas goes last because the modules were given its device context to draw on.
    delete player->canvas;
    player->canvas = nullptr;
}
