/*
 * Runs the fortune wheels: a click starts a spin, physics steps turn the wheel up to speed and
 * back to rest, and the segment nearest the needle gives the gold. The parts find one another by
 * their shared number, and much of their state passes through the store, where the spins used, the
 * uncollected prize and the granted video spin are kept. At the stop, Drawn stores the prize
 * first; a second later Spin or SpinAds shows it from the store, and Reset readies the wheel.
 * Collect then pays it into the wallet and clears it.
 */
#include "progression/taverns.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/audio.hpp"
#include "platform/errors.hpp"
#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"
#include "progression/keys.hpp"
#include "progression/service_hooks.hpp"
#include "progression/menu_support.hpp"

namespace vb {

namespace {

std::string Numbered(const char* prefix, int n, const char* suffix) { return prefix + std::to_string(n) + suffix; }

// Volume is held to 0..1 while pitch passes through as given. A missing holder or one without an
// AudioSource is skipped, so a wheel without sound still turns.
void SetSound(const Ref<GameObject>& holder, float pitch, float volume) {
    if (!holder) return;
    if (auto* s = holder->GetComponent<AudioSource>()) {
        s->pitch = pitch;
        s->volume = std::clamp(volume, 0.f, 1.f);
    }
}

void StopSound(const Ref<GameObject>& holder) {
    if (!holder) return;
    if (auto* s = holder->GetComponent<AudioSource>()) s->Stop();
}

// The type name carries the number, so comparing names picks the needle of this wheel. `number`
// counts from 1 and must stay within kNames: wheel 3 looks for kNames[2], "Needle_3". Null means
// the scene has no such needle, which Stopped turns into a prize of 0.
Needle* NeedleOfWheel(int number) {
    for (auto* n : ActiveScene().FindObjectsOfType<Needle>(true))
        if (n->TypeName() == std::string(Needle::kNames[number - 1])) return n;
    return nullptr;
}

}  // namespace

// --- Tavern -----------------------------------------------------------------------------

Tavern* Tavern::Of(int number) {
    // Searches the active scene at the time of the call and keeps no pointer, so callers must
    // handle null when no tavern has this number.
    for (auto* t : ActiveScene().FindObjectsOfType<Tavern>(true))
        if (t->number() == number) return t;
    return nullptr;
}

void Tavern::Inspect(Inspector& in) {
    const int n = number_;
    InspectWidget(in, "opener", opener);
    // The fields carry the tavern's number, as the level data names them.
    std::string toOpen = Numbered("tavern_", n, "ToOpen"), window = Numbered("giftTavern_", n, "Window");
    // For tavern 3 the two names are "tavern_3ToOpen" and "giftTavern_3Window". They are held in
    // local strings so that the pointers from c_str() stay valid during these calls.
    InspectWidget(in, toOpen.c_str(), tavernToOpen);
    InspectWidget(in, window.c_str(), giftTavernWindow);
    InspectWidget(in, "spin", spin);
    InspectWidget(in, "spinAds", spinAds);
    InspectWidget(in, "backTavern", backTavern);
    InspectWidget(in, "backManager", backManager);
    InspectWidget(in, "collect", collect);
    InspectWidget(in, "prizeText", prizeText);
    InspectWidget(in, "hint", hint);
    in.Object("buttonSound", buttonSound);
    in.Object("buttonBack", buttonBack);
    in.Object("collectSound", collectSound);
    in.Object("winSound", winSound);
    in.Object("spinner", spinner);
}

Spinner* Tavern::wheel() const { return spinner ? spinner->GetComponent<Spinner>() : nullptr; }

// Above 0 means a drawn prize still waits for Collect; 0 means there is nothing to pay.
// Spinner::Awake refuses segments of 0 or less, so a real prize cannot be mistaken for none.
int Tavern::pendingPrize() const { return keys::Get(Rt().store(), keys::TavernPrize(number_)); }

void Tavern::Start() {
    tavernToOpen.SetActive(false);
    giftTavernWindow.SetActive(false);
    spin.SetActive(false);
    spinAds.SetActive(false);
    backTavern.SetActive(false);
    BindClick(opener, this, [](Tavern& t) { t.openTreasure(); });
    BindClick(backTavern, this, [](Tavern& t) { t.ExitTavern(); });
    BindClick(collect, this, [](Tavern& t) { t.Collect(); });
    // The two spin buttons act on the wheel, not on the tavern, so without a Spinner on the
    // `spinner` object they stay unbound.
    if (Spinner* s = wheel()) {
        BindClick(spin, s, [](Spinner& w) { w.StartFortune(); });
        BindClick(spinAds, s, [](Spinner& w) { w.StartFortuneAds(); });
    }
}

void Tavern::openTreasure() {
    PlayHeldSound(buttonSound);
    auto& store = Rt().store();
    checkGiftSpin = keys::Get(store, keys::IsGiftSpinTavern(number_));
    checkGiftSpinAds = keys::Get(store, keys::IsGiftSpinAdsTavern(number_));
    backManager.SetActive(false);
    // Checked before the spin buttons are set up: an uncollected prize leads straight to the gift
    // window, and a new spin cannot overwrite it. Collect brings the tavern window back
    // afterwards.
    if (int prize = pendingPrize(); prize > 0) {
        // A prize drawn before the game was left is still waiting to be collected.
        prizeText.SetText("+" + std::to_string(prize));
        tavernToOpen.SetActive(false);
        backTavern.SetActive(false);
        giftTavernWindow.SetActive(true);
        return;
    }
    tavernToOpen.SetActive(true);
    // Once the free spin is used the video button takes its place. Whether that one may still be
    // pressed is settled in Spinner::FixedUpdate, which disables both buttons when the wheel is
    // blocked.
    if (checkGiftSpin == 1) {
        spinAds.SetActive(true);
        spin.SetActive(false);
    } else {
        spin.SetActive(true);
        spinAds.SetActive(false);
    }
    backTavern.SetActive(true);
    if (checkGiftSpinAds == 1) spin.SetUsable(false);
    ShowHint();
}

void Tavern::ShowHint() {
    auto& store = Rt().store();
    // The block is tested first because a wheel that has given both spins also has its free spin
    // marked as used, and would otherwise still promise a video spin.
    if (keys::Get(store, keys::SpinsBlock(number_)) == 1) hint.SetText("This wheel has given all it will give");
    else if (keys::Get(store, keys::IsGiftSpinTavern(number_)) == 1) hint.SetText("One more spin for a video");
    else hint.SetText("One free spin, then one more for a video");
}

void Tavern::ExitTavern() {
    PlayHeldSound(buttonBack);
    backTavern.SetActive(false);
    tavernToOpen.SetActive(false);
    backManager.SetActive(true);
}

// Called at the stop, before the prize is shown. The prize and the mark of the spin it used change
// in one transaction, so neither is stored without the other. A rewarded spin also blocks the
// wheel and takes back the grant in keys::spinAds, which would otherwise start another spin.
void Tavern::Drawn(int prize, bool rewarded) {
    auto& store = Rt().store();
    store.Transaction([&] {
        keys::Set(store, keys::TavernPrize(number_), prize);
        if (rewarded) {
            keys::Set(store, keys::SpinsBlock(number_), 1);
            keys::Set(store, keys::spinAds, 0);
            keys::Set(store, keys::IsGiftSpinAdsTavern(number_), 1);
        } else {
            keys::Set(store, keys::IsGiftSpinTavern(number_), 1);
        }
    });
}

// Shows the result of a free spin. The amount comes from the store, so Drawn must have run before
// this.
void Tavern::Spin() {
    isGiftSpinWindowTavern = 1;
    keys::Set(Rt().store(), keys::IsGiftSpinTavern(number_), 1);
    backManager.SetActive(false);
    tavernToOpen.SetActive(false);
    backTavern.SetActive(false);
    prizeText.SetText("+" + std::to_string(pendingPrize()));
    giftTavernWindow.SetActive(true);
    PlayHeldSound(winSound);
}

// Shows the result of a rewarded spin, again from what Drawn stored. The free-spin button returns
// in place of the video button but cannot be pressed.
void Tavern::SpinAds() {
    isGiftSpinAdsWindowTavern = 1;
    keys::Set(Rt().store(), keys::IsGiftSpinAdsTavern(number_), 1);
    backManager.SetActive(false);
    tavernToOpen.SetActive(false);
    spinAds.SetActive(false);
    backTavern.SetActive(false);
    prizeText.SetText("+" + std::to_string(pendingPrize()));
    giftTavernWindow.SetActive(true);
    spin.SetActive(true);
    spin.SetUsable(false);
    PlayHeldSound(winSound);
}

void Tavern::Collect() {
    PlayHeldSound(collectSound);
    // Whichever spin was collected, the free one is gone by now, so the video button is shown.
    // After the rewarded spin it appears too, but the block makes the wheel disable it at its next
    // physics step.
    spin.SetActive(false);
    spinAds.SetActive(true);
    giftTavernWindow.SetActive(false);
    tavernToOpen.SetActive(true);
    backTavern.SetActive(true);
    ShowHint();
    // The prize and its clearing land together: a second press finds nothing to pay.
    auto& store = Rt().store();
    int prize = pendingPrize();
    // The windows have already been switched here, so a prize of 0, as from a wheel without a
    // needle, still closes the gift window and just pays nothing.
    if (prize <= 0) return;
    store.Transaction([&] {
        AddToWallet(prize);
        keys::Set(store, keys::TavernPrize(number_), 0);
    });
    RequestCloudSave();
}

// --- Spinner ----------------------------------------------------------------------------

void Spinner::Inspect(Inspector& in) {
    in.Object("fortuneSound", fortuneSound);
    InspectWidget(in, "buttonBack", buttonBack);
    InspectWidget(in, "wheel", wheel);
    in.Field("prizeLabels", prizeLabels);
    in.Field("labelRadius", labelRadius, 0, 2000);
    in.Field("multiplier", multiplier, 0, 20);
}

// Turns the child objects into segments in child order, which is also the order Update uses to
// number the labels. Bad level data stops loading here with an error instead of producing a wrong
// prize later.
void Spinner::Awake() {
    segments_.clear();
    for (GameObject* c : gameObject().children()) {
        int prize = 0;
        const std::string& name = c->name;
        auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), prize);
        // The whole name must be the number: "50" passes, while "50x" stops before its end, "gold"
        // does not parse and "0" is not above 0.
        if (ec != std::errc() || end != name.data() + name.size() || prize <= 0)
            throw DataError(ActiveScene().file, gameObject().name, "children",
                            "a wheel segment is named by its prize in gold; \"" + name + "\" is not a whole number above 0");
        segments_.push_back({c, prize});
    }
    if (segments_.empty()) throw DataError(ActiveScene().file, gameObject().name, "children", "a wheel needs segments");
}

void Spinner::Start() {
    reducer = Rt().random().Range(0.05f, 0.4f);
    startSoundAdsFortune = false;
    buttonBack.SetActive(true);
    pitch = 0.6f;
    volume = 0;
    SetSound(fortuneSound, pitch, volume);
    spinAds = 0;
}

float Spinner::angle() const { return gameObject().transform.localAngle; }

void Spinner::PlaySpinSound() {
    SetSound(fortuneSound, pitch, volume);
    PlayHeldSound(fortuneSound);
}

// Starts the free spin by setting flags; the turning itself happens in FixedUpdate. buttonBack
// stays hidden until Reset shows it again.
void Spinner::StartFortune() {
    buttonBack.SetActive(false);
    ready = true;
    readyAds = false;
    steps = 0;
    PlaySpinSound();
    auto& store = Rt().store();
    keys::Set(store, keys::collectSpins, keys::Get(store, keys::collectSpins) + 1);
}

void Spinner::StartFortuneAds() {
    startSoundAdsFortune = true;
    // Its analytics are the ads handler's; the spin is granted here.
    ShowRewardedVideo(Rt().services().ads, "FortuneRewarded", [] {
        auto& store = Rt().store();
        keys::Set(store, keys::spinAds, 1);
        keys::Set(store, keys::collectSpins, keys::Get(store, keys::collectSpins) + 1);
        Rt().FlushStore();
    });
}

void Spinner::FixedUpdate() {
    Tavern* t = tavern();
    // Only the wheel of the open tavern turns (and takes a granted rewarded spin).
    if (!t || !t->tavernToOpen.Shown()) return;
    auto& store = Rt().store();
    // This key has no tavern number, so the grant goes to the wheel whose tavern is open. It stays
    // set until Drawn clears it, so a rewarded spin cut short before the stop can begin again.
    spinAds = keys::Get(store, keys::spinAds);
    spinsBlock = keys::Get(store, keys::SpinsBlock(number_));
    // A stopped wheel waits for its end sequence.
    if (ending_) return;
    if (spinAds != 0) {
        // Runs on the first step of the rewarded spin; on later steps readyAds is already true and
        // the count goes on.
        if (!readyAds) steps = 0;
        ready = false;
        readyAds = true;
    }
    if (spinsBlock == 1) {
        t->spin.SetUsable(false);
        t->spinAds.SetUsable(false);
        return;
    }
    if (ready && !readyAds) {
        t->spin.SetUsable(false);
        SpinStep(false);
        if (round1 && multiplier > 0) SlowingStep();
    } else if (readyAds) {
        if (startSoundAdsFortune) {
            PlaySpinSound();
            startSoundAdsFortune = false;
        }
        t->spinAds.SetUsable(false);
        SpinStep(true);
        if (round1 && multiplier > 0) {
            // The looping ratchet keeps going through the slowing; started over at every
            // step it would only ever sound its first instant.
            auto* sound = fortuneSound ? fortuneSound->GetComponent<AudioSource>() : nullptr;
            if (sound && !sound->isPlaying()) PlaySpinSound();
            SlowingStep();
        }
    }
}

// One physics step of a spin: turn by `multiplier` degrees, then speed up by 0.1 until it reaches
// 20, about 190 steps from a start of 1. From then on round1 is set and FixedUpdate calls
// SlowingStep after this. When the speed is no longer above 0, the next call ends the spin instead
// of turning the wheel back.
void Spinner::SpinStep(bool rewarded) {
    if (ending_) return;
    ++steps;
    if (multiplier > 0) {
        // The remainder keeps the angle below a full turn: 355 plus 20 gives 15.
        gameObject().transform.localAngle = std::fmod(gameObject().transform.localAngle + multiplier, 360.f);
        gameObject().OnTransformChanged();
    } else {
        Stopped(rewarded);
        return;
    }
    if (multiplier < 20 && !round1) {
        multiplier += 0.1f;
        if (pitch <= 0.99f) pitch += 0.01f;
        if (volume < 0.99f) volume += 0.01f;
        SetSound(fortuneSound, pitch, volume);
    } else {
        round1 = true;
    }
}

// The reducer, 0.05 to 0.4, sets how long the wheel runs on: from 20 that is about 400 steps down
// to 50. Pitch falls in proportion to speed, so losing 20 lowers it by 20/100 = 0.2, from about 1
// to 0.8, whatever the reducer.
void Spinner::SlowingStep() {
    if (pitch > 0.8f) {
        pitch -= reducer / 100;
        volume -= reducer / 35;
    }
    multiplier -= reducer;
}

void Spinner::Stopped(bool rewarded) {
    StopSound(fortuneSound);
    isStoped = true;
    // Set before the sequence starts, so FixedUpdate leaves the wheel alone during the wait and
    // cannot draw a second prize.
    ending_ = true;
    Needle* needle = NeedleOfWheel(number_);
    int prize = needle ? needle->Read() : 0;
    if (Tavern* t = tavern()) t->Drawn(prize, rewarded);
    StartSequence(EndSequence(rewarded));
}

// Leaves the stopped wheel in view for a second before the gift window opens. Reset comes last and
// runs even if the tavern is no longer found, otherwise ending_ would hold the wheel for good.
Sequence Spinner::EndSequence(bool rewarded) {
    co_await WaitForSeconds(1);
    if (Tavern* t = tavern()) {
        if (rewarded) t->SpinAds();
        else t->Spin();
    }
    Reset();
}

void Spinner::Reset() {
    // The speed has to go back above 0, or the first step of the next spin would count as a stop.
    multiplier = 1;
    reducer = Rt().random().Range(0.05f, 0.4f);
    isStoped = round1 = ready = readyAds = false;
    ending_ = false;
    buttonBack.SetActive(true);
    // Only the first tavern's wheel starts its sound over; the others go on from where
    // the last spin left it.
    if (number_ == 1) {
        pitch = 0.6f;
        volume = 0;
        SetSound(fortuneSound, pitch, volume);
    }
}

void Spinner::Update() {
    Widget* w = wheel.get();
    if (!w) return;
    w->angle = angle();
    if (prizeLabels.empty()) return;
    for (size_t k = 0; k < segments_.size(); ++k) {
        GameObject* seg = segments_[k].object.get();
        Widget* label = ActiveScene().ui().Find(prizeLabels + std::to_string(k));
        if (!seg || !label) continue;
        Vec3 p = seg->transform.localPosition;
        // The segment's own direction plus the wheel's turn, in radians. A segment at (0, 1) on an
        // unturned wheel gives 90 degrees, so with a radius of 110 its label sits at (0, -110)
        // from the wheel's centre, which is above it on screen.
        float a = (std::atan2(p.y, p.x) * 180.f / kPi + angle()) * kPi / 180.f;
        // The interface's y grows downwards.
        label->offset = w->offset + Vec2{std::cos(a), -std::sin(a)} * labelRadius;
    }
}

// --- Needle -----------------------------------------------------------------------------

void Needle::Inspect(Inspector& in) {
    in.Object("_spinner", _spinner);
    InspectWidget(in, "coinsText", coinsText);
}

// Squared distances are enough to find the nearest segment, and on a tie the earlier one stays.
// Without a wheel or live segments coinsCount keeps its last value.
int Needle::Read() {
    Spinner* s = _spinner ? _spinner->GetComponent<Spinner>() : nullptr;
    if (!s) return coinsCount;
    // The segment under the needle is the one whose centre lies nearest to it.
    Vec3 at = gameObject().position();
    float best = std::numeric_limits<float>::max();
    for (auto& seg : s->segments()) {
        GameObject* o = seg.object.get();
        if (!o) continue;
        Vec3 p = o->position();
        float d = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
        if (d < best) {
            best = d;
            coinsCount = seg.prize;
        }
    }
    coinsText.SetText("+" + std::to_string(coinsCount));
    return coinsCount;
}

// Keeps the coins label up to date while the wheel stands still, from Stopped until Reset clears
// isStoped.
void Needle::FixedUpdate() {
    Spinner* s = _spinner ? _spinner->GetComponent<Spinner>() : nullptr;
    if (s && s->isStoped) Read();
}

// Each number is a type of its own, with its own level-data name. Another tavern needs its three
// lines here as well as kTavernCount and the kNames arrays.
void RegisterTavernComponents(ComponentRegistry& r) {
    r.Add<TavernOf<1>>();
    r.Add<TavernOf<2>>();
    r.Add<TavernOf<3>>();
    r.Add<TavernOf<4>>();
    r.Add<TavernOf<5>>();
    r.Add<TavernOf<6>>();
    r.Add<SpinnerOf<1>>();
    r.Add<SpinnerOf<2>>();
    r.Add<SpinnerOf<3>>();
    r.Add<SpinnerOf<4>>();
    r.Add<SpinnerOf<5>>();
    r.Add<SpinnerOf<6>>();
    r.Add<NeedleOf<1>>();
    r.Add<NeedleOf<2>>();
    r.Add<NeedleOf<3>>();
    r.Add<NeedleOf<4>>();
    r.Add<NeedleOf<5>>();
    r.Add<NeedleOf<6>>();
}

}  // namespace vb
