#pragma once
// The play of one map: the game manager (first-run redirect, checkpoint, respawn), the
// tally of gold, arrows, secrets, chests and boss chests with its counters, the death
// panel, the pause menu, the hit stop and the sound switches.
#include <string>

#include "level/map_hooks.hpp"
#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"
#include "player/respawn_hooks.hpp"

namespace vb {

// Leaves for a scene through the map's loading screen, or straight away where a scene
// has none; a map opened from its file without an index is read again from the file.
void LoadThroughLoadingScreen(int sceneIndex);

// Plays the sound source held by a child object; silent when the object is absent or
// switched off by the sound switches.
void PlaySoundOf(const Ref<GameObject>& holder);

class GameManager : public CheckpointHost {
public:
    VB_COMPONENT(GameManager)
    static GameManager* MyInstance();
    void Inspect(Inspector&) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    int life() const override { return life_; }
    GameObject* currentCheckpoint() const override { return checkpoint_.get(); }
    void SetCurrentCheckpoint(GameObject* checkpoint) override;
    void RespawnPlayer() override;

    void NewScena(const std::string& nameGameLvl);
    void ExitGame();
    void RestartLvl();

    // Tuning values.
    Vec3 popupStartPos;
    std::string playerRespawn = "Hero";
    // Where the new hero appears above the checkpoint's point, so he lands on its ground.
    Vec2 respawnOffset{0, 0.5f};
    WidgetRef blackScreen{"BlackScreen"};

    int firstTime = 0;
    Ref<GameObject> player;
    int life_ = 99;
    bool redirected = false;  // this start went to the first-run scene instead
    int respawns = 0;
    float blackOpacity = 0;

private:
    Ref<GameObject> checkpoint_;
};

class Manager : public LevelTallyHost {
public:
    VB_COMPONENT(Manager)
    static Manager* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void FixedUpdate() override;

    void ChangeScoreCoins(int coinValueGold) override;
    void ChangeScoreQuiver(int quiverValue) override;
    int QuiverCount() const override { return scoreQuiver; }
    void SpendArrow() override;
    void CountSecretPlaced() override { ++secretPleaceCount; }
    void CountSecretFound() override { ++yourSecreatPleaceCount; }
    void CountChestPlaced() override { ++chestCount; }
    void CountChestOpened() override { ++yourChestCount; }
    void CountBossChest(int act) override;

    WidgetRef textGold{"TextGold"}, textArrows{"TextArrows"};
    int scoreQuiver = 0;
    int boostQuiver = 0;
    int scoreGold = 0;
    int secretPleaceCount = 0, yourSecreatPleaceCount = 0;
    int chestCount = 0, yourChestCount = 0;
    int endBossAct1 = 0, endBossAct2 = 0, endBossAct3 = 0;

private:
    void ShowGold();
};

class RespawnInfo : public DeathPanelHost {
public:
    VB_COMPONENT(RespawnInfo)
    static RespawnInfo* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void ShowPanel(bool shown) override;
    void Yes();
    void No();

    WidgetRef panel{"DeathPanel"}, yesButton{"Yes"}, noButton{"No"}, offline{"Offline"};
    int respawnTrue = 0;
};

class Pause : public Behaviour {
public:
    VB_COMPONENT(Pause)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The keyboard's and gamepad's pause: pauses, steps back out of the options and
    // credits, and resumes.
    void Toggle();
    void clickPause();
    void closePause();
    void openOptions();
    void openCredits();
    void backButton();
    void backButtonCredits();
    // The licences, beside the credits on the options screen.
    void openLicenses();
    void Click_MainMenu(int lvl);
    void RestartLvl();

    WidgetRef pauseButton{"ButtonPause"}, pasueWindow{"PauseWindow"}, options{"OptionsPanel"}, credits{"CreditsPanel"},
        licenses{"LicensesPanel"}, buttonBack{"ButtonBack"}, mainMenu{"ButtonMainMenu"},
        resetMap{"ButtonRestart"};
    Ref<GameObject> clickButton, backButtons;
    // The scene the main-menu button leaves for.
    int menuScene = 0;
    bool paused = false;

private:
    Ref<GameObject> services_[4];
    void Leave();
    void ControlsAside();
};

// The hit stop: the whole game slows to `ChangeTime` and climbs back to normal speed
// at `RestoreSpeed` per second once `Delay` real seconds have passed. It sits on the
// hero, so it gives the speed back when the hero goes while it holds it.
class StopTime : public HitStopHost {
public:
    VB_COMPONENT(StopTime)
    void TimeStop(float ChangeTime, float RestoreSpeed, float Delay) override;
    void FixedUpdate() override;
    void OnDestroy() override;

    float Speed = 0;
    bool RestoreTime = false;
    bool holding = false;  // slowed, waiting for the delay

private:
    SequenceId delay_;
    void Write(float scale);
    Sequence RestoreAfter(float delay);
};

class AudioManager : public Behaviour {
public:
    VB_COMPONENT(AudioManager)
    static AudioManager* MyInstance();
    void Awake() override;
    void Update() override;
    int sfxTrue = 1, musicTrue = 1;
};

// The music of a scene without the map systems (the menu, the first run): it plays
// while the music switch is on and follows the switch as the player changes it.
class SceneMusic : public Behaviour {
public:
    VB_COMPONENT(SceneMusic)
    void Inspect(Inspector&) override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool playing() const { return voice_ >= 0; }
    std::string clip = "music_act1";
    float volume = 0.5f;

private:
    int voice_ = -1;
    void Stop();
};

void RegisterMapPlayComponents(ComponentRegistry& r);

}  // namespace vb
