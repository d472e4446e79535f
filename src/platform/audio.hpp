#pragma once
// Sound. Clips are named files under data/sounds (WAV). The backend plays them (SDL
// mixer in the window) or stays silent (headless), but both know clip lengths, since
// the game waits for sounds to finish before removing their objects.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/object.hpp"

namespace vb {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Returns a voice id, or -1 when nothing plays.
    virtual int Play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual bool IsPlaying(int voice) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    // Length in seconds, 0 for an unknown clip.
    virtual float ClipLength(const std::string& clip) = 0;
    virtual bool HasClip(const std::string& clip) = 0;
};

// Silent playback that keeps account of what was played and for how long: the
// headless backend, also handy in tests.
class SilentAudio : public AudioBackend {
public:
    explicit SilentAudio(std::string soundDir);
    int Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) override;
    void SetVolume(int, float) override {}
    float ClipLength(const std::string& clip) override;
    bool HasClip(const std::string& clip) override;
    // How often a clip was played since the start or the last ClearPlayed (tests).
    int PlayCount(const std::string& clip) const;
    // The clips played since then, oldest first: the last kRecentPlays of them.
    const std::deque<std::string>& played() const { return recent_; }
    static constexpr size_t kRecentPlays = 256;
    void ClearPlayed() {
        counts_.clear();
        recent_.clear();
    }
    // Voices still kept: the ones that may be playing (bounded by what sounds at once).
    size_t voiceCount() const { return voices_.size(); }

private:
    std::string dir_;
    // Only voices that may still be playing are kept, so hours of play keep a handful
    // rather than one entry per sound ever made; ids are never reused.
    struct Voice { int id; double end; bool loop; };
    std::vector<Voice> voices_;
    int nextId_ = 0;
    std::map<std::string, int> counts_;
    std::deque<std::string> recent_;
    std::map<std::string, float> lengths_;  // read from each file once
    Voice* Find(int id);
};

// Reads the length of a PCM WAV file; 0 when it is not one.
float WavLength(const std::string& path);

// The two switches a player has: every sound the game plays is an effect or music, and
// plays only while its switch is on (the game tells the runtime how to ask, see
// Runtime::soundOn).
enum class SoundGroup { Effects, Music };

// Plays a clip through the runtime's backend unless its group is switched off; the
// voice, or -1 when nothing plays.
int PlaySound(const std::string& clip, SoundGroup group = SoundGroup::Effects, float volume = 1.f, float pitch = 1.f,
              bool loop = false);

// The last stage of the mix: voices are mixed with room to spare (each at a fraction of
// full scale), then brought back up by `makeup`; where stacked sounds would pass
// `ceiling` the gain drops at once and recovers over `releaseSeconds`, so the output
// never clips. Interleaved 16-bit samples.
class PeakLimiter {
public:
    PeakLimiter(float makeup, float ceiling, float releaseSeconds, int sampleRate);
    void Process(int16_t* samples, int frames, int channels);
    float gain() const { return gain_; }

private:
    float makeup_, ceiling_, recovery_;
    float gain_ = 1.f;
};

class AudioSource : public Behaviour {
public:
    VB_COMPONENT(AudioSource)
    void Inspect(Inspector&) override;
    void Start() override;
    void OnDestroy() override;
    void OnDisable() override;
    std::string clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = false;
    SoundGroup group = SoundGroup::Effects;

    void Play();
    void Stop();
    bool isPlaying() const;
    float ClipLength() const;

private:
    int voice_ = -1;
};

}  // namespace vb
