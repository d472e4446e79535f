// Sound through SDL_mixer on SDL's device-less "dummy" driver, and the silent
// fallback when no device opens.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/log.hpp"
#include "platform/sdl/sdl_audio.hpp"

namespace vb {
namespace {

void WriteWav(const std::filesystem::path& path, int rate, int channels, float seconds) {
    const int frames = static_cast<int>(rate * seconds);
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + dataBytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    f.write("data", 4);
    u32(dataBytes);
    std::vector<int16_t> samples(static_cast<size_t>(frames * channels));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 100) * 200 - 10000);
    f.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
}

class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("vb_sdl_audio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        WriteWav(dir / "hit.wav", 22050, 1, 0.5f);    // converted by the mixer to its own format
        WriteWav(dir / "music.wav", 44100, 2, 2.0f);
        std::ofstream(dir / "broken.wav") << "not a wave file";
    }
    void TearDown() override {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(SdlAudioTest, PlaysFromTheSoundFolderOnADevice) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SdlAudio audio(dir.string());
    if (!audio.Open()) GTEST_SKIP() << "no dummy audio driver in this SDL build";

    EXPECT_TRUE(audio.HasClip("hit"));
    EXPECT_FALSE(audio.HasClip("miss"));
    EXPECT_NEAR(audio.ClipLength("hit"), 0.5f, 0.01f);
    EXPECT_NEAR(audio.ClipLength("music"), 2.0f, 0.01f);
    EXPECT_EQ(audio.ClipLength("miss"), 0.f);

    EXPECT_EQ(audio.Play("miss", 1, 1, false), -1);
    {
        LogCapture log;
        EXPECT_EQ(audio.Play("broken", 1, 1, false), -1);
        EXPECT_TRUE(log.Contains("broken.wav"));
    }
    EXPECT_EQ(audio.ClipLength("broken"), 0.f);

    int music = audio.Play("music", 0.5f, 1, true);
    ASSERT_GT(music, 0);
    EXPECT_TRUE(audio.IsPlaying(music));
    audio.Stop(music);
    EXPECT_FALSE(audio.IsPlaying(music));

    // The next sound may take over the same channel; the old voice id must not reach it.
    int hit = audio.Play("hit", 1, 1, false);
    ASSERT_GT(hit, 0);
    EXPECT_NE(hit, music);
    audio.Stop(music);
    EXPECT_TRUE(audio.IsPlaying(hit));
}

TEST_F(SdlAudioTest, ManyVoicesAtOnceNeverShareAnId) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SdlAudio audio(dir.string());
    if (!audio.Open()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
    std::vector<int> voices;
    for (int i = 0; i < SdlAudio::kChannels + 8; ++i) voices.push_back(audio.Play("music", 1, 1, false));
    int playing = 0;
    for (size_t i = 0; i < voices.size(); ++i) {
        if (voices[i] < 0) continue;
        ++playing;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(voices[i], voices[j]);
    }
    EXPECT_EQ(playing, SdlAudio::kChannels);  // beyond the channels nothing plays, nothing breaks
}

TEST_F(SdlAudioTest, WithoutADeviceStaysSilentButKnowsItsClips) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "no_such_driver");
    SdlAudio audio(dir.string());
    LogCapture log;
    EXPECT_FALSE(audio.Open());
    EXPECT_TRUE(audio.silent());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("silently"));

    EXPECT_TRUE(audio.HasClip("hit"));
    EXPECT_FALSE(audio.HasClip("miss"));
    EXPECT_NEAR(audio.ClipLength("music"), 2.0f, 0.01f);
    int v = audio.Play("music", 1, 1, false);
    audio.SetVolume(v, 0.2f);
    audio.Stop(v);
    EXPECT_FALSE(audio.IsPlaying(v));
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
}  // namespace vb
