// The silent audio of headless runs: voices end with their clips and are let go, so
// hours of play keep only what is sounding.
#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

TEST_F(CoreFixture, SilentAudioKeepsOnlyTheVoicesThatMayStillPlay) {
    const float jump = audio.ClipLength("jump");
    ASSERT_GT(jump, 0.f);
    int music = audio.Play("music_act1", 1, 1, true);
    int last = -1;
    // Ten thousand short sounds, a few a second, as in hours of play.
    for (int i = 0; i < 10000; ++i) {
        int v = audio.Play("jump", 1, 1, false);
        EXPECT_GT(v, last) << "a voice id is never handed out twice";
        last = v;
        EXPECT_TRUE(audio.IsPlaying(v));
        Step(10);
    }
    EXPECT_LT(audio.voiceCount(), 10u);
    EXPECT_EQ(audio.PlayCount("jump"), 10000);
    EXPECT_EQ(audio.played().size(), SilentAudio::kRecentPlays);
    // An old voice whose clip has ended reads as silent, not as a newer voice's.
    EXPECT_FALSE(audio.IsPlaying(last - 5000));
    EXPECT_TRUE(audio.IsPlaying(music)) << "a loop plays until it is stopped";
    audio.Stop(music);
    EXPECT_FALSE(audio.IsPlaying(music));
    int now = audio.Play("jump", 1, 1, false);
    audio.Stop(last - 5000);  // stopping a voice long gone touches no other
    EXPECT_TRUE(audio.IsPlaying(now));
}

}  // namespace
}  // namespace vb::coretest
