#pragma once
// Sound in the window through SDL_mixer. Clips load on first use from
// `<soundDir>/<clip>.wav` and stay cached. Voice ids are never reused, so a stale id
// held by a removed object cannot stop the sound that later took over its channel.
// Without an audio device everything runs through the silent backend instead, which
// still answers clip lengths and playing states the game waits on.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.hpp"

struct Mix_Chunk;

namespace vb {

class SdlAudio : public AudioBackend {
public:
    explicit SdlAudio(std::string soundDir);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device; false (after one log line) leaves the backend silent.
    bool Open();
    bool silent() const { return !open_; }

    int Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) override;
    void SetVolume(int voice, float volume) override;
    float ClipLength(const std::string& clip) override;
    bool HasClip(const std::string& clip) override;

    static constexpr int kChannels = 32;
    // Clips are kept at this share of their level, so many voices add up without the
    // mixer clamping the sum; the finished mix is brought back up through a limiter
    // (PeakLimiter), so a fight's stacked effects never clip. Scaling the clips rather
    // than the channel volumes keeps the volumes' full resolution.
    static constexpr float kHeadroom = 1.f / 16;
    static constexpr float kCeiling = 0.95f;
    static constexpr float kRelease = 0.08f;
    // The last stage of the mix as the device plays it (S16 samples); public so the
    // chain can be checked without a sound card.
    void FinishMix(uint8_t* stream, int bytes);

private:
    std::string dir_;
    bool open_ = false;
    std::unique_ptr<SilentAudio> silent_;
    struct Clip { Mix_Chunk* chunk = nullptr; float length = 0; bool exists = false; bool loaded = false; };
    std::map<std::string, Clip> clips_;
    std::vector<int> channelVoice_;  // voice id now on each channel, 0 for none
    int nextVoice_ = 1;
    int freq_ = 44100, channels_ = 2, bytesPerSample_ = 2;
    bool s16_ = true;
    std::unique_ptr<PeakLimiter> limiter_;

    Clip& Find(const std::string& clip);
    bool Load(const std::string& clip, Clip& c);
    std::string PathOf(const std::string& clip) const;
    int ChannelOf(int voice) const;
};

}  // namespace vb
