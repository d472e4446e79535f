/*
 * Plays named clips through the current runtime's backend, measures WAV files and levels mixed
 * samples. An AudioSource hands its settings to PlaySound, which asks the runtime's group switch
 * and then the backend; the source keeps the returned voice id for later Stop and isPlaying calls.
 * The silent backend gives each voice an end time from its clip's length and compares that with
 * the unscaled clock. PeakLimiter stands apart from these and carries its gain from one call to
 * the next.
 */
#include "platform/audio.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/loader.hpp"
#include "platform/runtime.hpp"

namespace vb {

float WavLength(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    char riff[12];
    if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return 0;
    uint32_t byteRate = 0;
    while (in) {
        char id[4];
        uint32_t size = 0;
        if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return 0;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return 0;
            std::memcpy(&byteRate, fmt + 8, 4);
            // Sixteen bytes are already read, so a chunk of 18 skips 2 more.
            in.seekg(size - 16, std::ios::cur);
        } else if (std::memcmp(id, "data", 4) == 0) {
            // A data chunk met before any fmt chunk gives 0. Otherwise 88200 bytes at 44100 bytes
            // a second give 2 seconds.
            return byteRate ? static_cast<float>(size) / static_cast<float>(byteRate) : 0.f;
        } else {
            // RIFF pads odd chunks to an even length: a size of 5 skips 6 bytes.
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return 0;
}

SilentAudio::SilentAudio(std::string dir) : dir_(std::move(dir)) {}

int SilentAudio::Play(const std::string& clip, float, float, bool loop) {
    ++counts_[clip];
    recent_.push_back(clip);
    if (recent_.size() > kRecentPlays) recent_.pop_front();
    double now = Runtime::HasCurrent() ? Clock().unscaledTime : 0;
    // Voices that have ended make room first.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [now](const Voice& v) { return !v.loop && now >= v.end; }),
                  voices_.end());
    int id = nextId_;
    // Wrapping to 0 keeps ids non-negative, since AudioSource takes a negative voice for none.
    nextId_ = nextId_ == INT_MAX ? 0 : nextId_ + 1;
    voices_.push_back({id, now + ClipLength(clip), loop});
    return id;
}

SilentAudio::Voice* SilentAudio::Find(int id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void SilentAudio::Stop(int id) {
    if (Find(id)) voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }), voices_.end());
}

bool SilentAudio::IsPlaying(int id) {
    Voice* voice = Find(id);
    if (!voice) return false;
    if (voice->loop) return true;
    // Ended voices stay listed until the next Play, so being found is not enough.
    return Runtime::HasCurrent() && Clock().unscaledTime < voice->end;
}

float SilentAudio::ClipLength(const std::string& clip) {
    auto [it, fresh] = lengths_.try_emplace(clip, 0.f);
    // A failed read is kept as 0 too, so the file is not tried again.
    if (fresh) it->second = WavLength(dir_ + "/" + clip + ".wav");
    return it->second;
}
bool SilentAudio::HasClip(const std::string& clip) { return std::filesystem::exists(dir_ + "/" + clip + ".wav"); }

int SilentAudio::PlayCount(const std::string& clip) const {
    auto it = counts_.find(clip);
    return it == counts_.end() ? 0 : it->second;
}

int PlaySound(const std::string& clip, SoundGroup group, float volume, float pitch, bool loop) {
    if (clip.empty() || !Runtime::HasCurrent()) return -1;
    Runtime& rt = Rt();
    // With no switch set, both groups play.
    if (rt.soundOn && !rt.soundOn(group)) return -1;
    return rt.audio().Play(clip, volume, pitch, loop);
}

PeakLimiter::PeakLimiter(float makeup, float ceiling, float releaseSeconds, int sampleRate)
    : makeup_(makeup), ceiling_(ceiling) {
    // Per frame, the gain closes this share of its distance back to 1.
    float frames = std::max(1.f, releaseSeconds * static_cast<float>(std::max(1, sampleRate)));
    // After `frames` frames about 37% (1/e) of the distance is left: over 24000 frames (0.5 s at
    // 48000 Hz) a gain of 0.5 climbs to about 0.82.
    recovery_ = 1.f - std::exp(-1.f / frames);
}

void PeakLimiter::Process(int16_t* samples, int frames, int channels) {
    const float full = 32767.f;
    for (int f = 0; f < frames; ++f) {
        int16_t* frame = samples + static_cast<size_t>(f) * channels;
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::fabs(frame[c] * makeup_ / full));
        // Recovery comes before the ceiling check, so its rise is limited in the same frame. One
        // gain serves all channels, which keeps their balance. With a ceiling of 0.9, a peak of
        // 1.8 sets the gain to 0.5.
        gain_ += (1.f - gain_) * recovery_;
        // The attack is immediate, so no sample ever passes the ceiling.
        if (peak * gain_ > ceiling_) gain_ = ceiling_ / peak;
        for (int c = 0; c < channels; ++c) {
            float v = frame[c] * makeup_ * gain_;
            frame[c] = static_cast<int16_t>(std::lround(std::clamp(v, -full, full)));
        }
    }
}

void AudioSource::Inspect(Inspector& in) {
    in.Field("clip", clip, RefKind::Sound);
    in.Field("volume", volume, 0.f, 1.f);
    in.Field("pitch", pitch, 0.f);
    in.Field("loop", loop);
    in.Field("playOnAwake", playOnAwake);
    int g = static_cast<int>(group);
    in.Choice("group", g, {"effects", "music"});
    group = static_cast<SoundGroup>(g);
}

void AudioSource::Start() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    if (clip.empty() || !isActiveAndEnabled()) return;
    // The old loop's id is about to be overwritten, after which this source could no longer stop
    // it. Plays that do not loop may overlap.
    if (voice_ >= 0 && loop) Rt().audio().Stop(voice_);
    voice_ = PlaySound(clip, group, volume, pitch, loop);
}

void AudioSource::Stop() {
    if (voice_ >= 0 && Runtime::HasCurrent()) Rt().audio().Stop(voice_);
    voice_ = -1;
}

bool AudioSource::isPlaying() const { return voice_ >= 0 && Runtime::HasCurrent() && Rt().audio().IsPlaying(voice_); }

float AudioSource::ClipLength() const { return clip.empty() || !Runtime::HasCurrent() ? 0.f : Rt().audio().ClipLength(clip); }

void AudioSource::OnDestroy() {
    // Short effects finish on their own; loops end with their source.
    if (loop) Stop();
}
void AudioSource::OnDisable() {
    if (loop) Stop();
}

}  // namespace vb
