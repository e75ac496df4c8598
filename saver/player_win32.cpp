#include "player_win32.h"

#include "modulelist_win32.h"
#include "saver_resource.h"

#include <scrnsave.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

void SetLine(Player* player, const char* text)
{
    lstrcpynA(player->line, text, sizeof player->line);
    SetWindowTextA(player->window, text[0] ? text : szName);
}

void Fail(Player* player, int id, const char* argument)
{
    char text[Player_LineSize];
    Saver_Message(id, argument, text, sizeof text);
    SetLine(player, text);
}

void BeginModule(Player* player)
{
    HostSession_Begin(&player->session, player->controls.module.entry, player->canvas->Dc(),
                      player->canvas->Width(), player->canvas->Height(), player->controls.values,
                      player->controls.count);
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
    if (!player->bridge.load(player->window, player->canvas->Dc(), player->controls.values,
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

bool PrepareCanvas(Player* player, HWND window)
{
    memset(player, 0, sizeof *player);
    player->window = window;
    RECT client;
    GetClientRect(window, &client);
    int width = client.right > 0 ? client.right : 1;
    int height = client.bottom > 0 ? client.bottom : 1;
    player->canvas = new (std::nothrow) DibCanvas(width, height);
    if (!player->canvas || !player->canvas->Ok()) {
        delete player->canvas;
        player->canvas = nullptr;
        return false;
    }
    player->canvas->Fill(0);
    return true;
}

// Ends what plays and gives back the module, keeping the canvas (cleared) and the line.
void Stop(Player* player)
{
    if (player->playingModule) {
        HostSession_Send(&player->session, ModuleMessage_End);
        player->playingModule = false;
    }
    ModuleControls_Close(&player->controls);
    if (player->playingLegacy) {
        player->bridge.unload();
        player->playingLegacy = false;
    }
    LegacyBridge_Free(&player->bridge);
    if (player->canvas)
        player->canvas->Fill(0);
}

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

// The corner where the line goes, in the window's client coordinates.
RECT LineRect(const Player* player, HDC dc)
{
    RECT rect = {0, 0, 0, 0};
    DrawTextA(dc, player->line, -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    constexpr int kMargin = 4;
    OffsetRect(&rect, kMargin, kMargin);
    InflateRect(&rect, kMargin, kMargin / 2);
    return rect;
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

void Player_Open(Player* player, HWND window, const SaverSettings& settings)
{
    if (!PrepareCanvas(player, window))
        return;
    ModulePlaces places;
    ModulePlaces_Find(settings.moduleFolder, &places);
    ModuleList list;
    ModuleList_Find(places, &list);
    int stored = ModuleList_FindStored(&list, settings.module);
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
        if (!firstReason[0])
            lstrcpynA(firstReason, player->line, sizeof firstReason);
        Stop(player);
    }
    SetLine(player, firstReason);
}

int Player_OpenChoice(Player* player, HWND window, const ModuleChoice& choice,
                      const int32_t* values, const LegacySound* sound)
{
    return PrepareCanvas(player, window) && Start(player, choice, values, sound);
}

void Player_Step(Player* player)
{
    if (player->playingModule) {
        HostSession_Send(&player->session, ModuleMessage_DrawFrame);
    } else if (player->playingLegacy) {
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
    int32_t values[HostRecord_ControlValueCount];
    ModuleControls_ReadValues(player->controls, player->modulePath, values);
    Player_SetValues(player, values,
                     player->playingLegacy ? LegacySound_Load(player->modulePath) : player->sound);
}

void Player_SetValues(Player* player, const int32_t* values, const LegacySound& sound)
{
    if (!player->playingModule && !player->playingLegacy)
        return;
    bool changed = memcmp(values, player->controls.values, sizeof player->controls.values) != 0;
    memcpy(player->controls.values, values, sizeof player->controls.values);
    if (player->playingLegacy) {
        if (changed || sound.volume != player->sound.volume || sound.mute != player->sound.mute) {
            player->sound = sound;
            player->bridge.setValues(sound.volume, sound.mute, player->controls.values);
        }
    } else if (changed) {
        // A new module takes its values at Initialize only.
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
        BitBlt(dc, 0, 0, player->canvas->Width(), player->canvas->Height(), player->canvas->Dc(), 0,
               0, SRCCOPY);
    else
        PatBlt(dc, 0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), BLACKNESS);
    RestoreDC(dc, saved);
    if (player->line[0]) {
        saved = SaveDC(dc);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkColor(dc, RGB(0, 0, 0));
        SetTextColor(dc, RGB(255, 255, 255));
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &lineRect, "", 0, nullptr);
        RECT textRect = lineRect;
        DrawTextA(dc, player->line, -1, &textRect,
                  DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
        RestoreDC(dc, saved);
    }
}

void Player_Close(Player* player)
{
    Stop(player);
    delete player->canvas;
    player->canvas = nullptr;
}
