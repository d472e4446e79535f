#include "flow/map_play.hpp"

#include "platform/runtime.hpp"
#include "player/feedback.hpp"
#include "progression/keys.hpp"

namespace vb {

namespace {

constexpr int kFirstRunScene = 37;

void Show(const WidgetRef& w, bool shown) {
    if (auto* p = w.get()) p->active = shown;
}

void Usable(const WidgetRef& w, bool usable) {
    if (auto* p = w.get()) p->usable = usable;
}

// Binds a button to an operation of a behaviour that may be gone by the time the
// button is pressed (widgets outlive the objects that bound them).
template <class T, class F>
void Bind(const WidgetRef& button, T* self, F op) {
    if (auto* w = button.get()) w->onClick = [ref = Ref<T>(self), op] {
        if (auto* t = ref.get()) op(*t);
    };
}

}  // namespace

void LoadThroughLoadingScreen(int sceneIndex) {
    auto& scene = ActiveScene();
    // A map opened from its file has no index to load it by; it is read again from the file.
    if (sceneIndex < 0 || (sceneIndex == scene.index() && Rt().SceneFile(sceneIndex).empty())) {
        Rt().LoadSceneByName(scene.file);
        return;
    }
    if (auto* loader = scene.Instance<SceneLoaderHost>()) loader->LoadScreenGame(sceneIndex);
    else Rt().LoadScene(sceneIndex);
}

void PlaySoundOf(const Ref<GameObject>& holder) {
    if (!holder) return;
    if (auto* s = holder->GetComponent<AudioSource>()) s->Play();
}

// --- game manager -------------------------------------------------------------------

GameManager* GameManager::MyInstance() { return ActiveScene().Instance<GameManager>(); }

void GameManager::Inspect(Inspector& in) {
    in.Field("popupStartPos", popupStartPos);
    in.Field("playerRespawn", playerRespawn, RefKind::Template);
    in.Field("respawnOffset", respawnOffset);
    std::string black = blackScreen.name();
    in.Field("blackScreen", black);
    blackScreen.SetName(black);
}

void GameManager::Awake() {
    auto& store = Rt().store();
    firstTime = keys::Get(store, keys::FirstTime);
    if (firstTime != 0) return;
    // Only the game's own map scenes lead to the first run: a map opened straight from
    // its file (tools, recorded runs) has no place in the play order and plays as it is.
    int index = gameObject().scene().index();
    if (index < 1 || index > keys::kMapCount) return;
    // The flag is spent only when there is a first-run scene to show.
    if (Rt().SceneFile(kFirstRunScene).empty()) return;
    keys::Set(store, keys::FirstTime, 1);
    Rt().FlushStore();
    Rt().LoadSceneAsync(kFirstRunScene)->allowSceneActivation = true;
    redirected = true;
}

void GameManager::Start() {
    player = ActiveScene().FindByName("Player");
    life_ = 99;
    // The opening "0" readies the numbers' text before the first hit; the map systems
    // place it below the ground, where no camera shows it.
    if (player) DamagePopup::Create(popupStartPos, 0);
}

void GameManager::Update() {
    // The fade back from black after a respawn runs on real time, so a hit stop or the
    // pause cannot hold the screen dark.
    if (blackOpacity <= 0) return;
    blackOpacity = std::max(0.f, blackOpacity - 2.f * Clock().unscaledDeltaTime);
    if (auto* w = blackScreen.get()) {
        w->color.a = blackOpacity;
        w->active = blackOpacity > 0;
    }
}

void GameManager::SetCurrentCheckpoint(GameObject* checkpoint) {
    checkpoint_ = checkpoint;
    // A checkpoint is a moment of progress: what the run has written so far is kept.
    Rt().FlushStore();
}

void GameManager::RespawnPlayer() {
    auto* at = checkpoint_.get();
    if (!at) {
        // Without a checkpoint there is nowhere to respawn: the map starts over.
        LoadThroughLoadingScreen(ActiveScene().index());
        return;
    }
    blackOpacity = 1;
    if (auto* w = blackScreen.get()) {
        w->color.a = 1;
        w->active = true;
    }
    auto& hero = ActiveScene().Instantiate(playerRespawn, at->position() + Vec3{respawnOffset, 0}, 0, at->turned());
    player = &hero;
    ++respawns;
}

void GameManager::NewScena(const std::string& nameGameLvl) { Rt().LoadSceneByName(nameGameLvl); }
void GameManager::ExitGame() { Rt().Quit(); }
void GameManager::RestartLvl() { Rt().LoadSceneByName(ActiveScene().file); }

// --- tally --------------------------------------------------------------------------

Manager* Manager::MyInstance() { return ActiveScene().Instance<Manager>(); }

void Manager::Inspect(Inspector& in) {
    in.Field("scoreQuiver", scoreQuiver, 0);
    std::string g = textGold.name(), a = textArrows.name();
    in.Field("textGold", g, RefKind::Widget);
    in.Field("textArrows", a, RefKind::Widget);
    textGold.SetName(g);
    textArrows.SetName(a);
}

void Manager::Start() {
    auto& store = Rt().store();
    boostQuiver = keys::Get(store, keys::BoostQuivers);
    scoreQuiver += keys::Get(store, keys::QuiverySlotsRunes) + boostQuiver;
    // A quiver boost serves one map.
    keys::Set(store, keys::BoostQuivers, 0);
    ShowGold();
    FixedUpdate();
}

void Manager::FixedUpdate() {
    if (auto* w = textArrows.get()) w->text = std::to_string(scoreQuiver);
}

void Manager::ShowGold() {
    if (auto* w = textGold.get()) w->text = std::to_string(scoreGold);
}

void Manager::ChangeScoreCoins(int v) {
    scoreGold += v;
    ShowGold();
}

void Manager::ChangeScoreQuiver(int v) { scoreQuiver += v; }

void Manager::SpendArrow() {
    if (scoreQuiver > 0) --scoreQuiver;
}

void Manager::CountBossChest(int act) {
    if (act == 1) ++endBossAct1;
    else if (act == 2) ++endBossAct2;
    else if (act == 3) ++endBossAct3;
}

// --- death panel --------------------------------------------------------------------

RespawnInfo* RespawnInfo::MyInstance() { return ActiveScene().Instance<RespawnInfo>(); }

void RespawnInfo::Inspect(Inspector& in) {
    WidgetRef* refs[] = {&panel, &yesButton, &noButton, &offline};
    const char* names[] = {"panel", "yesButton", "noButton", "offline"};
    for (int i = 0; i < 4; ++i) {
        std::string n = refs[i]->name();
        in.Field(names[i], n, RefKind::Widget);
        refs[i]->SetName(n);
    }
}

void RespawnInfo::Start() {
    Usable(yesButton, true);
    Usable(noButton, true);
    respawnTrue = 0;
    Bind(yesButton, this, [](RespawnInfo& r) { r.Yes(); });
    Bind(noButton, this, [](RespawnInfo& r) { r.No(); });
}

void RespawnInfo::Update() {
    bool online = Rt().services().network && Rt().services().network->Reachable();
    Show(offline, !online);
    Show(yesButton, online);
    if (respawnTrue == 1) {
        LoadThroughLoadingScreen(ActiveScene().index());
        respawnTrue = 0;
    }
}

void RespawnInfo::ShowPanel(bool shown) { Show(panel, shown); }

void RespawnInfo::No() {
    Usable(noButton, false);
    respawnTrue = 1;
}

void RespawnInfo::Yes() {
    // The hero stands at the checkpoint already; the choice only closes the panel.
    Usable(yesButton, false);
    respawnTrue = 2;
    ShowPanel(false);
}

// --- pause menu ---------------------------------------------------------------------

void Pause::Inspect(Inspector& in) {
    in.Object("clickButton", clickButton);
    in.Object("backButtons", backButtons);
    in.Field("menuScene", menuScene, 0);
}

void Pause::Start() {
    static const char* serviceNames[4] = {"StartManager", "TimeManager", "AnalyticsManager", "SocialManager"};
    for (int i = 0; i < 4; ++i) services_[i] = ActiveScene().FindByName(serviceNames[i]);
    Usable(mainMenu, true);
    Usable(resetMap, true);
    Show(pauseButton, true);
    Show(pasueWindow, false);
    Show(options, false);
    Show(buttonBack, false);
    Show(credits, false);
    Show(licenses, false);
    Bind(pauseButton, this, [](Pause& p) { p.clickPause(); });
    Bind(WidgetRef("ButtonResume"), this, [](Pause& p) { p.closePause(); });
    Bind(WidgetRef("ButtonOptions"), this, [](Pause& p) { p.openOptions(); });
    Bind(WidgetRef("ButtonCredits"), this, [](Pause& p) { p.openCredits(); });
    // The options screen's credits and licences; each has its way back to the options.
    Bind(WidgetRef("OptionsCredits"), this, [](Pause& p) { p.openCredits(); });
    Bind(WidgetRef("OptionsLicenses"), this, [](Pause& p) { p.openLicenses(); });
    Bind(buttonBack, this, [](Pause& p) { p.backButton(); });
    Bind(WidgetRef("ButtonBackCredits"), this, [](Pause& p) { p.backButtonCredits(); });
    Bind(WidgetRef("ButtonBackLicenses"), this, [](Pause& p) { p.backButtonCredits(); });
    Bind(mainMenu, this, [](Pause& p) { p.Click_MainMenu(p.menuScene); });
    Bind(resetMap, this, [](Pause& p) { p.RestartLvl(); });
}

void Pause::OnDestroy() {
    // A pause that goes away while it holds the game would leave it frozen.
    if (paused && Runtime::HasCurrent()) Clock().Release(TimeHold::Pause);
}

void Pause::ControlsAside() {
    // The options, credits and licences stand over the whole screen: the on-screen game
    // controls, shown again by the first click or touch, must not lie across them.
    ActiveScene().ui().touchControlsAside = credits.Shown() || licenses.Shown() || options.Shown();
}

void Pause::Update() {
    ControlsAside();
    auto& in = Rt().input();
    if (in.GetKeyDown(kPauseControl)) {
        Toggle();
        return;
    }
    // The other back keys (Backspace, the pad's B) step back as the pause key does,
    // but never out of the pause.
    if (in.MenuKeyDown(MenuKey::Back) && (credits.Shown() || licenses.Shown() || options.Shown())) Toggle();
}

void Pause::Toggle() {
    auto shown = [](const WidgetRef& w) { return w && w->activeInHierarchy(); };
    if (!paused) {
        // Only where the pause button itself would work: not on the end screen, not
        // while leaving.
        if (shown(pauseButton) && pauseButton->usable) clickPause();
        return;
    }
    if (shown(credits) || shown(licenses)) {
        backButtonCredits();
    } else if (shown(options)) {
        backButton();
    } else {
        closePause();
    }
}

void Pause::clickPause() {
    // The game is already on its way to another scene: the hero is stopped and the
    // screen going dark; a pause now would only stand over the loading screen.
    if (auto* loader = ActiveScene().Instance<SceneLoaderHost>(); loader && loader->Busy()) return;
    Show(pauseButton, false);
    Show(credits, false);
    Show(pasueWindow, true);
    PlaySoundOf(clickButton);
    Clock().Hold(TimeHold::Pause, 0);
    paused = true;
}

void Pause::closePause() {
    Show(pauseButton, true);
    Show(pasueWindow, false);
    // Closing the pause ends a hit stop that was under way, as the return of the speed
    // would have; a boss's slow motion goes on where it was.
    Clock().Release(TimeHold::Pause);
    Clock().Release(TimeHold::HitStop);
    paused = false;
    PlaySoundOf(clickButton);
}

void Pause::openOptions() {
    Show(pauseButton, false);
    Show(pasueWindow, false);
    Show(credits, false);
    Show(licenses, false);
    Show(options, true);
    Show(buttonBack, true);
    PlaySoundOf(clickButton);
    ControlsAside();
}

void Pause::openCredits() {
    Show(pasueWindow, false);
    Show(options, false);
    Show(licenses, false);
    Show(credits, true);
    Show(buttonBack, true);
    PlaySoundOf(clickButton);
    ControlsAside();
}

void Pause::openLicenses() {
    Show(pasueWindow, false);
    Show(options, false);
    Show(credits, false);
    Show(licenses, true);
    Show(buttonBack, true);
    PlaySoundOf(clickButton);
    ControlsAside();
}

void Pause::backButton() {
    Show(pauseButton, false);
    Show(options, false);
    Show(buttonBack, false);
    Show(credits, false);
    Show(licenses, false);
    Show(pasueWindow, true);
    PlaySoundOf(backButtons);
    ControlsAside();
}

void Pause::backButtonCredits() {
    openOptions();
    PlaySoundOf(backButtons);
}

void Pause::Leave() {
    // The next scene makes its own service objects.
    for (auto& s : services_)
        if (s) ActiveScene().Destroy(s.get());
    Usable(mainMenu, false);
    Usable(resetMap, false);
    Clock().ReleaseAll();
    paused = false;
    PlaySoundOf(clickButton);
}

void Pause::Click_MainMenu(int lvl) {
    Leave();
    LoadThroughLoadingScreen(lvl);
}

void Pause::RestartLvl() {
    Leave();
    LoadThroughLoadingScreen(ActiveScene().index());
}

// --- hit stop -----------------------------------------------------------------------

void StopTime::Write(float scale) {
    if (scale >= 1) Clock().Release(TimeHold::HitStop);
    else Clock().Hold(TimeHold::HitStop, scale);
}

void StopTime::TimeStop(float ChangeTime, float RestoreSpeed, float Delay) {
    Speed = RestoreSpeed;
    Write(ChangeTime);
    if (delay_) StopSequence(delay_);
    delay_ = SequenceId{};
    if (Delay > 0) {
        // A new hit holds the slow-down again for its own delay.
        holding = true;
        RestoreTime = false;
        delay_ = StartSequence(RestoreAfter(Delay));
    } else {
        holding = false;
        RestoreTime = true;
    }
}

Sequence StopTime::RestoreAfter(float delay) {
    co_await WaitForSecondsRealtime(delay);
    holding = false;
    RestoreTime = true;
    delay_ = SequenceId{};
}

void StopTime::FixedUpdate() {
    if (!RestoreTime) return;
    // The hit stop climbs back from its own scale: a slow motion or a pause that holds the
    // game lower is not this one's to undo.
    float scale = Clock().HeldScale(TimeHold::HitStop);
    if (scale < 1) {
        Write(std::min(1.f, scale + Clock().deltaTime * Speed));
    } else {
        Write(1);
        RestoreTime = false;
    }
}

void StopTime::OnDestroy() {
    // The hero may die inside his own hit stop; the speed he took is given back.
    if (!(holding || RestoreTime) || !Runtime::HasCurrent()) return;
    Clock().Release(TimeHold::HitStop);
    holding = RestoreTime = false;
}

// --- sound switches -----------------------------------------------------------------

AudioManager* AudioManager::MyInstance() { return ActiveScene().Instance<AudioManager>(); }

void AudioManager::Awake() {
    sfxTrue = 1;
    musicTrue = 1;
}

void AudioManager::Update() {
    auto& store = Rt().store();
    sfxTrue = keys::Get(store, keys::sfxBit);
    musicTrue = keys::Get(store, keys::musicBit);
    for (auto& o : ActiveScene().objects()) {
        if (!o->activeInHierarchy()) continue;
        bool sfx = o->name == "Audio", music = o->name == "Music";
        if (!sfx && !music) continue;
        bool on = sfx ? sfxTrue == 1 : musicTrue == 1;
        for (auto* c : o->children())
            if (c->activeSelf() != on) c->SetActive(on);
    }
}

// --- scene music --------------------------------------------------------------------

void SceneMusic::Inspect(Inspector& in) {
    in.Field("clip", clip, RefKind::Sound);
    in.Field("volume", volume, 0.f, 1.f);
}

void SceneMusic::Update() {
    auto& rt = Rt();
    bool on = !rt.soundOn || rt.soundOn(SoundGroup::Music);
    if (on && voice_ < 0) voice_ = PlaySound(clip, SoundGroup::Music, volume, 1.f, true);
    else if (!on && voice_ >= 0) Stop();
}

void SceneMusic::Stop() {
    if (voice_ >= 0 && Runtime::HasCurrent()) Rt().audio().Stop(voice_);
    voice_ = -1;
}

void SceneMusic::OnDisable() { Stop(); }
void SceneMusic::OnDestroy() { Stop(); }

void RegisterMapPlayComponents(ComponentRegistry& r) {
    r.Add<SceneMusic>();
    r.Add<GameManager>();
    r.Add<Manager>();
    r.Add<RespawnInfo>();
    r.Add<Pause>();
    r.Add<StopTime>();
    r.Add<AudioManager>();
}

}  // namespace vb
