#include "flow/level_end.hpp"

#include <algorithm>
#include <cmath>

#include "flow/map_play.hpp"
#include "platform/audio.hpp"
#include "platform/physics.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"
#include "progression/keys.hpp"
#include "progression/service_hooks.hpp"

namespace vb {

namespace {

void Display(const WidgetRef& w, bool shown) {
    if (auto* p = w.get()) p->active = shown;
}

void Usable(const WidgetRef& w, bool usable) {
    if (auto* p = w.get()) p->usable = usable;
}

void SetText(const WidgetRef& w, const std::string& text) {
    if (auto* p = w.get()) p->text = text;
}

void StopSoundOf(const Ref<GameObject>& holder) {
    if (!holder) return;
    if (auto* s = holder->GetComponent<AudioSource>()) s->Stop();
}

bool Online() {
    auto* n = Rt().services().network;
    return n && n->Reachable();
}

// The class names of the end screens: the first map's is the base name.
const char* const kClassNames[keys::kMapCount] = {
    "EndMap",    "EndMap1_2",  "EndMap1_3",  "EndMap1_4",  "EndMap1_5",  "EndMap1_6",  "EndMap1_7",  "EndMap1_8",
    "EndMap1_9", "EndMap1_10", "EndMap1_11", "EndMap1_12", "EndMap1_13", "EndMap1_14", "EndMap2_1",  "EndMap2_2",
    "EndMap2_3", "EndMap2_4",  "EndMap2_5",  "EndMap2_6",  "EndMap2_7",  "EndMap2_8",  "EndMap2_9",  "EndMap2_10",
    "EndMap2_11", "EndMap2_12", "EndMap2_13", "EndMap2_14", "EndMap3_1", "EndMap3_2",  "EndMap3_3",  "EndMap3_4",
    "EndMap3_5", "EndMap3_6",  "EndMap3_7",  "EndMap3_8"};

}  // namespace

std::optional<EndMapVariant> EndMapFor(int n) {
    if (n < 1 || n > keys::kMapCount) return std::nullopt;
    EndMapVariant v{};
    v.className = kClassNames[n - 1];
    v.map = n;
    v.act = keys::ActOfMap(n);
    v.mapInAct = keys::MapInAct(n);
    v.bossAct = keys::IsBossMap(n) ? v.act : 0;
    v.nextScenaLoad = n < keys::kMapCount ? n + 1 : 0;
    // The act 1 and act 3 boss maps leave the next-map button as the level data has it.
    v.noInternetToggle = n != 14 && n != keys::kMapCount;
    v.musicSources = v.act == 1 ? 1 : 3;
    return v;
}

std::string FormatN0(int value) {
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    std::string out;
    int lead = static_cast<int>(digits.size()) % 3;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (static_cast<int>(i) - lead) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// --- exit zone ----------------------------------------------------------------------

namespace {
// The map is won: its enemies leave the stage, so nothing can kill the hero behind the
// end screen (a death there would start the map over under it). Maps that gather their
// enemies under "Enemys" lose that object; maps that place them loose lose each enemy,
// found by the tag of its body.
void StandEnemiesDown() {
    auto& scene = ActiveScene();
    if (auto* enemies = scene.FindByName("Enemys")) {
        enemies->SetActive(false);
        return;
    }
    std::vector<GameObject*> roots;
    for (GameObject* o : scene.FindAllWithTag("Enemy")) {
        while (o->parent()) o = o->parent();
        if (std::find(roots.begin(), roots.end(), o) == roots.end()) roots.push_back(o);
    }
    for (GameObject* r : roots) r->SetActive(false);
}
}  // namespace

PopupMap* PopupMap::MyInstance() { return ActiveScene().Instance<PopupMap>(); }

void PopupMap::Inspect(Inspector& in) {
    WidgetRef* refs[] = {&attackBow, &pause, &panelHero, &jump, &attack, &padMove, &dash, &EndImage};
    const char* names[] = {"attackBow", "pause", "panelHero", "jump", "attack", "padMove", "dash", "EndImage"};
    for (int i = 0; i < 8; ++i) {
        // The controls are optional: a map may play without some of them.
        std::string n = refs[i]->name();
        in.Field(names[i], n);
        refs[i]->SetName(n);
    }
}

void PopupMap::Controls(bool shown) {
    for (auto* w : {&attackBow, &pause, &panelHero, &jump, &attack, &padMove, &dash}) Display(*w, shown);
}

void PopupMap::Awake() {
    opacityEndMap = 0;
    opacityEndMapIsTrue = false;
    Clock().ReleaseAll();
    Controls(true);
    scoreGold = keys::Get(Rt().store(), keys::MyGold);
}

void PopupMap::OnTriggerEnter(Collider2D& other) {
    // However often the hero walks through, a map ends once.
    if (victory || other.gameObject().tag != "Player") return;
    auto* tally = Manager::MyInstance();
    auto* end = EndMap::MyInstance();
    auto& store = Rt().store();
    victory = true;
    ++exits;
    int mapGold = tally ? tally->scoreGold : 0;
    keys::Set(store, keys::collectGoldLvl, keys::Get(store, keys::collectGoldLvl) + mapGold);
    int next = end ? end->nextScenaLoad() : 0;
    // A damaged value reads as none, so the win repairs it.
    if (next > 0 && keys::LvlAt(store, 0) < next) keys::Set(store, keys::lvlAt, next);
    opacityEndMapIsTrue = true;
    Controls(false);
    if (end) end->Show();
    // The win is on disk before anything else can happen: wallet, records, unlock.
    WriteWallet();
    Rt().FlushStore();
}

void PopupMap::WriteWallet() {
    auto* tally = Manager::MyInstance();
    int wallet = keys::WalletGold(static_cast<long long>(tally ? tally->scoreGold : 0) + scoreGold);
    if (wallet == written_) return;
    keys::SetWallet(Rt().store(), wallet);
    written_ = wallet;
}

void PopupMap::Update() {
    // From the win on, the wallet is the gold the map began with plus all this map has
    // earned, the bonus and a doubling included.
    if (victory) WriteWallet();
    if (opacityEndMapIsTrue) {
        if (opacityEndMap <= 1) opacityEndMap += 2.5f * Clock().deltaTime;
        if (opacityEndMap > 1) {
            if (auto* hero = PlayerController::MyInstance()) hero->movementSpeed = 0;
            StandEnemiesDown();
            opacityEndMapIsTrue = false;
        }
        if (auto* w = EndImage.get()) {
            w->active = true;
            // The image keeps its own colour; the fade only runs its opacity.
            w->color.a = Clamp01(opacityEndMap);
        }
    } else {
        opacityEndMap = 0;
    }
}

// --- end screen ---------------------------------------------------------------------

EndMap* EndMap::MyInstance() { return ActiveScene().Instance<EndMap>(); }

void EndMap::Inspect(Inspector& in) {
    in.Field("mapNumber", mapNumber, 0, keys::kMapCount);
    in.Field("nextScenaLoad", nextScenaLoadSet, 0, keys::kMapCount);
    in.Field("menuScene", menuScene, 0);
    in.Object("VictorySound", VictorySound);
    in.Object("ButtonSound", ButtonSound);
    in.Object("MusicAct", MusicAct);
    in.Object("EndCoins", EndCoins);
    in.Object("musicBackground1", musicBackground1);
    in.Object("musicBackground2", musicBackground2);
    WidgetRef* refs[] = {&screen, &gold, &secretPleace, &chests, &doubleGold, &bonusGoldText,
                         &nextMap, &mainMenu, &resetMap, &x2Button, &NoInternet};
    const char* names[] = {"screen", "gold", "secretPleace", "chests", "doubleGold", "bonusGoldText",
                           "nextMap", "mainMenu", "resetMap", "x2Button", "NoInternet"};
    // The draft caption is optional: older layouts have none.
    std::string note = draftNote.name();
    in.Field("draftNote", note);
    draftNote.SetName(note);
    for (int i = 0; i < 11; ++i) {
        std::string n = refs[i]->name();
        in.Field(names[i], n, RefKind::Widget);
        refs[i]->SetName(n);
    }
}

EndMapVariant EndMap::variant() const {
    int n = mapNumber > 0 ? mapNumber : ActiveScene().index();
    EndMapVariant v = EndMapFor(n).value_or(*EndMapFor(1));
    if (nextScenaLoadSet > 0) v.nextScenaLoad = nextScenaLoadSet;
    // Only a map the game has can be unlocked and offered next; a draft has no next.
    if (Rt().draft() || (v.nextScenaLoad > 0 && Rt().SceneFile(v.nextScenaLoad).empty())) v.nextScenaLoad = 0;
    return v;
}

template <class F>
static void BindButton(const WidgetRef& button, EndMap* self, F op) {
    if (auto* w = button.get()) w->onClick = [ref = Ref<EndMap>(self), op] {
        if (auto* e = ref.get()) op(*e);
    };
}

void EndMap::Start() {
    if (!shown_) Display(screen, false);
    BindButton(nextMap, this, [](EndMap& e) { e.Click_NextLvl(); });
    BindButton(mainMenu, this, [](EndMap& e) { e.Click_MainMenu(e.menuScene); });
    BindButton(resetMap, this, [](EndMap& e) { e.RestartLvl(); });
    BindButton(x2Button, this, [](EndMap& e) { e.x2Coins(); });
}

void EndMap::ExitButtons(bool usable) {
    for (auto* w : {&resetMap, &nextMap, &mainMenu, &x2Button}) Usable(*w, usable);
}

void EndMap::Show() {
    if (shown_) return;
    shown_ = true;
    Display(screen, true);
    Usable(x2Button, true);
    Usable(nextMap, true);
    Usable(mainMenu, true);
    Usable(resetMap, true);
    Display(NoInternet, false);
    Display(nextMap, variant().nextScenaLoad > 0);
    if (variant().nextScenaLoad == 0) {
        // The two ways left share the row between them rather than leave a gap.
        Widget *again = resetMap.get(), *menu = mainMenu.get(), *next = nextMap.get();
        if (again && menu && next) {
            float mid = (again->offset.x + next->offset.x) * 0.5f, gap = (next->offset.x - again->offset.x) * 0.25f;
            again->offset.x = mid - gap;
            menu->offset.x = mid + gap;
        }
    }
    if (Rt().draft()) SetText(draftNote, "A draft map: nothing is saved");
    Display(draftNote, Rt().draft());
    PlaySoundOf(VictorySound);
    x2True = false;
    auto* tally = Manager::MyInstance();
    bonusGold = tally ? 25 * (tally->yourSecreatPleaceCount + tally->yourChestCount) : 0;
    if (tally) tally->scoreGold += bonusGold;
    UpdateText(tally ? tally->scoreGold : 0);
    SetText(bonusGoldText, "+" + std::to_string(bonusGold));
    Update();
}

void EndMap::UpdateText(int newValue) {
    if (!Online()) {
        SetText(doubleGold, "Offline");
        Usable(x2Button, false);
        x2True = true;
        return;
    }
    Usable(x2Button, true);
    if (count_) StopSequence(count_);
    PlaySoundOf(EndCoins);
    count_ = StartSequence(CountTo(newValue));
}

Sequence EndMap::CountTo(int target) {
    counting = true;
    countSteps = 0;
    int shown = Value;
    auto stepFor = [](int remaining) {
        return std::max(1, static_cast<int>(std::ceil(remaining / (Duration * CountFPS))));
    };
    if (shown < target) {
        for (auto* w : {&resetMap, &nextMap, &mainMenu, &x2Button, &NoInternet}) Usable(*w, false);
        int step = stepFor(target - shown);
        while (shown < target) {
            shown = std::min(target, shown + step);
            shownGold = shown;
            SetText(gold, FormatN0(shown));
            ++countSteps;
            co_await WaitForSecondsRealtime(1.f / CountFPS);
            // Gold that arrives while the figure runs (a coin caught during the fade)
            // is counted on, so the count always ends on the tally.
            auto* tally = Manager::MyInstance();
            if (tally && tally->scoreGold != target) {
                target = tally->scoreGold;
                if (shown > target) shown = target;
                step = stepFor(target - shown);
            }
        }
    }
    if (auto* tally = Manager::MyInstance(); tally && shown != tally->scoreGold) {
        shown = tally->scoreGold;
        SetText(gold, FormatN0(shown));
    }
    shownGold = shown;
    ExitButtons(true);
    x2True = true;
    counting = false;
    count_ = SequenceId{};
    if (pulse_) StopSequence(pulse_);
    pulse_ = StartSequence(Pulse());
}

Sequence EndMap::Pulse() {
    for (;;) {
        Widget* w = x2Button.get();
        if (!w) co_return;
        Vec2 rest = w->size;
        float scale = 1, elapsed = 0;
        while (elapsed < 0.1f) {
            float dt = Clock().unscaledDeltaTime;
            scale += 2 * Strength * dt;
            elapsed += dt;
            if (auto* b = x2Button.get()) b->size = rest * scale;
            co_await NextFrame();
        }
        if (auto* b = x2Button.get()) b->size = rest;
        co_await WaitForSecondsRealtime(Speed);
    }
}

void EndMap::Update() {
    if (!shown_) return;
    auto* tally = Manager::MyInstance();
    EndMapVariant v = variant();
    if (x2True && tally) {
        SetText(gold, std::to_string(tally->scoreGold));
        shownGold = tally->scoreGold;
    }
    if (v.nextScenaLoad == 0) {
        // The last map there is: nothing to go on to, online or not.
        Display(nextMap, false);
        Display(NoInternet, false);
    } else if (v.noInternetToggle) {
        bool online = Online();
        Display(NoInternet, !online);
        Display(nextMap, online);
    }
    if (v.bossAct) {
        SetText(secretPleace, "1 / 1");
        SetText(chests, "1 / 1");
    } else if (tally) {
        SetText(secretPleace, std::to_string(tally->yourSecreatPleaceCount) + " / " + std::to_string(tally->secretPleaceCount));
        SetText(chests, std::to_string(tally->yourChestCount) + " / " + std::to_string(tally->chestCount));
    }
    auto* exit = PopupMap::MyInstance();
    if (!exit || !exit->victory) return;
    if (!musicStopped_) {
        musicStopped_ = true;
        StopSoundOf(MusicAct);
        if (v.musicSources > 1) {
            StopSoundOf(musicBackground1);
            StopSoundOf(musicBackground2);
        }
    }
    WriteRecords();
}

void EndMap::WriteRecords() {
    auto* tally = Manager::MyInstance();
    if (!tally) return;
    auto& store = Rt().store();
    EndMapVariant v = variant();
    // A record only ever rises: the run must beat the stored best itself, not merely
    // the copy the selection screen took, which is stale after a replay.
    auto raise = [&](const keys::IntKey& record, const keys::IntKey& copy, int run) {
        int best = std::max(keys::Get(store, record), keys::Get(store, copy));
        if (run > best) keys::Set(store, record, run);
    };
    if (v.bossAct) {
        int kills = v.bossAct == 1 ? tally->endBossAct1 : v.bossAct == 2 ? tally->endBossAct2 : tally->endBossAct3;
        raise(keys::YourDeadthBossCount(v.act, v.mapInAct), keys::DeadthBossCountOld(v.act, v.mapInAct), kills);
    } else {
        raise(keys::YourChestCount(v.act, v.mapInAct), keys::ChestCountOld(v.act, v.mapInAct), tally->yourChestCount);
        raise(keys::YourSecretCount(v.act, v.mapInAct), keys::SecretCountOld(v.act, v.mapInAct),
              tally->yourSecreatPleaceCount);
    }
}

void EndMap::x2Coins() {
    Usable(x2Button, false);
    // The gold doubles only when the video paid out, and once: the button stays off.
    ShowRewardedVideo(Rt().services().ads, "CoinsX2Rewarded", [ref = Ref<EndMap>(this)] {
        if (!ref) return;
        if (auto* tally = Manager::MyInstance()) tally->scoreGold *= 2;
        Usable(ref->x2Button, false);
    });
    PlaySoundOf(ButtonSound);
}

void EndMap::Prelude() {
    leaving = true;
    for (auto* w : {&resetMap, &mainMenu, &nextMap, &NoInternet}) Usable(*w, false);
    for (const char* name : {"AnalyticsManager", "SocialManager", "TimeManager"})
        if (auto* o = ActiveScene().FindByName(name)) ActiveScene().Destroy(o);
    auto& store = Rt().store();
    keys::Set(store, keys::isLoading, 1);
    // The way out runs at normal speed, whatever still slowed the map.
    Clock().ReleaseAll();
    EndMapVariant v = variant();
    if (auto* a = Rt().services().analytics) {
        // The gold as a number: the label may still show a count-up with separators.
        auto* tally = Manager::MyInstance();
        a->LogEvent("gold_gain", "stage_id", keys::MapId(v.map));
        a->LogEvent("gold_gain", "gold_gain_value", std::to_string(tally ? tally->scoreGold : 0));
        a->LogEvent("gold_gain", "gold_gain_source", "gameplay");
    }
    if (v.map == 8 && !reviewAsked_) {
        reviewAsked_ = true;
        if (auto* r = ActiveScene().Instance<ReviewHost>()) r->StartReview();
    }
    PlaySoundOf(ButtonSound);
    Rt().FlushStore();
}

void EndMap::Click_NextLvl() {
    if (leaving) return;
    Prelude();
    int next = variant().nextScenaLoad;
    if (next > 0) {
        if (auto* a = Rt().services().analytics) a->LogEvent("pass_stage", "stage_id", keys::MapId(next));
        LoadThroughLoadingScreen(next);
    } else {
        LoadThroughLoadingScreen(menuScene);
    }
}

void EndMap::Click_MainMenu(int lvl) {
    if (leaving) return;
    Prelude();
    LoadThroughLoadingScreen(lvl);
}

void EndMap::RestartLvl() {
    if (leaving) return;
    Prelude();
    LoadThroughLoadingScreen(ActiveScene().index());
}

void RegisterLevelEndComponents(ComponentRegistry& r) {
    r.Add<PopupMap>();
    r.Add<EndMap>();
}

}  // namespace vb
