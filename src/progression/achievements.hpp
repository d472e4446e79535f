#pragma once
// Achievements: 40 of them on five pages, each watching one lifetime counter of the
// store, with a progress bar toward its target and, once the target is reached, a claim
// that pays a fixed amount of gold into the wallet once.
//
// The 40 classes (AchievSlimes, AchievSlimes2, ... AchievCollectEndGame) share one
// design and differ by the row of kAchievements, so they are one class and a table;
// AchievementOf<I> gives each its level-data name. AchievManagerPorgress mirrors the
// counters, AchievementManager turns the pages, AchievementNotice tells the player when
// one has just been earned, wherever that happens.
//
// A claim writes its claimed flag and the gold in one store transaction: a crash or a
// quit cannot leave the gold paid without the flag or the other way round, and a cloud
// restore, which carries neither counters nor claims, cannot open a claim again.
//
// Counters raised only in maps are read when the menu is made; those the menu itself
// raises (items from the shops and treasures, spins of the taverns' wheels) are read
// every frame, so a wheel spun on the map list is counted before the player leaves.
#include <array>
#include <deque>
#include <string>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"
#include "progression/keys.hpp"

namespace vb {

struct AchievementRow {
    const char* className;
    const keys::IntKey* counter;
    const keys::IntKey* claimed;
    int target;     // achiveCountMax unless the level data says otherwise
    int gold;       // goldAchiev likewise
    bool live;      // reads its counter every frame, not only on creation
    const char* title;
    const char* description;
};

inline constexpr int kAchievementCount = 40;
inline constexpr int kAchievementPages = 5;
inline constexpr int kAchievementsPerPage = 8;
// In page order: eight to a page. The boss, item and end-of-game targets carry no
// number in their claimed keys; they are one defeat (five for the repeats), one item,
// and every item a player can obtain besides the ones he starts with.
inline constexpr std::array<AchievementRow, kAchievementCount> kAchievements{{
    AchievementRow{"AchievSlimes", &keys::killSlimes, &keys::ClaimedAchievSlime10, 10, 100, false, "Slime Squasher I", "Defeat 10 slimes"},
    AchievementRow{"AchievSlimes2", &keys::killSlimes, &keys::ClaimedAchievSlime50, 50, 300, false, "Slime Squasher II", "Defeat 50 slimes"},
    AchievementRow{"AchievSlimes3", &keys::killSlimes, &keys::ClaimedAchievSlime100, 100, 600, false, "Slime Squasher III", "Defeat 100 slimes"},
    AchievementRow{"AchievBats", &keys::killBats, &keys::ClaimedAchievBats10, 10, 100, false, "Bat Swatter I", "Defeat 10 bats"},
    AchievementRow{"AchievBats2", &keys::killBats, &keys::ClaimedAchievBats50, 50, 300, false, "Bat Swatter II", "Defeat 50 bats"},
    AchievementRow{"AchievBats3", &keys::killBats, &keys::ClaimedAchievBats100, 100, 600, false, "Bat Swatter III", "Defeat 100 bats"},
    AchievementRow{"AchievFrogs", &keys::killFrogs, &keys::ClaimedAchievFrogs10, 10, 100, false, "Frog Catcher I", "Defeat 10 frogs"},
    AchievementRow{"AchievFrogs2", &keys::killFrogs, &keys::ClaimedAchievFrogs50, 50, 300, false, "Frog Catcher II", "Defeat 50 frogs"},
    AchievementRow{"AchievFrogs3", &keys::killFrogs, &keys::ClaimedAchievFrogs100, 100, 600, false, "Frog Catcher III", "Defeat 100 frogs"},
    AchievementRow{"AchievDiePlayer", &keys::diePlayerMonster, &keys::ClaimedAchievDiePlayerMonster5, 5, 50, false, "Bruised", "Fall to enemies 5 times"},
    AchievementRow{"AchievDiePlayer2", &keys::diePlayerMonster, &keys::ClaimedAchievDiePlayerMonster25, 25, 150, false, "Battered", "Fall to enemies 25 times"},
    AchievementRow{"AchievDiePlayer3", &keys::diePlayerMonster, &keys::ClaimedAchievDiePlayerMonster50, 50, 300, false, "Unbroken", "Fall to enemies 50 times"},
    AchievementRow{"AchievDiePlayerTrap", &keys::diePlayerTrap, &keys::ClaimedAchievDiePlayerTrap5, 5, 50, false, "Careless", "Fall to traps 5 times"},
    AchievementRow{"AchievDiePlayerTrap2", &keys::diePlayerTrap, &keys::ClaimedAchievDiePlayerTrap25, 25, 150, false, "Reckless", "Fall to traps 25 times"},
    AchievementRow{"AchievDiePlayerTrap3", &keys::diePlayerTrap, &keys::ClaimedAchievDiePlayerTrap50, 50, 300, false, "Trap Tester", "Fall to traps 50 times"},
    AchievementRow{"AchievKillFirstBoss", &keys::killFirstBoss, &keys::ClaimedAchievKillFirstBoss, 1, 500, false, "First Crown", "Defeat the boss of act 1"},
    AchievementRow{"AchievKillFirstBoss2", &keys::killFirstBoss, &keys::ClaimedAchievKillFirstBoss5, 5, 1500, false, "First Crown, Again", "Defeat the boss of act 1 five times"},
    AchievementRow{"AchievKilllSecondBoss", &keys::killSecondBoss, &keys::ClaimedAchievKillSecondBoss, 1, 800, false, "Second Crown", "Defeat the boss of act 2"},
    AchievementRow{"AchievKilllSecondBoss2", &keys::killSecondBoss, &keys::ClaimedAchievKillSecondBoss5, 5, 2000, false, "Second Crown, Again", "Defeat the boss of act 2 five times"},
    AchievementRow{"AchievKilllThirdBoss", &keys::killThirdBoss, &keys::ClaimedAchievKillThirdBoss, 1, 1000, false, "Third Crown", "Defeat the boss of act 3"},
    AchievementRow{"AchievKilllThirdBoss2", &keys::killThirdBoss, &keys::ClaimedAchievKillThirdBoss5, 5, 2500, false, "Third Crown, Again", "Defeat the boss of act 3 five times"},
    AchievementRow{"AchievCollectGoldChest", &keys::collectGoldChest, &keys::ClaimedAchievcollectGoldChest10, 10, 150, false, "Chest Opener I", "Open 10 chests"},
    AchievementRow{"AchievCollectGoldChest2", &keys::collectGoldChest, &keys::ClaimedAchievcollectGoldChest20, 20, 300, false, "Chest Opener II", "Open 20 chests"},
    AchievementRow{"AchievCollectGoldChest3", &keys::collectGoldChest, &keys::ClaimedAchievcollectGoldChest30, 30, 500, false, "Chest Opener III", "Open 30 chests"},
    AchievementRow{"AchievCollectGold", &keys::collectGoldLvl, &keys::ClaimedAchievcollectGoldLvl1000, 1000, 100, false, "Gold Gatherer I", "Bring 1000 gold out of won maps"},
    AchievementRow{"AchievCollectGold2", &keys::collectGoldLvl, &keys::ClaimedAchievcollectGoldLvl2500, 2500, 250, false, "Gold Gatherer II", "Bring 2500 gold out of won maps"},
    AchievementRow{"AchievCollectGold3", &keys::collectGoldLvl, &keys::ClaimedAchievcollectGoldLvl5000, 5000, 500, false, "Gold Gatherer III", "Bring 5000 gold out of won maps"},
    AchievementRow{"AchievCollectSecrets", &keys::collectSecrets, &keys::ClaimedAchievcollectSecrets10, 10, 200, false, "Seeker I", "Find 10 secret places"},
    AchievementRow{"AchievCollectSecrets2", &keys::collectSecrets, &keys::ClaimedAchievcollectSecrets20, 20, 400, false, "Seeker II", "Find 20 secret places"},
    AchievementRow{"AchievCollectSecrets3", &keys::collectSecrets, &keys::ClaimedAchievcollectSecrets30, 30, 600, false, "Seeker III", "Find 30 secret places"},
    AchievementRow{"AchievCollectSpins", &keys::collectSpins, &keys::ClaimedAchievcollectSpins3, 3, 100, true, "Lucky I", "Spin a fortune wheel 3 times"},
    AchievementRow{"AchievCollectSpins2", &keys::collectSpins, &keys::ClaimedAchievcollectSpins6, 6, 200, true, "Lucky II", "Spin a fortune wheel 6 times"},
    AchievementRow{"AchievCollectSpins3", &keys::collectSpins, &keys::ClaimedAchievcollectSpins12, 12, 400, true, "Lucky III", "Spin a fortune wheel 12 times"},
    AchievementRow{"AchievCollectFirstWeapon", &keys::collectAllWeapon, &keys::ClaimedAchievcollectFirstWeapon, 1, 100, true, "Armed", "Obtain a new weapon"},
    AchievementRow{"AchievCollectAllWeapon", &keys::collectAllWeapon, &keys::ClaimedAchievcollectAllWeapon, 6, 1000, true, "Weapon Master", "Obtain every weapon"},
    AchievementRow{"AchievCollectFirstArmor", &keys::collectAllArmor, &keys::ClaimedAchievcollectFirstArmor, 1, 100, true, "Clad", "Obtain a new armor"},
    AchievementRow{"AchievCollectAllArmor", &keys::collectAllArmor, &keys::ClaimedAchievcollectAllArmor, 7, 1000, true, "Armor Master", "Obtain every armor"},
    AchievementRow{"AchievCollectFirstRune", &keys::collectAllRunes, &keys::ClaimedAchievcollectFirstRune, 1, 100, true, "Inscribed", "Obtain a rune"},
    AchievementRow{"AchievCollectAllRunes", &keys::collectAllRunes, &keys::ClaimedAchievcollectAllRunes, 12, 1000, true, "Rune Master", "Obtain every rune"},
    AchievementRow{"AchievCollectEndGame", &keys::collectEndGame, &keys::ClaimedAchievcollectEndGame, 1, 3000, false, "The Veil Lifted", "Finish the game"},
}};
// The row of a class name, or -1.
int AchievementIndex(const std::string& className);

class AchievManagerPorgress : public Behaviour {
public:
    VB_COMPONENT(AchievManagerPorgress)
    static AchievManagerPorgress* MyInstance();
    void Start() override { Refresh(); }
    void Update() override { Refresh(); }
    void Refresh();
    int killSlimesCount = 0, killBatsCount = 0, killFrogsCount = 0, diePlayerMonster = 0, diePlayerTrap = 0,
        killFirstBoss = 0, killSecondBoss = 0, killThirdBoss = 0, collectGoldChest = 0, collectSecrets = 0,
        collectSpins = 0, collectGoldLvl = 0, collectAllWeapon = 0, collectAllArmor = 0, collectAllRunes = 0,
        collectEndGame = 0;
    // The mirrored value of a counter key.
    int CountOf(const keys::IntKey& counter) const;
};

class AchievementManager : public Behaviour {
public:
    VB_COMPONENT(AchievementManager)
    static AchievementManager* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void NextPage();
    void LastPage();

    std::array<WidgetRef, kAchievementPages> pages;  // page1 .. page5
    WidgetRef nextPage, lastPage, numberPage;
    Ref<GameObject> ButtonSound;
    int pageChange = 1, page = 1;
};

class Achievement : public Behaviour {
public:
    VB_COMPONENT(Achievement)
    Achievement() = default;
    explicit Achievement(int index);
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    // Bound to the claim button.
    void claimButtonFinish();

    const AchievementRow& row() const { return kAchievements[static_cast<size_t>(index_)]; }
    bool claimed() const;
    // Locked, claimable or complete, as shown.
    enum class State { Locked, Claimable, Complete };
    State state() const;

    WidgetRef lockButton, claimButton, complete, progressBar, textCount, goldCount, title, description;
    Ref<GameObject> claimedSound;
    int achiveCountMax = 1;
    int goldAchiev = 0;
    int achiveCount = 0;

private:
    int index_ = 0;
    int Counter() const;
};

template <int I>
class AchievementOf : public Achievement {
public:
    static_assert(I >= 0 && I < kAchievementCount);
    static constexpr const char* kTypeName = kAchievements[I].className;
    AchievementOf() : Achievement(I) {}
    const char* TypeName() const override { return kTypeName; }
};

// "Achievement earned" for a few seconds when a counter reaches the target of an
// achievement not claimed yet, in a map or in the menu. Builds its own banner.
class AchievementNotice : public Behaviour {
public:
    VB_COMPONENT(AchievementNotice)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    float showSeconds = 3.f;
    std::string sound = "achievement";
    // Titles waiting to be shown, the first one showing.
    std::deque<std::string> queue;
    float shownFor = 0;

private:
    std::array<int, kAchievementCount> seen_{};
    WidgetRef banner_{"AchievementNotice"}, text_{"AchievementNoticeText"};
    void Build();
    // Puts the banner where it hides no title or text of the screen under it.
    void Place();
};

// How many achievements have reached their target (claimed or not) and how many are
// claimed, from the store.
struct AchievementTally {
    int earned = 0, claimed = 0;
};
AchievementTally CountAchievements(SettingsStore& store);

void RegisterAchievementComponents(ComponentRegistry& r);

}  // namespace vb
