// The legacy module host over the scripted platform: the load and start sequence, the
// message path, palettes, control values, the visibility probe and button presses.
#include "fakeplatform.h"
#include "legacyhost.h"
#include "soundlib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string.h>

namespace {

using Lines = std::vector<std::string>;
using Messages = std::vector<int>;

const char kModule[] = "C:\\OLD\\SKY.DLL";
const Word16 kWindow = 0x0031;
// The log writes handles in decimal, so this device context appears as 66 in the expected lines.
const Word16 kDC = 0x0042;

class LegacyHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.AddSoundLibrary();
        fake.AddModule(kModule);
        ASSERT_EQ(1, LegacyHost_Attach(&fake));
    }
    void TearDown() override
    {
        // The unload below still sends message 3, and a test's script may refer to
        // locals of the test body that are gone by now.
        fake.module = nullptr;
        UNLOADDMMODULE16();
        LegacyHost_Detach();
        EXPECT_EQ(0, fake.LoadedLibraries()) << "libraries still loaded";
        EXPECT_EQ(0, fake.liveRegions) << "regions not deleted";
        EXPECT_EQ(0, fake.heldDCs) << "device contexts not released";
        EXPECT_EQ(0, fake.LiveBlocks()) << "blocks not freed";
    }

    // Answers per message; everything else 0.
    void Answer(std::map<int, Word16> answers)
    {
        // The map is captured by value because the script outlives this call and runs at later
        // messages.
        fake.module = [answers](FakeModuleCall& call) -> Word16 {
            auto it = answers.find(call.message);
            return it == answers.end() ? 0 : it->second;
        };
    }
    // The device context is a parameter so that a test can load with 0, meaning none. The 7 and 0
    // passed on are the volume and the mute flag.
    Word16 Load(Word16 dc = kDC)
    {
        return LOADDMMODULE16(kWindow, dc, values, 7, 0, kModule, text, sizeof text, &error);
    }

    FakePlatform fake;
    Word16 values[4] = {11, 22, 33, 44};
    char text[64] = "";
    // A value that is neither 0 nor a bind error shows whether a call wrote the word at all.
    Word16 error = 0xFFFF;
};

TEST_F(LegacyHost, LoadBindsLoadsAndStartsTheModule)
{
    ASSERT_EQ(1, Load());
    EXPECT_EQ(0, error);
    // The sound library is bound before the module is loaded, and the device context is saved
    // before the module can change it. The messages are open (5), values applied (12), initialize
    // (0) and start (1).
    EXPECT_EQ((Lines{"load dm_snd.dll", "load C:\\OLD\\SKY.DLL", "SaveDC 66",
                     "CreateRectRgn 0 0 640 480", "MODULE 5", "MODULE 12", "MODULE 0", "MODULE 1"}),
              fake.Lines({"load", "SaveDC", "CreateRectRgn", "MODULE"}));
}

TEST_F(LegacyHost, ModuleFindsBothBlocksFilledAtOpen)
{
    SysInfo info = {};
    ModuleParams params = {};
    std::string textSeen;
    fake.module = [&](FakeModuleCall& call) -> Word16 {
        // The blocks are copied during the call at Open, which shows what the host had filled in
        // before the module had any chance to write to them.
        if (call.message == LegacyMsg_Open) {
            info = *call.info;
            params = *call.params;
            textSeen = call.Text();
        }
        return 0;
    };
    strcpy(text, "from the host");
    ASSERT_EQ(1, Load());

    EXPECT_EQ(2, info.blockVersion);
    EXPECT_EQ(3, info.cpuClass);
    EXPECT_EQ(1, info.hasCoprocessor);
    EXPECT_EQ(1024, info.screenWidth);
    EXPECT_EQ(768, info.screenHeight);
    EXPECT_EQ(8, info.colorBits);
    EXPECT_EQ(36, info.aspectX);
    EXPECT_EQ(37, info.aspectY);
    EXPECT_EQ(96, info.pixelsPerInchX);
    EXPECT_EQ(97, info.pixelsPerInchY);
    EXPECT_EQ(300, info.hostRevision);
    for (Word16 w : info.reserved1)
        EXPECT_EQ(0, w);
    EXPECT_NE(0, info.paramsHandle);
    EXPECT_EQ("from the host", textSeen);
    // A load leaves the host window 0 although kWindow was passed; a button press does fill it in.
    EXPECT_EQ(0, info.hostWindow);
    EXPECT_EQ(0, info.reserved2);
    EXPECT_EQ(1, info.isPaletteDevice);
    std::string signature;
    for (Word16 c : info.hostSignature)
        signature += static_cast<char>(c);
    EXPECT_EQ(LEGACY_HOST_SIGNATURE, signature);

    EXPECT_NE(0, params.clipRegion);
    EXPECT_EQ(640, params.clientWidth);
    EXPECT_EQ(480, params.clientHeight);
    EXPECT_EQ((std::vector<Word16>{11, 22, 33, 44}),
              std::vector<Word16>(params.values, params.values + 4));
    // A visible control is marked by its own number, 1 to 4, and not by a plain 1; the module
    // hides a control by writing 0.
    EXPECT_EQ((std::vector<Word16>{1, 2, 3, 4}),
              std::vector<Word16>(params.controlVisible, params.controlVisible + 4));
    EXPECT_EQ(fake.HandleOf(kModule), params.moduleInstance);
    EXPECT_EQ(0, params.paletteHandle);
    FarPtr16 paletteTable = params.paletteTable;  // packed: copy before binding a reference
    EXPECT_EQ(0u, paletteTable);
    EXPECT_EQ(0, params.usesSound);
    // 3073 is 0x0C01, the information context that the screen figures are read from; it has to be
    // deleted again.
    EXPECT_EQ((Lines{"CreateIC DISPLAY", "DeleteDC 3073"}), fake.Lines({"CreateIC", "DeleteDC"}));
}

TEST_F(LegacyHost, ProcessorFlagsGiveClassAndCoprocessor)
{
    // The class is 3 when the 386 flag is set and 4 otherwise, even with no flag at all; the
    // coprocessor flag is judged separately.
    struct Case {
        uint32_t flags;
        Word16 cpuClass;
        Word16 coprocessor;
    } cases[] = {
        {LegacyWinFlag_Cpu386, 3, 0}, {0x0008 | LegacyWinFlag_Coprocessor, 4, 1}, {0, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        fake.winFlags = c.flags;
        SysInfo info = {};
        fake.module = [&](FakeModuleCall& call) -> Word16 {
            info = *call.info;
            return 0;
        };
        ASSERT_EQ(1, Load());
        EXPECT_EQ(c.cpuClass, info.cpuClass) << "flags " << c.flags;
        EXPECT_EQ(c.coprocessor, info.hasCoprocessor) << "flags " << c.flags;
        // The unload sends message 3, and the script then writes to info, so it must happen while
        // info is still in scope.
        UNLOADDMMODULE16();
    }
}

TEST_F(LegacyHost, InitializeAnswered14StillStarts)
{
    Answer({{LegacyMsg_Initialize, LegacyResult_InitDeferred}});
    EXPECT_EQ(1, Load());
    EXPECT_EQ((Messages{5, 12, 0, 1}), fake.Messages());
}

TEST_F(LegacyHost, RefusedLoadEndsInFullUnload)
{
    // A refusal at Open stops the sequence at once. One at Initialize comes after 5 and 12, and
    // still no message 3 is sent; a refusal at Start is followed by it.
    struct Case {
        int refusedMessage;
        Messages expected;  // message 3 only once the start got past its first step
    } cases[] = {{LegacyMsg_Open, {5}},
                 {LegacyMsg_Initialize, {5, 12, 0}},
                 {LegacyMsg_Start, {5, 12, 0, 1, 3}}};
    for (const Case& c : cases) {
        fake.log.clear();
        fake.module = [&](FakeModuleCall& call) -> Word16 {
            if (call.message != c.refusedMessage)
                return 0;
            // The module writes its reason into the host's buffer, and the host must hand that
            // text to the caller even though the load fails.
            strcpy(call.Text(), "refused");
            return 2;
        };
        strcpy(text, "");
        EXPECT_EQ(0, Load()) << "refused " << c.refusedMessage;
        EXPECT_EQ(c.expected, fake.Messages()) << "refused " << c.refusedMessage;
        EXPECT_STREQ("refused", text) << "the module's text stays";
        // One restore for each refused load shows that the clean-up ran, and did not run twice for
        // the same saved context.
        EXPECT_EQ(1u, fake.Lines({"RestoreDC 66 "}).size()) << "refused " << c.refusedMessage;
        EXPECT_EQ(0, fake.LoadedLibraries()) << "refused " << c.refusedMessage;
        EXPECT_EQ(0, fake.liveRegions) << "refused " << c.refusedMessage;
        EXPECT_FALSE(SoundLib_IsBound()) << "refused " << c.refusedMessage;
    }
}

TEST_F(LegacyHost, UnloadRestoresTheSavedLevelOnlyWhenSaveDCWorked)
{
    struct Case {
        bool saveFails;
        Lines expected;
    } cases[] = {{false, {"SaveDC 66", "RestoreDC 66 1"}}, {true, {"SaveDC 66"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // A new platform for each case starts its save level at 0, so the first save gives level 1
        // and the expected line can name it.
        FakePlatform platform;
        platform.AddSoundLibrary();
        platform.AddModule(kModule);
        platform.failSaveDC = c.saveFails;
        LegacyHost_Detach();
        ASSERT_EQ(1, LegacyHost_Attach(&platform));
        ASSERT_EQ(1, Load()) << "SaveDC fails: " << c.saveFails;
        UNLOADDMMODULE16();
        EXPECT_EQ(c.expected, platform.Lines({"SaveDC", "RestoreDC"}))
            << "SaveDC fails: " << c.saveFails;
        EXPECT_EQ(0, platform.LoadedLibraries());
        LegacyHost_Detach();
    }
    // TearDown works through the attached platform, and the local ones are gone by now.
    ASSERT_EQ(1, LegacyHost_Attach(&fake));
}

TEST_F(LegacyHost, LoadFailsCleanlyBeforeTheModuleRuns)
{
    FakePlatform noSound;
    struct Case {
        const char* label;
        const char* path;
        bool nullValues;
        bool nullText;
        // 0xFFFF means the arguments were refused before the error word was touched. 0 means the
        // sound library was bound and the load failed later, at the module.
        Word16 expectedError;
    } cases[] = {
        {"null path", nullptr, false, false, 0xFFFF},
        {"null values", kModule, true, false, 0xFFFF},
        {"null text", kModule, false, true, 0xFFFF},
        {"missing module", "C:\\OLD\\NONE.DLL", false, false, 0},
        {"library without MODULE", SOUNDLIB_NAME, false, false, 0},
    };
    for (const Case& c : cases) {
        fake.log.clear();
        error = 0xFFFF;
        EXPECT_EQ(0,
                  LOADDMMODULE16(kWindow, kDC, c.nullValues ? nullptr : values, 7, 0, c.path,
                                 c.nullText ? nullptr : text, sizeof text, &error))
            << c.label;
        EXPECT_EQ(c.expectedError, error) << c.label;
        EXPECT_TRUE(fake.Messages().empty()) << c.label;
        EXPECT_EQ(0, fake.LoadedLibraries()) << c.label;
    }
}

TEST_F(LegacyHost, SoundFailureIsReportedThroughTheErrorWord)
{
    FakePlatform platform;  // no dm_snd.dll at all
    platform.AddModule(kModule);
    LegacyHost_Detach();
    ASSERT_EQ(1, LegacyHost_Attach(&platform));
    EXPECT_EQ(0, LOADDMMODULE16(kWindow, kDC, values, 7, 0, kModule, text, sizeof text, &error));
    EXPECT_EQ(SoundBind_NotLoaded, error);
    error = 0xFFFF;
    EXPECT_EQ(0, BUTTONPUSHED16(kModule, kWindow, 1, values, text, sizeof text, &error));
    EXPECT_EQ(SoundBind_NotLoaded, error);
    // A caller that passes no error word still gets the failure, and nothing is written.
    EXPECT_EQ(0, LOADDMMODULE16(kWindow, kDC, values, 7, 0, kModule, text, sizeof text, nullptr));
    EXPECT_EQ(0, BUTTONPUSHED16(kModule, kWindow, 1, values, text, sizeof text, nullptr));
    // Four calls give four failed loads of the sound library and no load of the module: the sound
    // library comes first, and its failure ends the call.
    EXPECT_EQ((Lines(4, "load dm_snd.dll failed")), platform.Lines({"load"}));
    LegacyHost_Detach();
    ASSERT_EQ(1, LegacyHost_Attach(&fake));
}

TEST_F(LegacyHost, LoadingAgainUnloadsTheFirstModule)
{
    ASSERT_EQ(1, Load());
    fake.log.clear();
    ASSERT_EQ(1, Load());
    // The first module gets its message 3 before the second load sends Open, so the two are not
    // active together.
    EXPECT_EQ((Messages{3, 5, 12, 0, 1}), fake.Messages());
    EXPECT_EQ(2, fake.LoadedLibraries()) << "one module and one sound library";
    EXPECT_EQ(1, fake.liveRegions);
}

TEST_F(LegacyHost, MessagePathHandsBackTheModulesText)
{
    static const char kOwn[] = "Skyline by night";
    // A module can answer with text in three ways: point textPtr at its own string, write into the
    // host's buffer, or set textPtr to 0.
    enum Reply { OwnString, InPlace, NoText };
    struct Case {
        const char* label;
        // A size of 4 leaves room for three characters and the terminator, hence "Sky". A result
        // of 1 empties the text whatever the module wrote, but with a size of 0 there is no room
        // even for the terminator, so "old" stays.
        Word16 answer;
        Reply reply;
        Word16 textMax;
        const char* expected;
        Word16 result;
    } cases[] = {
        {"own string", 0, OwnString, 64, "Skyline by night", 0},
        {"own string cut", 0, OwnString, 4, "Sky", 0},
        {"written in place", 0, InPlace, 64, "in place", 0},
        {"result 1 empties", 1, OwnString, 64, "", 1},
        {"other results pass", 9, InPlace, 64, "in place", 9},
        {"null textPtr is no text", 0, NoText, 64, "", 0},
        {"no room, nothing written", 1, OwnString, 0, "old", 1},
    };
    ASSERT_EQ(1, Load());
    for (const Case& c : cases) {
        fake.module = [&](FakeModuleCall& call) -> Word16 {
            if (c.reply == OwnString)
                call.PointTextAt(kOwn);
            else if (c.reply == NoText)
                call.info->textPtr = 0;
            else
                strcpy(call.Text(), "in place");
            return c.answer;
        };
        // The old content tells an emptied buffer from an untouched one.
        strcpy(text, "old");
        EXPECT_EQ(c.result, MODULEMESSAGE16(20, text, c.textMax)) << c.label;
        EXPECT_STREQ(c.expected, text) << c.label;
    }
}

TEST_F(LegacyHost, ModuleAskingForRestartIsStartedAgain)
{
    ASSERT_EQ(1, Load());
    fake.log.clear();
    // The restart sends 0 and 1 but not 5 and 12, since the module is already open. The answer to
    // the start, 6, takes the place of the restart code as the result of the message.
    Answer({{20, LegacyResult_Restart}, {LegacyMsg_Start, 6}});
    EXPECT_EQ(6, MODULEMESSAGE16(20, text, sizeof text));
    EXPECT_EQ((Messages{20, 0, 1}), fake.Messages());
}

TEST_F(LegacyHost, MessagesWithoutModuleOrTextAnswerOne)
{
    strcpy(text, "kept");
    EXPECT_EQ(1, MODULEMESSAGE16(20, text, sizeof text));
    EXPECT_STREQ("kept", text);
    ASSERT_EQ(1, Load());
    fake.log.clear();
    // The module is loaded by now, so the null text alone keeps the message from it.
    EXPECT_EQ(1, MODULEMESSAGE16(20, nullptr, 10));
    EXPECT_TRUE(fake.Messages().empty());
}

TEST_F(LegacyHost, PaletteRequestsSelectTheirSlot)
{
    const Word16 kPalettes[4] = {0x0A00, 0x0A01, 0x0A02, 0x0A03};
    // Each palette has its slot number plus 1 as the red of all 16 entries, so one entry is enough
    // to tell which slot was copied.
    for (int i = 0; i < 4; ++i)
        fake.palettes[kPalettes[i]] =
            std::vector<LegacyPaletteEntry>(16, {static_cast<uint8_t>(i + 1), 0, 0, 0});
    struct Case {
        Word16 code;
        // The codes do not follow the slot order: 10 asks for slot 1, 11 for slot 3, 12 for slot 0
        // and 13 for slot 2.
        int slot;
    } cases[] = {{10, 1}, {11, 3}, {12, 0}, {13, 2}};

    ASSERT_EQ(1, Load());
    for (const Case& c : cases) {
        Answer({{30, c.code}});
        // No slot has been filled yet, so each request must come back as declined.
        EXPECT_EQ(LegacyResult_Declined, MODULEMESSAGE16(30, text, sizeof text))
            << "empty slot, code " << c.code;
    }
    for (int i = 0; i < 4; ++i)
        SETDMPALETTE16(kPalettes[i], static_cast<Word16>(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        fake.log.clear();
        ModuleParams seen = {};
        const LegacyColorTable* table = nullptr;
        fake.module = [&](FakeModuleCall& call) -> Word16 {
            // The palette is chosen after the module has answered message 30, so the module first
            // sees it in its block at the next message.
            if (call.message == 31) {
                seen = *call.params;
                table = reinterpret_cast<const LegacyColorTable*>(
                    call.platform->ResolveFar16(call.params->paletteTable));
            }
            return call.message == 30 ? c.code : 0;
        };
        EXPECT_EQ(LegacyResult_Ok, MODULEMESSAGE16(30, text, sizeof text)) << "code " << c.code;
        MODULEMESSAGE16(31, text, sizeof text);
        EXPECT_EQ(kPalettes[c.slot], seen.paletteHandle) << "code " << c.code;
        ASSERT_NE(nullptr, table) << "code " << c.code;
        // Entry 15 is the last of the 16, which shows that the copy reached the end. For slot 3,
        // for example, its red is 4.
        EXPECT_EQ(c.slot + 1, table->entries[15].red) << "code " << c.code;
        EXPECT_EQ(0, table->header[0] | table->header[1] | table->header[2] | table->header[3]);
        // The palette is selected before it is realized, on the context given at load; the final 0
        // is the flag for forcing it into the background.
        EXPECT_EQ((Lines{"SelectPalette 66 " + std::to_string(kPalettes[c.slot]) + " 0",
                         "RealizePalette 66"}),
                  fake.Lines({"SelectPalette", "RealizePalette"}))
            << "code " << c.code;
    }
}

TEST_F(LegacyHost, PaletteRequestWithoutDeviceContextIsDeclined)
{
    fake.palettes[0x0A00] = std::vector<LegacyPaletteEntry>(4);
    SETDMPALETTE16(0x0A00, 0);
    // Slot 0 is filled beforehand, so the missing device context is the one reason left for
    // declining.
    ASSERT_EQ(1, Load(0));
    Answer({{30, LegacyResult_PaletteSlot0}});
    EXPECT_EQ(LegacyResult_Declined, MODULEMESSAGE16(30, text, sizeof text));
    EXPECT_TRUE(fake.Lines({"SelectPalette"}).empty());
}

TEST_F(LegacyHost, PaletteStartRequestIsMapped)
{
    Answer({{LegacyMsg_Initialize, LegacyResult_PaletteSlot1}});
    EXPECT_EQ(0, Load()) << "slot 1 is empty, so the start fails with 7";
    // The palette is set after a failed load and with no module loaded, yet the next load finds
    // it: the slots belong to the host and not to a module.
    fake.palettes[0x0A01] = std::vector<LegacyPaletteEntry>(4);
    SETDMPALETTE16(0x0A01, 1);
    EXPECT_EQ(1, Load());
}

TEST_F(LegacyHost, OversizedPaletteIsKeptButNotCopied)
{
    // Red 9 would show up in the colour table if the entries were copied, whereas an untouched
    // table reads 0.
    fake.palettes[0x0B00] = std::vector<LegacyPaletteEntry>(300, {9, 9, 9, 0});
    fake.palettes[0x0B01] = std::vector<LegacyPaletteEntry>(4, {5, 5, 5, 0});
    SETDMPALETTE16(0x0B00, 2);
    SETDMPALETTE16(0x0B01, 4);  // no slot 4
    SETDMPALETTE16(0, 1);       // no palette
    // The host must turn down both the 300 entries and the two invalid requests before it asks the
    // platform for any entries.
    EXPECT_TRUE(fake.Lines({"GetPaletteEntries"}).empty());

    ASSERT_EQ(1, Load());
    Word16 palette = 0;
    // Starting from 0xFF makes the 0 expected below proof that the script did run and read the
    // table.
    uint8_t firstRed = 0xFF;
    fake.module = [&](FakeModuleCall& call) -> Word16 {
        if (call.message == 31) {
            palette = call.params->paletteHandle;
            firstRed = reinterpret_cast<const LegacyColorTable*>(
                           call.platform->ResolveFar16(call.params->paletteTable))
                           ->entries[0]
                           .red;
        }
        return call.message == 30 ? LegacyResult_PaletteSlot2 : 0;
    };
    EXPECT_EQ(LegacyResult_Ok, MODULEMESSAGE16(30, text, sizeof text));
    MODULEMESSAGE16(31, text, sizeof text);
    EXPECT_EQ(0x0B00, palette) << "the palette is stored in its slot";
    EXPECT_EQ(0, firstRed) << "but none of its 300 entries is copied";

    Answer({{30, LegacyResult_PaletteSlot1}});
    EXPECT_EQ(LegacyResult_Declined, MODULEMESSAGE16(30, text, sizeof text))
        << "slot 1 stays empty";
}

TEST_F(LegacyHost, ControlValuesReachTheModuleAndSoundFollowsChanges)
{
    Word16 seen[4] = {};
    fake.module = [&](FakeModuleCall& call) -> Word16 {
        // The module must ask for sound at Open; otherwise the host sends no volume or mute at
        // all.
        if (call.message == LegacyMsg_Open)
            call.params->usesSound = 1;
        memcpy(seen, call.params->values, sizeof seen);
        return 0;
    };
    ASSERT_EQ(1, Load());
    EXPECT_EQ((Lines{"dmwSetSoundMute 0", "dmwSetVolume 7"}), fake.Lines({"dmwSet"}));

    struct Case {
        Word16 volume;
        Word16 mute;
        Lines expected;
    } cases[] = {{7, 0, {}},
                 {8, 0, {"dmwSetSoundMute 0", "dmwSetVolume 8"}},
                 {8, 1, {"dmwSetSoundMute 1", "dmwSetVolume 8"}},
                 {8, 1, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        fake.log.clear();
        // Volume and mute are also put into the first two control values, so seen[0] and seen[1]
        // can be compared with them afterwards.
        Word16 newValues[4] = {c.volume, c.mute, 3, 4};
        SETMODULECTRLVALUES16(c.volume, c.mute, newValues);
        EXPECT_EQ(c.expected, fake.Lines({"dmwSet"}))
            << "volume " << c.volume << " mute " << c.mute;
        EXPECT_TRUE(fake.Messages().empty()) << "the module is not called";
        MODULEMESSAGE16(20, text, sizeof text);
        EXPECT_EQ(c.volume, seen[0]);
        EXPECT_EQ(c.mute, seen[1]);
    }
}

// A module may scribble over the values while it opens; the message that follows must
// still see the host's values.
TEST_F(LegacyHost, ValuesAreCopiedAgainAfterTheModuleOpens)
{
    struct Case {
        const char* label;
        Word16 nextMessage;
        std::function<Word16()> run;
    } cases[] = {
        {"load", LegacyMsg_ValuesApplied, [&] { return Load(); }},
        {"button", LegacyMsg_ButtonBase + 1,
         [&] { return BUTTONPUSHED16(kModule, kWindow, 1, values, text, sizeof text, &error); }},
    };
    for (const Case& c : cases) {
        std::vector<Word16> seen;
        fake.module = [&](FakeModuleCall& call) -> Word16 {
            // Zeroing the values at Open stands for the scribbling module; without a second copy
            // the next message would find four zeros and not 11, 22, 33, 44.
            if (call.message == LegacyMsg_Open)
                memset(call.params->values, 0, sizeof call.params->values);
            if (call.message == c.nextMessage)
                seen.assign(call.params->values, call.params->values + 4);
            return 0;
        };
        EXPECT_EQ(1, c.run()) << c.label;
        EXPECT_EQ((std::vector<Word16>{11, 22, 33, 44}), seen) << c.label;
        // The module loaded by the first case is unloaded here, while seen, which its script
        // refers to, still exists.
        UNLOADDMMODULE16();
    }
}

TEST_F(LegacyHost, SilentModuleGetsNoSoundSettings)
{
    ASSERT_EQ(1, Load());
    Word16 newValues[4] = {1, 1, 1, 1};
    // The volume goes from 7 to 99 and the mute flag from 0 to 1, so nothing is sent only because
    // the module did not ask for sound.
    SETMODULECTRLVALUES16(99, 1, newValues);
    EXPECT_TRUE(fake.Lines({"dmwSet"}).empty());
}

TEST_F(LegacyHost, VisibilityProbeReportsShownControlsAndSound)
{
    fake.module = [](FakeModuleCall& call) -> Word16 {
        call.params->controlVisible[1] = 0;
        call.params->usesSound = 1;
        return 1;  // ignored
    };
    // Bits 0 to 3 stand for the four controls and bit 4 for sound. With the second control hidden
    // and sound in use that is 1 + 4 + 8 + 16 = 29.
    EXPECT_EQ(29, GETCTRLVISIBILITY16(kModule, values));
    EXPECT_EQ((Messages{5}), fake.Messages());
    // The probe borrows the screen's context, 3329 or 0x0D01, for the single message, then frees
    // the module before the sound library.
    EXPECT_EQ((Lines{"load dm_snd.dll", "load C:\\OLD\\SKY.DLL", "GetDC 0", "MODULE 5",
                     "ReleaseDC 0 3329", "free C:\\OLD\\SKY.DLL", "free dm_snd.dll"}),
              fake.Lines({"load", "free", "GetDC", "ReleaseDC", "MODULE"}));

    Answer({});
    // All four controls shown and no sound give 1 + 2 + 4 + 8 = 15.
    EXPECT_EQ(15, GETCTRLVISIBILITY16(kModule, values));
}

TEST_F(LegacyHost, VisibilityProbeFailuresAnswer15)
{
    // A failure gives the same 15 as a silent module that shows all its controls, so a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(15, GETCTRLVISIBILITY16(nullptr, values));
    EXPECT_EQ(15, GETCTRLVISIBILITY16(kModule, nullptr));
    EXPECT_EQ(15, GETCTRLVISIBILITY16("C:\\OLD\\NONE.DLL", values));
    EXPECT_TRUE(fake.Messages().empty());
}

TEST_F(LegacyHost, ButtonPressSendsSevenPlusButton)
{
    Word16 hostWindow = 0;
    fake.module = [&](FakeModuleCall& call) -> Word16 {
        hostWindow = call.info->hostWindow;
        if (call.message == 9)
            call.PointTextAt("Pressed");
        return 0;
    };
    strcpy(text, "stale");
    EXPECT_EQ(1, BUTTONPUSHED16(kModule, kWindow, 2, values, text, sizeof text, &error));
    EXPECT_EQ(0, error);
    // A button press opens the module and sends 7 + 2 = 9, with none of the initialize, start or
    // stop messages of a full load.
    EXPECT_EQ((Messages{5, 9}), fake.Messages());
    EXPECT_EQ(kWindow, hostWindow);
    EXPECT_STREQ("Pressed", text);
}

TEST_F(LegacyHost, ButtonPressNotHandled)
{
    struct Case {
        const char* label;
        // The key is the message and the value its answer. A refused Open keeps the button message
        // from being sent, whereas a refusal of message 9 comes after both.
        std::map<int, Word16> answers;
        Messages expected;
    } cases[] = {
        {"open answered 1", {{5, 1}}, {5}},
        {"open answered 7", {{5, 7}}, {5}},
        {"button answered 1", {{9, 1}}, {5, 9}},
        {"button answered 7", {{9, 7}}, {5, 9}},
    };
    for (const Case& c : cases) {
        fake.log.clear();
        fake.module = [&](FakeModuleCall& call) -> Word16 {
            strcpy(call.Text(), "module text");
            auto it = c.answers.find(call.message);
            return it == c.answers.end() ? 0 : it->second;
        };
        EXPECT_EQ(0, BUTTONPUSHED16(kModule, kWindow, 2, values, text, sizeof text, &error))
            << c.label;
        EXPECT_EQ(c.expected, fake.Messages()) << c.label;
        // Each case has one entry, so begin() is its refusal. Answer 1 empties the text, while 7
        // leaves what the module wrote.
        bool emptied = c.answers.begin()->second == 1;
        EXPECT_STREQ(emptied ? "" : "module text", text) << c.label;
    }
    EXPECT_EQ(0, BUTTONPUSHED16(kModule, kWindow, 2, nullptr, text, sizeof text, &error));
    strcpy(text, "stale");
    EXPECT_EQ(0,
              BUTTONPUSHED16("C:\\OLD\\NONE.DLL", kWindow, 2, values, text, sizeof text, &error));
    EXPECT_STREQ("", text) << "the text is emptied before the module is looked for";
    EXPECT_EQ(0, error);
}

TEST_F(LegacyHost, LoadAndUnloadProbesALibrary)
{
    EXPECT_EQ(0, LOADANDUNLOAD16(nullptr));
    // A failed load passes on the loader's error code, here 2, while a successful one gives the
    // handle, so the result alone tells the caller which it was.
    EXPECT_EQ(2, LOADANDUNLOAD16("C:\\OLD\\NONE.DLL"));
    EXPECT_TRUE(fake.Lines({"free"}).empty()) << "nothing is freed after a failed load";
    // The handle is returned although the library has been freed again, so it can serve as a sign
    // of success but not for further calls.
    EXPECT_EQ(fake.HandleOf(kModule), LOADANDUNLOAD16(kModule));
    EXPECT_EQ((Lines{"free C:\\OLD\\SKY.DLL"}), fake.Lines({"free"}));
}

TEST(LegacyHostAttach, FailedAllocationKeepsTheLibraryFromLoading)
{
    // The index picks which of the first two allocations fails. With 1, the first block already
    // exists and has to be freed before the attach gives up.
    for (int failing : {0, 1}) {
        FakePlatform fake;
        fake.failAllocation = failing;
        EXPECT_EQ(0, LegacyHost_Attach(&fake)) << "allocation " << failing;
        EXPECT_EQ(0, fake.LiveBlocks()) << "allocation " << failing;
    }
}

}  // namespace
