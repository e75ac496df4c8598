// The 32-bit side of the bridge, called straight into the host logic as a build without
// the thunk does: argument checks, the 16-bit conversions and the result extensions.
#include "bridgeargs.h"
#include "fakeplatform.h"
#include "legacyhost.h"
#include "soundlib.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

const char kModule[] = "C:\\OLD\\SKY.DLL";

TEST(BridgeConversions, IntegersCrossAsLow16BitsAndSizesAreClamped)
{
    // Each row gives a value, its low 16 bits and its clamped size. 70000 - 65536 leaves 4464 as a
    // word, while as a size it stops at 65535. A negative size becomes 0, and 65536 must not turn
    // into a size of 0 although its low word is 0.
    struct Case {
        int32_t value;
        Word16 word;
        Word16 size;
    } cases[] = {{0, 0, 0},
                 {5, 5, 5},
                 {70000, 4464, 65535},
                 {-2, 65534, 0},
                 {65535, 65535, 65535},
                 {65536, 0, 65535},
                 {-65536, 0, 0}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(cases[i].word, Bridge_Word(cases[i].value)) << "case " << i;
        EXPECT_EQ(cases[i].size, Bridge_TextSize(cases[i].value)) << "case " << i;
    }
    // The same word 0xFFFE reads as -2 when its sign is extended and as 65534 when it is not;
    // 0x7FFF is the largest word that stays positive.
    EXPECT_EQ(-2, Bridge_Signed(0xFFFE));
    EXPECT_EQ(32767, Bridge_Signed(0x7FFF));
    EXPECT_EQ(0xFFFEu, Bridge_Unsigned(0xFFFE));
}

TEST(BridgeConversions, ThunkTableMatchesOnlyItsOwnDescription)
{
    EXPECT_EQ(1, RelicThunk_Matches(&THUNK_THUNKDATA16));
    // Each copy differs from the real table in one field, so every refusal below is due to that
    // field alone.
    RelicThunkData16 otherSum = THUNK_THUNKDATA16;
    otherSum.checksum ^= 1;
    RelicThunkData16 otherTag = THUNK_THUNKDATA16;
    otherTag.tag[3] = '2';
    RelicThunkData16 noTargets = THUNK_THUNKDATA16;
    noTargets.targets = nullptr;
    EXPECT_EQ(0, RelicThunk_Matches(&otherSum));
    EXPECT_EQ(0, RelicThunk_Matches(&otherTag));
    EXPECT_EQ(0, RelicThunk_Matches(&noTargets));
    EXPECT_EQ(0, RelicThunk_Matches(nullptr));
    EXPECT_NE(RelicThunk_ChecksumOf("LOADANDUNLOAD16(ptr)word"), kRelicThunkChecksum);
}

class BridgeCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.AddSoundLibrary();
        fake.AddModule(kModule);
        // The script notes the control values at every message, asks for sound at Open so that
        // volume and mute are sent on, and answers message 40 with 0xFFFF to give a result with
        // its top bit set.
        fake.module = [this](FakeModuleCall& call) -> Word16 {
            memcpy(seen, call.params->values, sizeof seen);
            if (call.message == LegacyMsg_Open)
                call.params->usesSound = 1;
            return call.message == 40 ? 0xFFFF : 0;
        };
        ASSERT_EQ(1, LegacyHost_Attach(&fake));
    }
    void TearDown() override
    {
        // The unload comes before the detach because the host needs the platform to free what the
        // module and the sound library hold.
        UNLOADDMMODULE16();
        LegacyHost_Detach();
        EXPECT_EQ(0, fake.LoadedLibraries());
    }
    int32_t Load(const int32_t* v, const char* path, char* buffer)
    {
        // Volume 70000 and mute -2 do not fit a signed word, so a test can see how they are
        // narrowed on the way: 4464 and 65534.
        return Bridge_LoadDMModule(targets, 0x31, 0x42, v, 70000, -2, path, buffer, 64,
                                   &soundError);
    }

    const RelicTargetTable& targets = *THUNK_THUNKDATA16.targets;
    FakePlatform fake;
    int32_t values[4] = {70000, -2, 0, 65535};
    Word16 seen[4] = {};
    char text[64] = "";
    // Starting from a value that is neither success nor a bind error makes a written 0 visible.
    Word16 soundError = 0xFFFF;
};

TEST_F(BridgeCalls, ControlValuesAndSoundSettingsArriveAsWords)
{
    ASSERT_EQ(1, Load(values, kModule, text));
    EXPECT_EQ(0, soundError);
    EXPECT_EQ((std::vector<Word16>{4464, 65534, 0, 65535}), std::vector<Word16>(seen, seen + 4));
    EXPECT_EQ((std::vector<std::string>{"dmwSetSoundMute 65534", "dmwSetVolume 4464"}),
              fake.Lines({"dmwSet"}));

    // 131073 is 2 * 65536 + 1, so it arrives as 1, and -1 arrives as 65535.
    int32_t next[4] = {-1, 131073, 2, 3};
    Bridge_SetModuleCtrlValues(targets, 5, 0, next);
    // Setting the values does not itself call the module; this message gives the script its chance
    // to note them.
    Bridge_ModuleMessage(targets, 20, text, sizeof text);
    EXPECT_EQ((std::vector<Word16>{65535, 1, 2, 3}), std::vector<Word16>(seen, seen + 4));
}

TEST_F(BridgeCalls, ResultsAreSignExtendedButTheProbeIsNot)
{
    ASSERT_EQ(1, Load(values, kModule, text));
    EXPECT_EQ(-1, Bridge_ModuleMessage(targets, 40, text, sizeof text));
    UNLOADDMMODULE16();

    FakePlatform high;
    // A handle from 0x9000 up has its top bit set, so sign extension would turn it negative; the
    // probe must return it as 0x9000.
    high.libraryHandleBase = 0x9000;
    high.AddModule(kModule);
    LegacyHost_Detach();
    ASSERT_EQ(1, LegacyHost_Attach(&high));
    EXPECT_EQ(0x9000u, Bridge_LoadAndUnload(targets, kModule));
    LegacyHost_Detach();
    // TearDown unloads through the attached platform, and high is about to go out of scope, so
    // fake has to be attached again.
    ASSERT_EQ(1, LegacyHost_Attach(&fake));
}

TEST_F(BridgeCalls, NullArgumentsNeverReachThe16BitSide)
{
    struct Case {
        const char* label;
        std::function<int32_t()> call;
        int32_t expected;
    } cases[] = {
        {"load, values", [&] { return Load(nullptr, kModule, text); }, 0},
        {"load, path", [&] { return Load(values, nullptr, text); }, 0},
        {"load, text", [&] { return Load(values, kModule, nullptr); }, 0},
        {"message, text", [&] { return Bridge_ModuleMessage(targets, 20, nullptr, 10); }, 1},
        {"visibility, path", [&] { return Bridge_GetCtrlVisibility(targets, nullptr, values); },
         -1},
        {"visibility, values", [&] { return Bridge_GetCtrlVisibility(targets, kModule, nullptr); },
         -1},
        {"button, path",
         [&] { return Bridge_ButtonPushed(targets, nullptr, 1, 2, values, text, 64, &soundError); },
         0},
        {"button, values",
         [&] {
             return Bridge_ButtonPushed(targets, kModule, 1, 2, nullptr, text, 64, &soundError);
         },
         0},
        {"button, text",
         [&] {
             return Bridge_ButtonPushed(targets, kModule, 1, 2, values, nullptr, 64, &soundError);
         },
         0},
        {"values, none",
         [&] {
             Bridge_SetModuleCtrlValues(targets, 1, 1, nullptr);
             return 0;
         },
         0},
    };
    // A module is loaded first so that the null text, and not a missing module, is what makes the
    // message call answer 1.
    ASSERT_EQ(1, Load(values, kModule, text));
    for (const Case& c : cases) {
        fake.log.clear();
        soundError = 0xFFFF;
        EXPECT_EQ(c.expected, c.call()) << c.label;
        EXPECT_TRUE(fake.log.empty()) << c.label << " reached the 16-bit side";
        // The load and button calls are the ones that take an error word. The message and
        // visibility cases expect 1 or -1, and the 0 of the "values" case comes from its own
        // lambda.
        if (c.expected == 0 && strncmp(c.label, "values", 6) != 0) {
            EXPECT_EQ(0, soundError) << c.label << ": no stale error word";
        }
    }
}

TEST_F(BridgeCalls, SoundFailureComesBackInTheErrorWord)
{
    FakePlatform oldSound;
    oldSound.AddSoundLibrary();
    // The fake reports version 400 unless told otherwise, and the other tests bind with that; one
    // less is refused.
    oldSound.soundVersion = 399;
    oldSound.AddModule(kModule);
    LegacyHost_Detach();
    ASSERT_EQ(1, LegacyHost_Attach(&oldSound));
    EXPECT_EQ(0, Load(values, kModule, text));
    EXPECT_EQ(SoundBind_WrongVersion, soundError);
    EXPECT_EQ(0, Bridge_ButtonPushed(targets, kModule, 1, 2, values, text, 64, &soundError));
    EXPECT_EQ(SoundBind_WrongVersion, soundError);
    LegacyHost_Detach();
    ASSERT_EQ(1, LegacyHost_Attach(&fake));
}

}  // namespace
