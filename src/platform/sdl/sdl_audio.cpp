/*
 * Plays clips on SDL_mixer channels and hands out voice ids that are looked up in a table of which
 * voice each channel last took. Open has to succeed before anything sounds; when it fails, most
 * calls pass to the silent backend it creates. Play finds the clip in the cache, loads it and
 * scales it down on first use, then starts it and records its voice. The finished mix goes through
 * FinishMix, where the limiter makes up for that scaling.
 */
#include "platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/log.hpp"

namespace vb {

SdlAudio::SdlAudio(std::string soundDir) : dir_(std::move(soundDir)) {}

SdlAudio::~SdlAudio() {
    if (open_) {
        // The callback runs on the audio thread with a pointer to this object, so it is unhooked
        // before the members go.
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [name, c] : clips_)
            if (c.chunk) Mix_FreeChunk(c.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

namespace {

// On a desktop Linux box without sound hardware or a sound server, probing the
// drivers makes the ALSA library print a screenful of its own errors; look for any
// endpoint first. An explicitly chosen driver (the tests' "dummy") is always tried.
bool NoSoundEndpoint() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (SDL_GetHint(SDL_HINT_AUDIODRIVER)) return false;
    // With an error_code, a probe that fails counts as absent instead of throwing.
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return false;
    if (SDL_getenv("PULSE_SERVER")) return false;
    if (const char* run = SDL_getenv("XDG_RUNTIME_DIR")) {
        std::filesystem::path dir(run);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec))
            return false;
    }
    return true;
#else
    return false;
#endif
}

// Rounds to the mixer's scale of 0 to 128: 0.5 gives 64.
int MixVolume(float volume) { return static_cast<int>(std::lround(Clamp01(volume) * MIX_MAX_VOLUME)); }

}  // namespace

bool SdlAudio::Open() {
    if (open_) return true;
    std::string why;
    if (NoSoundEndpoint()) {
        why = "no sound card or sound server";
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
    } else if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        // The destructor cleans up only after a successful Open, so the subsystem started above is
        // shut down here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!why.empty()) {
        LogLine("audio: no sound device (" + why + "), playing silently");
        silent_ = std::make_unique<SilentAudio>(dir_);
        return false;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channelVoice_.assign(kChannels, 0);
    Uint16 format = 0;
    // The device may differ from what was asked for, so its real values are read back. The minimum
    // of 1 keeps ClipLength's divisor from being zero.
    if (Mix_QuerySpec(&freq_, &format, &channels_)) bytesPerSample_ = std::max(1, SDL_AUDIO_BITSIZE(format) / 8);
    s16_ = format == AUDIO_S16SYS;
    // Made before the callback is installed, which uses it from another thread. The first argument
    // is 16, the inverse of the scaling in Load.
    limiter_ = std::make_unique<PeakLimiter>(1.f / kHeadroom, kCeiling, kRelease, freq_);
    if (s16_)
        Mix_SetPostMix([](void* self, Uint8* stream, int len) { static_cast<SdlAudio*>(self)->FinishMix(stream, len); }, this);
    else
        LogLine("audio: the device mixes in another format than 16-bit; playing without the limiter");
    return true;
}

// Does nothing until Open has made the limiter. In stereo, 4096 bytes are 4096 / (2 * 2) = 1024
// frames.
void SdlAudio::FinishMix(uint8_t* stream, int bytes) {
    if (!limiter_ || !s16_ || channels_ <= 0) return;
    int frames = bytes / (2 * channels_);
    limiter_->Process(reinterpret_cast<int16_t*>(stream), frames, channels_);
}

std::string SdlAudio::PathOf(const std::string& clip) const { return (std::filesystem::path(dir_) / (clip + ".wav")).string(); }

// The disk is asked once per name and the answer kept, so a file added later goes unnoticed.
SdlAudio::Clip& SdlAudio::Find(const std::string& clip) {
    auto [it, fresh] = clips_.try_emplace(clip);
    if (fresh) it->second.exists = !clip.empty() && std::filesystem::is_regular_file(PathOf(clip));
    return it->second;
}

bool SdlAudio::Load(const std::string& clip, Clip& c) {
    if (!c.exists) return false;
    if (c.loaded) return c.chunk != nullptr;
    // Set before the attempt, so a clip is read and scaled at most once. A failure also clears
    // `exists`, which makes later plays return early without another log line.
    c.loaded = true;
    c.chunk = Mix_LoadWAV(PathOf(clip).c_str());
    if (!c.chunk) {
        LogLine("audio: cannot load \"" + PathOf(clip) + "\": " + Mix_GetError());
        c.exists = false;
        return false;
    }
    // The mixer has converted the clip to the device's format; keep it at the headroom.
    if (s16_) {
        auto* samples = reinterpret_cast<int16_t*>(c.chunk->abuf);
        for (Uint32 i = 0; i < c.chunk->alen / 2; ++i)
            samples[i] = static_cast<int16_t>(std::lround(samples[i] * kHeadroom));
    }
    return true;
}

int SdlAudio::ChannelOf(int voice) const {
    // 0 marks an unused channel in the table, so it must not be searched for as a voice.
    if (voice <= 0) return -1;
    for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (channelVoice_[ch] == voice) return static_cast<int>(ch);
    return -1;
}

int SdlAudio::Play(const std::string& clip, float volume, float pitch, bool loop) {
    if (!open_) return silent_ ? silent_->Play(clip, volume, pitch, loop) : -1;
    Clip& c = Find(clip);
    if (!c.exists) return -1;
    if (!Load(clip, c)) return -1;
    // The first -1 picks a free channel, and the call returns -1 when there is none.
    int ch = Mix_PlayChannel(-1, c.chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(channelVoice_.size())) return -1;
    // A channel keeps the volume of its previous sound, so every play sets it.
    Mix_Volume(ch, MixVolume(volume));
    int voice = nextVoice_++;
    // Overwriting the entry retires the previous voice: its id no longer finds a channel.
    channelVoice_[ch] = voice;
    return voice;
}

void SdlAudio::Stop(int voice) {
    if (!open_) {
        if (silent_) silent_->Stop(voice);
        return;
    }
    int ch = ChannelOf(voice);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    channelVoice_[ch] = 0;
}

// A sound that ended by itself stays in the table until its channel is reused, so the mixer is
// asked too.
bool SdlAudio::IsPlaying(int voice) {
    if (!open_) return silent_ && silent_->IsPlaying(voice);
    int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlAudio::SetVolume(int voice, float volume) {
    if (!open_) return;
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

float SdlAudio::ClipLength(const std::string& clip) {
    if (!open_) return silent_ ? silent_->ClipLength(clip) : 0.f;
    Clip& c = Find(clip);
    if (!c.exists) return 0.f;
    if (!Load(clip, c)) return 0.f;
    if (c.length <= 0) {
        // The mixer converts every chunk to the device format, so its byte length
        // measures time at the device's rate.
        double bytesPerSecond = static_cast<double>(freq_) * channels_ * bytesPerSample_;
        // At 44100 Hz, stereo, 16-bit, a second is 176400 bytes, so 88200 bytes last 0.5 s.
        c.length = static_cast<float>(c.chunk->alen / bytesPerSecond);
    }
    return c.length;
}

bool SdlAudio::HasClip(const std::string& clip) {
    if (!open_) return silent_ ? silent_->HasClip(clip) : Find(clip).exists;
    return Find(clip).exists;
}

}  // namespace vb
