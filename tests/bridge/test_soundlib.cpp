// The sound library binding over the scripted platform: call order, the version test,
// incomplete libraries and the saved system volumes.
#include "fakeplatform.h"
#include "soundlib.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Binding state lives inside the sound library code, since SoundLib_IsBound takes no platform, so
// a binding left by one test would carry into the next. Each test gets a fresh fake and checks
// behaviour through its call log.
class SoundBinding : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Runs even where a test has already released or has bound nothing, so a release without a
        // binding must be harmless. It comes before the count because a library still bound would
        // count as loaded.
        SoundLib_Release(fake);
        EXPECT_EQ(0, fake.LoadedLibraries()) << "every load of dm_snd.dll is freed";
    }
    // The "dmw" entry matches every sound export, so a call made out of turn shows up as an extra
    // line in the comparisons.
    Lines SoundCalls() const { return fake.Lines({"load", "free", "VerStr", "dmw"}); }

    FakePlatform fake;
};

TEST_F(SoundBinding, BindsAndReleasesInCallOrder)
{
    fake.AddSoundLibrary();
    ASSERT_EQ(SoundBind_Ok, SoundLib_Bind(fake));
    EXPECT_TRUE(SoundLib_IsBound());
    EXPECT_EQ(
        (Lines{"load dm_snd.dll", "VerStr 0 0 0", "dmwSoundInit 0 empty", "dmwGetSystemVolumes"}),
        SoundCalls());

    // Clearing the log leaves just the apply and release calls for the second comparison: mute
    // goes before volume, and the saved volumes go back before cleanup and free.
    fake.log.clear();
    SoundLib_ApplySound(fake, 70, 1);
    SoundLib_Release(fake);
    EXPECT_FALSE(SoundLib_IsBound());
    EXPECT_EQ((Lines{"dmwSetSoundMute 1", "dmwSetVolume 70", "dmwStopSound",
                     "dmwSetSystemVolumes 4660", "dmwSoundCleanup", "free dm_snd.dll"}),
              SoundCalls());
}

TEST_F(SoundBinding, AcceptsVersion400AndAbove)
{
    struct Case {
        Word16 version;
        int expected;
    } cases[] = {{0, SoundBind_WrongVersion},
                 {399, SoundBind_WrongVersion},
                 {400, SoundBind_Ok},
                 {0xFFFF, SoundBind_Ok}};  // unsigned: not a negative version
    fake.AddSoundLibrary();
    for (const Case& c : cases) {
        fake.soundVersion = c.version;
        EXPECT_EQ(c.expected, SoundLib_Bind(fake)) << "version " << c.version;
        EXPECT_EQ(c.expected == SoundBind_Ok, SoundLib_IsBound() != 0) << "version " << c.version;
        // Since this release precedes the count, a refused version's own freeing is not isolated
        // here; the next test counts straight after the bind.
        SoundLib_Release(fake);
        EXPECT_EQ(0, fake.LoadedLibraries()) << "version " << c.version;
    }
}

TEST_F(SoundBinding, RefusesLibrariesThatCannotServe)
{
    // A missing VerStr gives the wrong-version result, not the incomplete one, because the version
    // is tested before the other exports matter.
    struct Case {
        const char* label;
        bool present;
        Word16 loaderError;
        std::set<std::string> missing;
        int expected;
    } cases[] = {
        {"no library", false, 0, {}, SoundBind_NotLoaded},
        {"not loadable", true, 11, {}, SoundBind_NotLoaded},
        {"no VerStr", true, 0, {"VerStr"}, SoundBind_WrongVersion},
        {"no dmwSoundInit", true, 0, {"dmwSoundInit"}, SoundBind_Incomplete},
        {"no dmwSetVolume", true, 0, {"dmwSetVolume"}, SoundBind_Incomplete},
        {"no dmwSoundCleanup", true, 0, {"dmwSoundCleanup"}, SoundBind_Incomplete},
    };
    for (const Case& c : cases) {
        // A new platform for each row keeps one row's library and log out of the next.
        FakePlatform platform;
        if (c.present && c.loaderError)
            platform.AddLibrary(SOUNDLIB_NAME, {}, c.loaderError);
        else if (c.present)
            platform.AddSoundLibrary(c.missing);
        EXPECT_EQ(c.expected, SoundLib_Bind(platform)) << c.label;
        EXPECT_FALSE(SoundLib_IsBound()) << c.label;
        EXPECT_EQ(0, platform.LoadedLibraries()) << c.label;
        // Even a library lacking just its volume or cleanup export is refused before
        // initialisation.
        EXPECT_TRUE(platform.Lines({"dmwSoundInit"}).empty()) << c.label;
    }
}

TEST_F(SoundBinding, LibraryWithoutStopSoundIsCleanedUpAndFreed)
{
    // Unlike the rows above, this refusal is checked for its full call order: cleanup runs before
    // the free although dmwSoundInit was not called.
    fake.AddSoundLibrary({"dmwStopSound"});
    EXPECT_EQ(SoundBind_Incomplete, SoundLib_Bind(fake));
    EXPECT_EQ((Lines{"load dm_snd.dll", "VerStr 0 0 0", "dmwSoundCleanup", "free dm_snd.dll"}),
              SoundCalls());
}

TEST_F(SoundBinding, SavedVolumesOfZeroAreNeverWrittenBack)
{
    fake.AddSoundLibrary();
    // Zero counts as nothing to restore, yet cleanup must still run exactly once.
    fake.systemVolumes = 0;
    ASSERT_EQ(SoundBind_Ok, SoundLib_Bind(fake));
    SoundLib_Release(fake);
    EXPECT_TRUE(fake.Lines({"dmwSetSystemVolumes"}).empty());
    EXPECT_EQ(1u, fake.Lines({"dmwSoundCleanup"}).size());
}

TEST_F(SoundBinding, InitialisationResultDoesNotDecideTheBinding)
{
    fake.AddSoundLibrary();
    for (Word16 result : {0, 1, 0xFFFF}) {
        fake.soundInitResult = result;
        EXPECT_EQ(SoundBind_Ok, SoundLib_Bind(fake)) << "init result " << result;
        SoundLib_Release(fake);
    }
}

TEST_F(SoundBinding, SoundIsAppliedOnlyWhenBound)
{
    // The library is available, so the empty log comes from the absent binding.
    fake.AddSoundLibrary();
    SoundLib_ApplySound(fake, 5, 0);
    EXPECT_TRUE(fake.Lines({"dmw"}).empty());
}

TEST_F(SoundBinding, SecondBindLetsTheFirstGoBeforeLoadingAgain)
{
    fake.AddSoundLibrary();
    ASSERT_EQ(SoundBind_Ok, SoundLib_Bind(fake));
    // 0x0505 is 1285, so the 4660 expected below proves that the release writes back what the
    // first bind saved, not the current level.
    fake.systemVolumes = 0x0505;  // the levels as a module left them
    fake.log.clear();
    ASSERT_EQ(SoundBind_Ok, SoundLib_Bind(fake));
    EXPECT_EQ(
        (Lines{"dmwStopSound", "dmwSetSystemVolumes 4660", "dmwSoundCleanup", "free dm_snd.dll",
               "load dm_snd.dll", "VerStr 0 0 0", "dmwSoundInit 0 empty", "dmwGetSystemVolumes"}),
        SoundCalls());
    EXPECT_EQ(1, fake.LoadedLibraries());
}

}  // namespace
