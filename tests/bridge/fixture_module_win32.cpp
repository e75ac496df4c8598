// An old display module for the Wine tests, scripted through its extra exports.
#include "fixture_module.h"

#include <windows.h>
extern "C" {
#include <wownt32.h>
}

#include <string.h>

namespace {

// The script and the record live in the globals below: the extra exports set the script, MODULE
// follows it and appends to g_events, and FixtureModule_Events copies the record out. Message 63
// is the last that can have an answer or a pixel of its own.
enum { kMaxEvents = 64, kMessages = 64 };
FixtureEvent g_events[kMaxEvents];
int g_eventCount;
Word16 g_answers[kMessages];
#ifdef FIXTURE_MODULE_HIDDEN_CONTROL
int g_hiddenControl = FIXTURE_MODULE_HIDDEN_CONTROL;
int g_usesSound = FIXTURE_MODULE_USES_SOUND;
#else
int g_hiddenControl = -1;
int g_usesSound;
#endif
// A build for a host that cannot script the module (the screen saver runs it in a process
// of its own) names the message it answers with its own text from the start.
#ifdef FIXTURE_MODULE_TEXT_MESSAGE
Word16 g_ownTextMessage = FIXTURE_MODULE_TEXT_MESSAGE;
char g_ownText[64] = FIXTURE_MODULE_TEXT;
#else
// 0xFFFF means no message is chosen; 0 could not mean that, since the host does send message 0.
Word16 g_ownTextMessage = 0xFFFF;
char g_ownText[64];
#endif
Word16 g_ownStringMessage = 0xFFFF;

void Record(Word16 message, Word16 dc, SysInfo* info, ModuleParams* params)
{
    // A full record keeps its first 64 calls and drops the later ones.
    if (g_eventCount == kMaxEvents)
        return;
    FixtureEvent& e = g_events[g_eventCount++];
    // Clearing first gives paletteRed1 and text their values when the call has no palette table or
    // text, and ends signature with its ninth byte.
    memset(&e, 0, sizeof e);
    e.message = message;
    e.dc = dc;
    memcpy(e.values, params->values, sizeof e.values);
    e.hostWindow = info->hostWindow;
    e.clientWidth = params->clientWidth;
    e.clientHeight = params->clientHeight;
    e.clipRegion = params->clipRegion;
    e.moduleInstance = params->moduleInstance;
    e.paletteHandle = params->paletteHandle;
    memcpy(e.controlVisible, params->controlVisible, sizeof e.controlVisible);
    e.usesSound = params->usesSound;
    if (params->paletteTable)
        e.paletteRed1 = reinterpret_cast<LegacyColorTable*>(params->paletteTable)->entries[1].red;
    for (int i = 0; i < 8; ++i)
        e.signature[i] = static_cast<char>(info->hostSignature[i]);
    if (info->textPtr)
        lstrcpynA(e.text, reinterpret_cast<const char*>(info->textPtr), sizeof e.text);
}

}  // namespace

extern "C" {

__declspec(dllexport) Word16 __stdcall MODULE(Word16 message, Word16 dc, Word16 sysInfo)
{
    SysInfo* info = static_cast<SysInfo*>(GlobalLock16(sysInfo));
    // The handle of the second block is read from the first, so SysInfo must be locked before it
    // and unlocked after it.
    ModuleParams* params = static_cast<ModuleParams*>(GlobalLock16(info->paramsHandle));
    if (message == LegacyMsg_Open) {
        if (g_hiddenControl >= 0)
            params->controlVisible[g_hiddenControl] = 0;
        params->usesSound = static_cast<Word16>(g_usesSound);
    }
    HDC dc32 = static_cast<HDC>(WOWHandle32(dc, WOW_TYPE_HDC));
    if (message == LegacyMsg_Start)
        SetTextColor(dc32, FIXTURE_MODULE_TEXT_COLOR);
    // Message 23, for example, draws at x = 3.
    if (message >= FIXTURE_MODULE_DRAW_BASE && message < kMessages)
        SetPixel(dc32, message - FIXTURE_MODULE_DRAW_BASE, 0, FIXTURE_MODULE_TEXT_COLOR);
    // The record is taken after the changes made at Open but before textPtr is redirected, so it
    // shows the module's own control flags and still the text that the host supplied.
    Record(message, dc, info, params);
#ifdef FIXTURE_MODULE_TEXT_SHOWS_VALUES
    // The values it plays with, for a host in another process to read back.
    if (message == g_ownTextMessage)
        wsprintfA(g_ownText, "%s: %u %u %u %u", FIXTURE_MODULE_TEXT, params->values[0],
                  params->values[1], params->values[2], params->values[3]);
#endif
    if (message == g_ownStringMessage) {
        HINSTANCE instance = static_cast<HINSTANCE>(ModuleInstance32(params->moduleInstance));
        // If the instance or the string cannot be had, the text becomes empty, so a test does not
        // see one left from an earlier message.
        if (!instance ||
            !LoadStringA(instance, FIXTURE_MODULE_STRING_ID, g_ownText, sizeof g_ownText))
            g_ownText[0] = '\0';
    }
    // g_ownText is static because the host reads the text after MODULE has returned.
    if (message == g_ownTextMessage || message == g_ownStringMessage)
        info->textPtr = static_cast<FarPtr16>(reinterpret_cast<uintptr_t>(g_ownText));
    GlobalUnlock16(info->paramsHandle);
    GlobalUnlock16(sysInfo);
    // The table has 64 entries, so a message of 64 or more is answered 0 without an index past its
    // end.
    return message < kMessages ? g_answers[message] : 0;
}

__declspec(dllexport) void FixtureModule_Reset(void)
{
    // g_ownText keeps its old characters, but with both message numbers at 0xFFFF it is not handed
    // out for an ordinary message.
    g_eventCount = 0;
    memset(g_answers, 0, sizeof g_answers);
    g_hiddenControl = -1;
    g_usesSound = 0;
    g_ownTextMessage = 0xFFFF;
    g_ownStringMessage = 0xFFFF;
}

__declspec(dllexport) void FixtureModule_Answer(Word16 message, Word16 result)
{
    if (message < kMessages)
        g_answers[message] = result;
}

__declspec(dllexport) void FixtureModule_Open(int hiddenControl, int usesSound)
{
    g_hiddenControl = hiddenControl;
    g_usesSound = usesSound;
}

__declspec(dllexport) void FixtureModule_OwnText(Word16 message, const char* text)
{
    g_ownTextMessage = message;
    lstrcpynA(g_ownText, text, sizeof g_ownText);
}

// At message, the module loads its own string through its instance and hands it back.
__declspec(dllexport) void FixtureModule_OwnString(Word16 message)
{
    g_ownStringMessage = message;
}

__declspec(dllexport) int FixtureModule_Events(FixtureEvent* events, int max)
{
    // The oldest events are copied first and the record is kept, so a second call returns them
    // again; max counts events, not bytes.
    int n = g_eventCount < max ? g_eventCount : max;
    memcpy(events, g_events, n * sizeof(FixtureEvent));
    return n;
}

}  // extern "C"
