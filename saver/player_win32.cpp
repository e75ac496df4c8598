/*
 * Runs one module in one area of a window, from opening it through steps and value changes to
 * closing it. Each opening function prepares the window and then starts a module: a new one gets a
 * session that draws into the device context, an old one is loaded by the bridge. playingModule
 * and playingLegacy record which of the two runs, and stepping, new values and stopping branch on
 * them. Players of one window share its device context, so drawing begins by setting origin and
 * clipping for the player's own area. Failures end as text in the player's line.
 */
#include "player_win32.h"

#include "modulelist_win32.h"
#include "saver_resource.h"

#include <scrnsave.h>

#include <cstdio>
#include <cstring>

namespace {

// The window's own context set up for this player: its area's corner is (0, 0), and
// nothing reaches the other areas.  The module reads no more than the area's size.
void Focus(const Player* player)
{
    if (!player->shared)
        return;
    SetViewportOrgEx(player->dc, player->area.left, player->area.top, nullptr);
    // A clip region is in device units, which the viewport origin does not move, so area is used
    // as it stands. SelectClipRgn works with a copy, so the region can be deleted at once.
    HRGN clip = CreateRectRgnIndirect(&player->area);
    SelectClipRgn(player->dc, clip);
    if (clip)
        DeleteObject(clip);
}

void Clear(const Player* player, const RECT& area)
{
    Focus(player);
    FillRect(player->dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// The corner of the player's area where the line goes.
RECT LineRect(const Player* player)
{
    RECT rect = {0, 0, 0, 0};
    int saved = SaveDC(player->dc);
    SelectObject(player->dc, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextA(player->dc, player->line, -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    RestoreDC(player->dc, saved);
    // Text measuring 100 by 13 gives (4, 4, 104, 17) after the offset and (0, 2, 108, 19) after
    // the inflation: four pixels of margin at the sides, two above and below.
    constexpr int kMargin = 4;
    OffsetRect(&rect, kMargin, kMargin);
    InflateRect(&rect, kMargin, kMargin / 2);
    return rect;
}

// The line over whatever the module drew there, white on black.
void DrawLine(const Player* player)
{
    if (!player->line[0])
        return;
    Focus(player);
    RECT lineRect = LineRect(player);
    int saved = SaveDC(player->dc);
    SelectObject(player->dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkColor(player->dc, RGB(0, 0, 0));
    SetTextColor(player->dc, RGB(255, 255, 255));
    ExtTextOutA(player->dc, 0, 0, ETO_OPAQUE, &lineRect, "", 0, nullptr);
    DrawTextA(player->dc, player->line, -1, &lineRect,
              DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
    RestoreDC(player->dc, saved);
}

void SetLine(Player* player, const char* text)
{
    // The old text is erased while player->line still holds it, because LineRect measures that
    // text. Otherwise a shorter new line would leave the end of the old one standing.
    if (player->dc && player->line[0])
        Clear(player, LineRect(player));
    lstrcpynA(player->line, text, sizeof player->line);
    SetWindowTextA(player->window, text[0] ? text : szName);
    DrawLine(player);
}

void Fail(Player* player, int id, const char* argument)
{
    char text[Player_LineSize];
    Saver_Message(id, argument, text, sizeof text);
    SetLine(player, text);
}

void BeginModule(Player* player)
{
    Focus(player);
    HostSession_Begin(&player->session, player->controls.module.entry, player->dc, player->width,
                      player->height, player->controls.values, player->controls.count);
    player->playingModule = true;
}

bool OpenLegacy(Player* player, const ModuleChoice& choice, const LegacySound* sound)
{
    // relic16 loads the module itself; only the descriptors are kept from here.
    DisplayModule_Free(&player->controls.module);
    char culprit[MAX_PATH];
    if (!LegacyBridge_Load(&player->bridge, culprit, sizeof culprit)) {
        Fail(player, IDS_NO_BRIDGE, culprit);
        return false;
    }
    player->sound = sound ? *sound : LegacySound_Load(choice.path);
    char text[Player_LineSize] = "";
    Focus(player);
    if (!player->bridge.load(player->window, player->dc, player->controls.values,
                             player->sound.volume, player->sound.mute, choice.path, text,
                             sizeof text)) {
        // The bridge's own reason (the sound library's) or the module's text, when given.
        char reason[Player_LineSize * 2];
        snprintf(reason, sizeof reason, "%s%s%s", ModuleChoice_Name(choice), text[0] ? ": " : "",
                 text);
        Fail(player, IDS_OLD_FAILED, reason);
        LegacyBridge_Free(&player->bridge);
        return false;
    }
    player->playingLegacy = true;
    if (text[0])
        SetLine(player, text);
    return true;
}

bool PrepareWindow(Player* player, HWND window, const RECT& area)
{
    // Clearing everything first means that a player whose GetDC fails still has a null dc, no copy
    // folder and nothing marked as playing, which the other functions test for.
    memset(player, 0, sizeof *player);
    player->window = window;
    player->area = area;
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at (0, 0), so an area equal to it needs no moved origin.
    player->shared = !EqualRect(&client, &area);
    player->width = area.right > area.left ? area.right - area.left : 1;
    player->height = area.bottom > area.top ? area.bottom - area.top : 1;
    player->dc = GetDC(window);
    return player->dc != nullptr;
}

// Ends what plays and gives back the module, leaving the window black and the line.
void Stop(Player* player)
{
    Focus(player);
    if (player->playingModule) {
        // End has to reach the module while its library is loaded, so it is sent before
        // ModuleControls_Close. In the same way unload is called before LegacyBridge_Free gives up
        // the library behind that pointer.
        HostSession_Send(&player->session, ModuleMessage_End);
        player->playingModule = false;
    }
    ModuleControls_Close(&player->controls);
    if (player->playingLegacy) {
        player->bridge.unload();
        player->playingLegacy = false;
    }
    LegacyBridge_Free(&player->bridge);
    if (player->dc) {
        RECT all = {0, 0, player->width, player->height};
        Clear(player, all);
    }
}

// Nothing here ends a module that already plays, so a player that is used again needs Stop first.
int Start(Player* player, const ModuleChoice& choice, const int32_t* values,
          const LegacySound* sound)
{
    SetLine(player, "");
    lstrcpynA(player->modulePath, choice.path, sizeof player->modulePath);
    int fault = 0;
    if (!ModuleControls_Open(choice, &player->controls, &fault)) {
        Fail(player, fault, choice.path);
        return 0;
    }
    if (values)
        memcpy(player->controls.values, values, sizeof player->controls.values);
    if (choice.old)
        return OpenLegacy(player, choice, sound);
    BeginModule(player);
    return 1;
}

}  // namespace

void Saver_Message(int id, const char* argument, char* out, size_t outSize)
{
    char format[Player_LineSize];
    if (!LoadStringA(hMainInstance, id, format, sizeof format))
        lstrcpynA(format, "%s", sizeof format);
    // The messages shown through here take exactly one %s each.
    snprintf(out, outSize, format, argument ? argument : "");
}

void Player_Open(Player* player, HWND window, const RECT& area, const SaverSettings& settings)
{
    if (!PrepareWindow(player, window, area))
        return;
    ModulePlaces places;
    ModulePlaces_Find(settings.moduleFolder, &places);
    ModuleList list;
    ModuleList_Find(places, &list);
    int stored = ModuleList_FindStored(&list, settings.module);
    // A stored module that is found is the only one tried: if it fails, its reason stays in the
    // line and no other is started.
    if (stored >= 0) {
        Start(player, list.choices[stored], nullptr, nullptr);
        return;
    }
    if (list.count == 0) {
        char folders[ModulePlaces_Max * MAX_PATH];
        ModulePlaces_Describe(places, folders, sizeof folders);
        Fail(player, IDS_NO_MODULE, folders);
        return;
    }
    // Nothing chosen that is still there: the first module that plays, and the first
    // one's reason when none does.
    char firstReason[Player_LineSize] = "";
    for (int i = 0; i < list.count; ++i) {
        if (Start(player, list.choices[i], nullptr, nullptr))
            return;
        // Kept now because the next Start empties the line. Stop then gives back what the failed
        // attempt left before the same player is used again.
        if (!firstReason[0])
            lstrcpynA(firstReason, player->line, sizeof firstReason);
        Stop(player);
    }
    SetLine(player, firstReason);
}

int Player_OpenChoice(Player* player, HWND window, const RECT& area, const ModuleChoice& choice,
                      const int32_t* values, const LegacySound* sound)
{
    return PrepareWindow(player, window, area) && Start(player, choice, values, sound);
}

int Player_OpenBeside(Player* player, const Player& first, const RECT& area, int index)
{
    if (!PrepareWindow(player, first.window, area))
        return 0;
    // The device context is already taken here, so Player_Close is due even after a result of 0.
    if (!first.playingModule)
        return 0;
    // A folder of its own keeps the file name, by which the module's values are stored.
    char temp[MAX_PATH], copy[MAX_PATH];
    const char* name = strrchr(first.modulePath, '\\');
    name = name ? name + 1 : first.modulePath;
    DWORD length = GetTempPathA(sizeof temp, temp);
    // Process 1234 with index 1 gets the folder Duskmere-1234-1, so the players of one process
    // need different indexes.
    int n = length > 0 && length < sizeof temp
        ? snprintf(player->copyFolder, sizeof player->copyFolder, "%sDuskmere-%lu-%d", temp,
                   GetCurrentProcessId(), index)
        : -1;
    // CreateDirectoryA also fails when the folder exists. copyFolder is then emptied, because
    // Player_Close removes the folder it names. If only the copying below fails, it stays set so
    // that the new folder is still removed.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof player->copyFolder ||
        snprintf(copy, sizeof copy, "%s\\%s", player->copyFolder, name) >= MAX_PATH ||
        !CreateDirectoryA(player->copyFolder, nullptr)) {
        player->copyFolder[0] = '\0';
        return 0;
    }
    ModuleChoice choice = {};
    lstrcpynA(choice.path, copy, sizeof choice.path);
    choice.nameAt = static_cast<size_t>(strrchr(choice.path, '\\') + 1 - choice.path);
    choice.place = ModulePlace_Elsewhere;
    return CopyFileA(first.modulePath, copy, TRUE) &&
        Start(player, choice, first.controls.values, nullptr);
}

void Player_Step(Player* player)
{
    Focus(player);
    if (player->playingModule) {
        HostSession_Send(&player->session, ModuleMessage_DrawFrame);
    } else if (player->playingLegacy) {
        char text[Player_LineSize] = "";
        player->bridge.message(Player_LegacyStepMessage, text, sizeof text);
        // A module that says nothing this step leaves its last text standing.
        if (text[0] && strcmp(text, player->line) != 0)
            SetLine(player, text);
    }
    DrawLine(player);
}

void Player_ReloadValues(Player* player)
{
    if (!player->playingModule && !player->playingLegacy)
        return;
    int32_t values[HostRecord_ControlValueCount];
    ModuleControls_ReadValues(player->controls, player->modulePath, values);
    Player_SetValues(player, values,
                     player->playingLegacy ? LegacySound_Load(player->modulePath) : player->sound);
}

void Player_SetValues(Player* player, const int32_t* values, const LegacySound& sound)
{
    if (!player->playingModule && !player->playingLegacy)
        return;
    // The whole array is compared, so values must be full length with unused entries at 0, as
    // ModuleControls_ReadValues leaves them; stray numbers there would count as a change and
    // restart a new module. The copy comes before the restart because BeginModule passes on
    // controls.values.
    bool changed = memcmp(values, player->controls.values, sizeof player->controls.values) != 0;
    memcpy(player->controls.values, values, sizeof player->controls.values);
    if (player->playingLegacy) {
        if (changed || sound.volume != player->sound.volume || sound.mute != player->sound.mute) {
            player->sound = sound;
            player->bridge.setValues(sound.volume, sound.mute, player->controls.values);
        }
    } else if (changed) {
        // A new module takes its values at Initialize only.
        Focus(player);
        HostSession_Send(&player->session, ModuleMessage_End);
        BeginModule(player);
    }
}

void Player_Paint(const Player* player, const RECT& uncovered)
{
    if (!player->dc)
        return;
    RECT part;
    if (!IntersectRect(&part, &uncovered, &player->area))
        return;
    // uncovered is measured from the window's corner, Clear from the area's: with area.left at
    // 1280, a strip from 1300 to 1400 becomes 20 to 120.
    OffsetRect(&part, -player->area.left, -player->area.top);
    Clear(player, part);
    DrawLine(player);
}

void Player_Close(Player* player)
{
    // Stop comes first because it still draws into the device context and because Windows does not
    // delete the file of a loaded module. The copy is then deleted before its folder, since
    // RemoveDirectoryA takes only an empty one.
    Stop(player);
    if (player->dc)
        ReleaseDC(player->window, player->dc);
    player->dc = nullptr;
    if (player->copyFolder[0]) {
        DeleteFileA(player->modulePath);
        RemoveDirectoryA(player->copyFolder);
        player->copyFolder[0] = '\0';
    }
}
