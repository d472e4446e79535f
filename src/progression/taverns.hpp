#pragma once
// Taverns and their fortune wheels. Six taverns open on the selection screen as the
// player advances; each wheel gives one free spin, then one more for a rewarded video,
// then locks for good. The wheel speeds up to 20 degrees a physics step, slows down by
// a random rate drawn per spin and stops; the prize is the gold named by the segment
// under the needle.
//
// Tavern1..Tavern6, Spinner_1..Spinner_6 and Needle_1..Needle_6 share one design each
// and differ only by their number (only the first wheel resets its sound after a spin),
// so each is one class whose level-data name carries the number.
//
// A wheel's segments are its children, each named by its prize in gold; the needle
// reads the segment nearest to it once the wheel stands still. The prize drawn is
// stored at once ("tavernPrize_" + n) together with the spin it used, so quitting
// between the wheel's stop and "Collect" loses nothing and grants nothing twice:
// reopening the tavern shows the prize again, and collecting clears it in the same
// store transaction that pays it.
#include <array>
#include <string>
#include <vector>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"

namespace vb {

inline constexpr int kTavernCount = 6;

class Spinner;
class Needle;

class Tavern : public Behaviour {
public:
    const char* TypeName() const override { return kNames[number_ - 1]; }
    static constexpr const char* kTypeName = "Tavern";  // the family; each member has its own
    static constexpr std::array<const char*, kTavernCount> kNames{"Tavern1", "Tavern2", "Tavern3", "Tavern4", "Tavern5", "Tavern6"};
    explicit Tavern(int number = 1) : number_(number) {}
    static Tavern* Of(int number);
    void Inspect(Inspector&) override;
    void Start() override;

    void openTreasure();
    void ExitTavern();
    void Collect();
    void Spin();
    void SpinAds();
    // The wheel stopped on `prize` after a free or a rewarded spin: stored at once.
    void Drawn(int prize, bool rewarded);

    int number() const { return number_; }
    int pendingPrize() const;

    WidgetRef opener;  // the tavern's button on the selection screen
    WidgetRef tavernToOpen, giftTavernWindow, spin, spinAds, backTavern, backManager, collect, prizeText;
    // Tells what the wheel still has to give.
    WidgetRef hint;
    void ShowHint();
    Ref<GameObject> buttonSound, buttonBack, collectSound, winSound;
    Ref<GameObject> spinner;  // the wheel (with its needle)
    int isGiftSpinWindowTavern = 0, isGiftSpinAdsWindowTavern = 0;
    int checkGiftSpin = 0, checkGiftSpinAds = 0;

private:
    int number_;
    Spinner* wheel() const;
};

class Spinner : public Behaviour {
public:
    const char* TypeName() const override { return kNames[number_ - 1]; }
    static constexpr const char* kTypeName = "Spinner";
    static constexpr std::array<const char*, kTavernCount> kNames{"Spinner_1", "Spinner_2", "Spinner_3",
                                                                  "Spinner_4", "Spinner_5", "Spinner_6"};
    explicit Spinner(int number = 1) : number_(number) {}
    void Inspect(Inspector&) override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    void StartFortune();
    void StartFortuneAds();

    Ref<GameObject> fortuneSound;
    WidgetRef buttonBack, wheel;
    // Labels that follow the segments round: the prefix plus the segment's index.
    std::string prizeLabels;
    float labelRadius = 110;
    float multiplier = 1;
    float reducer = 0.2f;
    int spinAds = 0, spinsBlock = 0;
    bool isStoped = false, round1 = false, ready = false, readyAds = false, startSoundAdsFortune = false;
    float pitch = 0.6f, volume = 0;

    struct Segment {
        Ref<GameObject> object;
        int prize;
    };
    const std::vector<Segment>& segments() const { return segments_; }
    // The wheel's turn in degrees, anticlockwise.
    float angle() const;
    int number() const { return number_; }
    Tavern* tavern() const { return Tavern::Of(number_); }
    // Physics steps since the current spin started (for tests and the report).
    int steps = 0;

private:
    int number_;
    std::vector<Segment> segments_;
    bool ending_ = false;
    void SpinStep(bool rewarded);
    void SlowingStep();
    void Reset();
    void Stopped(bool rewarded);
    Sequence EndSequence(bool rewarded);
    void PlaySpinSound();
};

class Needle : public Behaviour {
public:
    const char* TypeName() const override { return kNames[number_ - 1]; }
    static constexpr const char* kTypeName = "Needle";
    static constexpr std::array<const char*, kTavernCount> kNames{"Needle_1", "Needle_2", "Needle_3",
                                                                  "Needle_4", "Needle_5", "Needle_6"};
    explicit Needle(int number = 1) : number_(number) {}
    void Inspect(Inspector&) override;
    void FixedUpdate() override;
    // The prize of the segment nearest the needle now (0 without segments).
    int Read();

    Ref<GameObject> _spinner;
    WidgetRef coinsText;
    int coinsCount = 0;

private:
    int number_;
};

template <int N>
struct TavernOf : Tavern {
    static constexpr const char* kTypeName = Tavern::kNames[N - 1];
    TavernOf() : Tavern(N) {}
};
template <int N>
struct SpinnerOf : Spinner {
    static constexpr const char* kTypeName = Spinner::kNames[N - 1];
    SpinnerOf() : Spinner(N) {}
};
template <int N>
struct NeedleOf : Needle {
    static constexpr const char* kTypeName = Needle::kNames[N - 1];
    NeedleOf() : Needle(N) {}
};

void RegisterTavernComponents(ComponentRegistry& r);

}  // namespace vb
