#pragma once
// The end of a map: the exit zone that stops play and unlocks the next map, and the
// end screen that adds the bonus, counts the gold up, offers doubling it, keeps the
// map's records and leaves for the next map, the menu or the same map again.
//
// Every map has its own end screen; they differ only in the row of kEndMaps (record
// keys, what they show, which music they stop), so one class serves them all and
// keeps each one's name.
#include <optional>
#include <string>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"

namespace vb {

class Manager;

// What differs between the end screens of the maps.
struct EndMapVariant {
    const char* className;  // "EndMap" for 1-1, "EndMap1_2" .. "EndMap3_8"
    int map;                // map number 1..36
    int act, mapInAct;
    int bossAct;            // 0 on ordinary maps: the act whose boss chest is the record
    int nextScenaLoad;      // the map unlocked and loaded next; 0 after the last map
    bool noInternetToggle;  // hides the next-map button while offline
    int musicSources;       // 1 (act 1) or 3 (acts 2 and 3: the act music and two backgrounds)
};

// The row of a map number, or none outside 1..36.
std::optional<EndMapVariant> EndMapFor(int mapNumber);

class PopupMap : public Behaviour {
public:
    VB_COMPONENT(PopupMap)
    static PopupMap* MyInstance();
    void Inspect(Inspector&) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(class Collider2D& other) override;

    // The in-play controls and hero panel, hidden at the end.
    WidgetRef attackBow{"ButtonBow"}, pause{"ButtonPause"}, panelHero{"PanelHero"}, jump{"ButtonJump"},
        attack{"ButtonAttack"}, padMove{"PadMove"}, dash{"ButtonDash"};
    WidgetRef EndImage{"EndImage"};
    int scoreGold = 0;  // the wallet when the map began
    bool victory = false;
    float opacityEndMap = 0;
    bool opacityEndMapIsTrue = false;
    int exits = 0;  // times the exit fired (once per map)

private:
    int written_ = -1;  // the wallet value last written
    void Controls(bool shown);
    void WriteWallet();
};

class EndMap : public Behaviour {
public:
    VB_COMPONENT(EndMap)
    static EndMap* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    // The screen comes up: bonus, count-up, captions.
    void Show();
    bool shown() const { return shown_; }
    void UpdateText(int newValue);
    void x2Coins();
    void Click_NextLvl();
    void Click_MainMenu(int lvl);
    void RestartLvl();

    // The map this screen ends; 0 takes it from the scene's index. The next map comes
    // from the table unless the placement names one, and is 0 (none) when the game has
    // no such map or the map is a draft.
    int mapNumber = 0;
    int nextScenaLoadSet = 0;
    EndMapVariant variant() const;
    int nextScenaLoad() const { return variant().nextScenaLoad; }

    Ref<GameObject> VictorySound, ButtonSound, MusicAct, EndCoins, musicBackground1, musicBackground2;
    WidgetRef screen{"EndScreen"}, gold{"TextEndGold"}, secretPleace{"TextSecrets"}, chests{"TextChests"},
        doubleGold{"TextDoubleGold"}, bonusGoldText{"TextBonusGold"};
    WidgetRef nextMap{"NextMap"}, mainMenu{"MainMenu"}, resetMap{"ResetMap"}, x2Button{"X2Button"},
        NoInternet{"NoInternet"};
    // Shown on a draft's end screen: what it earned is not kept.
    WidgetRef draftNote{"TextDraftNote"};
    int menuScene = 0;

    bool x2True = false;
    int bonusGold = 0;
    int shownGold = 0;   // the figure the count-up last wrote
    int countSteps = 0;  // steps of the last count-up
    bool counting = false;
    bool leaving = false;
    static constexpr int CountFPS = 30;
    static constexpr float Duration = 2.5f;
    static constexpr int Value = 0;
    static constexpr float Strength = 0.3f;
    static constexpr float Speed = 2.f;

private:
    bool shown_ = false;
    bool musicStopped_ = false;
    bool reviewAsked_ = false;
    SequenceId count_, pulse_;
    Sequence CountTo(int newValue);
    Sequence Pulse();
    void WriteRecords();
    void Prelude();
    void ExitButtons(bool usable);
};

// "N0": a whole number with group separators (1,234,567).
std::string FormatN0(int value);

void RegisterLevelEndComponents(ComponentRegistry& r);

}  // namespace vb
