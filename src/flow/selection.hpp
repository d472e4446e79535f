#pragma once
// Act and map selection: which act panels show, which map buttons are unlocked and
// which treasure and tavern buttons can be used, all from the one progress number
// "lvlAt"; and per map a record panel that shows the best chests and secrets (or the
// boss kill) and takes the copies the end screen compares a new run against.
//
// The per-map record classes (LvlMap for 1-1, LvlMap1_2 .. LvlMap3_8) differ only in
// their map number and whether it is a boss map, so they are one class and a table:
// LvlMapOf<N> gives each its level-data name.
#include <array>
#include <string>
#include <vector>

#include "platform/loader.hpp"
#include "platform/ui.hpp"

namespace vb {

class Acts : public Behaviour {
public:
    VB_COMPONENT(Acts)
    static Acts* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;

    // The act panels and the locks over acts 2 and 3 (widget names).
    WidgetRef act1, act2, act3, act2Lock, act3Lock;
};

class LvlManager : public Behaviour {
public:
    VB_COMPONENT(LvlManager)
    static LvlManager* MyInstance();
    static constexpr int kChests = 5, kTaverns = 6;
    void Inspect(Inspector&) override;
    void Start() override;

    // Map buttons and their locks, index k for map number k + 1. The level data names
    // them by a prefix and the map number ("Map" gives Map1 .. Map36).
    std::vector<WidgetRef> lvlButtons, lvlLock;
    std::array<WidgetRef, kChests> chests;
    std::array<WidgetRef, kTaverns> taverns;

    // The unlocking thresholds: button k of each kind becomes usable at this "lvlAt".
    static constexpr std::array<int, kChests> kChestAt{3, 7, 17, 21, 33};
    static constexpr std::array<int, kTaverns> kTavernAt{5, 10, 19, 24, 32, 35};

private:
    std::string buttonPrefix_ = "Map", lockPrefix_ = "MapLock", chestPrefix_ = "Chest", tavernPrefix_ = "Tavern";
    int mapCount_ = 36;
};

// Level-data names of the per-map record classes, index map number - 1.
inline constexpr std::array<const char*, 36> kLvlMapNames{
    "LvlMap", "LvlMap1_2", "LvlMap1_3", "LvlMap1_4", "LvlMap1_5", "LvlMap1_6",
    "LvlMap1_7", "LvlMap1_8", "LvlMap1_9", "LvlMap1_10", "LvlMap1_11", "LvlMap1_12",
    "LvlMap1_13", "LvlMap1_14", "LvlMap2_1", "LvlMap2_2", "LvlMap2_3", "LvlMap2_4",
    "LvlMap2_5", "LvlMap2_6", "LvlMap2_7", "LvlMap2_8", "LvlMap2_9", "LvlMap2_10",
    "LvlMap2_11", "LvlMap2_12", "LvlMap2_13", "LvlMap2_14", "LvlMap3_1", "LvlMap3_2",
    "LvlMap3_3", "LvlMap3_4", "LvlMap3_5", "LvlMap3_6", "LvlMap3_7", "LvlMap3_8",
};

class LvlMap : public Behaviour {
public:
    VB_COMPONENT(LvlMap)
    LvlMap() = default;
    explicit LvlMap(int mapNumber) : map_(mapNumber) {}
    // The 1-1 panel, found on first use.
    static LvlMap* MyInstance();
    void Inspect(Inspector&) override;
    void Update() override;

    int mapNumber() const { return map_; }
    bool bossMap() const;

    // Ordinary maps.
    WidgetRef secretPleace, chests;
    int secretPleaceInMap = 0, chestInMap = 0;
    int chestCountOld = 0, secretCountOld = 0;
    // Boss maps.
    WidgetRef deadthBoss;
    int bossInMap = 1;
    int deadthBossCountOld = 0;
    // The panel the records show on; they refresh only while it is shown.
    WidgetRef panel;

private:
    int map_ = 1;
};

template <int N>
class LvlMapOf : public LvlMap {
public:
    static_assert(N >= 2 && N <= 36);
    static constexpr const char* kTypeName = kLvlMapNames[N - 1];
    LvlMapOf() : LvlMap(N) {}
    const char* TypeName() const override { return kTypeName; }
};

// The first-run scene: a short welcome over a patch of ground to try the moves on,
// and a way on to the menu.
class FirstRunScene : public Behaviour {
public:
    VB_COMPONENT(FirstRunScene)
    void Inspect(Inspector&) override;
    void Start() override;
    // The keyboard's Return and the pause key (Escape, the pad's Start) press Continue:
    // the arrows, Space and the pad's A play the hero here, and a player without a
    // mouse must not be kept on this scene.
    void Update() override;
    void Continue();
    int menuScene = 0;

private:
    std::string continueButton_ = "ButtonContinue";
};

// The first-run scene's index.
inline constexpr int kFirstRunScene = 37;

// Selection and the record panels.
void RegisterSelectionComponents(ComponentRegistry& r);
// The above and the loading screen with the frame-rate set-up (loading.hpp).
void RegisterSelectionAndLoading(ComponentRegistry& r);

}  // namespace vb
