// Sound through SDL_mixer on SDL's device-less "dummy" driver, and the silent
// fallback when no device opens.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

// The mix as the device gets it: each voice at its channel volume summed into 16 bits
// with the mixer's own clamp, then the backend's last stage.
struct Mixed {
    int peak = 0;      // largest sample magnitude out
    int clamped = 0;   // samples the mixer or the output had to clamp
};

Mixed MixVoices(SdlAudio* audio, int voices, bool sameTone, float volume) {
    const int rate = 44100, frames = rate / 5;
    // The backend keeps its clips at the headroom; straight into a device they are not.
    const double level = audio ? SdlAudio::kHeadroom : 1.0;
    const int channelVolume = static_cast<int>(std::lround(volume * 128));
    std::vector<int16_t> out(frames * 2);
    Mixed m;
    for (int f = 0; f < frames; ++f) {
        long sum = 0;
        for (int v = 0; v < voices; ++v) {
            double hz = sameTone ? 220 : 180 + 47 * v, phase = sameTone ? 0 : v * 0.9;
            // Effects as the sound tool makes them: peaks at 0.85 of full scale.
            auto sample = static_cast<long>(std::lround(level * 0.85 * 32767 * std::sin(2 * 3.14159265 * hz * f / rate + phase)));
            sum += sample * channelVolume / 128;
            if (sum > 32767 || sum < -32768) {
                ++m.clamped;
                sum = std::clamp(sum, -32768L, 32767L);
            }
        }
        out[2 * f] = out[2 * f + 1] = static_cast<int16_t>(sum);
    }
    if (audio) audio->FinishMix(reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(out.size() * 2));
    for (int16_t v : out) {
        m.peak = std::max(m.peak, std::abs(static_cast<int>(v)));
        if (v >= 32767 || v <= -32767) ++m.clamped;
    }
    return m;
}

TEST_F(SdlAudioTest, StackedEffectsNeverClipAndOneKeepsItsLoudness) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    SdlAudio audio(dir.string());
    if (!audio.Open()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
    // Straight into the device, four effects at once clip: the fault the headroom mends.
    EXPECT_GT(MixVoices(nullptr, 4, true, 1).clamped, 0);
    const int ceiling = static_cast<int>(SdlAudio::kCeiling * 32767) + 1;
    struct Case {
        const char* what;
        int voices;
        bool sameTone;
    } cases[] = {{"four effects in step", 4, true}, {"eight effects of a fight", 8, false}, {"sixteen", 16, false}};
    for (auto& c : cases) {
        Mixed m = MixVoices(&audio, c.voices, c.sameTone, 1);
        EXPECT_EQ(m.clamped, 0) << c.what;
        EXPECT_LE(m.peak, ceiling) << c.what;
        EXPECT_GT(m.peak, ceiling * 0.9) << c.what << ": still loud";
    }
    // Alone, an effect comes out as loud as it was made (the limiter has let go again).
    MixVoices(&audio, 1, true, 1);
    Mixed one = MixVoices(&audio, 1, true, 1);
    EXPECT_NEAR(one.peak, 0.85 * 32767, 0.02 * 32767);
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
