#pragma once
// The menu scene: the screen director `StartManager`, the start button of the pre-map
// panel, the quick menu with its panels, the red dots and the stats screen.
//
// Screens are widgets of data/ui/menu.json (made by tools/gen_menu.py), named by the
// tuning values of the MenuSystems template. A screen operation shows its elements and
// hides the other elements of the director's table, so exactly one screen is up.
//
// Hanging a new screen on the menu:
//   - A screen of its own (reached from a button of another screen): lay it out in
//     tools/gen_menu.py as a panel hidden at start, add a WidgetRef element for it to
//     StartManager (Inspect and the table in Elements()), and an operation that shows
//     it with the top bar (Coins, ButtonsOptions, back), as GiftInfo does. Back then
//     leads to the main menu by itself; give Back a branch if it should lead elsewhere.
//   - A quick-menu entry (reached from the map lists' side menu): lay out the entry
//     button, its panel (with its own back button) and the content in gen_menu.py,
//     then add a row to QuickMenu::entries_ in QuickMenu::Start. Opening shows the
//     panel and the content, hides the menu's back button; closing undoes it.
//   The gift and achievement screens (tools/gen_rewards.py) hang both ways: the main
//     menu's gift button and the quick menu's entries open them, their own back
//     buttons close them. The taverns and treasures open from their map-list buttons.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/loader.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"
#include "progression/keys.hpp"
#include "progression/menu_support.hpp"

namespace vb {

class StartManager : public Behaviour {
public:
    VB_COMPONENT(StartManager)
    static StartManager* MyInstance();
    void Inspect(Inspector&) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // Screen operations (bound to the menu's buttons).
    void Start_Manager();
    void MainMenu();
    void StartButtonManager();  // the act selection
    void SetAct1();
    void SetAct2();
    void SetAct3();
    void lvl();  // the pre-map panel over act 1's maps
    void lvlII();
    void lvlIII();
    void Option();
    void CreditsOption();
    void LiceniciesOption();
    void Equimpent();  // the equipment screen, from the main menu
    void WeaponEqu();  // ... from the pre-map panel, on a tab
    void SkinsEqu();
    void RuneEqu();
    void GiftInfo();
    void AchievOpen();
    void Back();
    // The stats screen, behind the main menu's Stats button.
    void StatsOpen();
    // Desktop: quitting, and the question Escape asks on the main menu.
    void QuitGame();
    void AskQuit();
    void CancelQuit();
    // What the back key (Escape, Backspace, the pad's B) does on the screen shown now.
    void BackKey();

    // The open screen as the run report names it: "main", "acts", "maps1".."maps3",
    // "premap", "equipment", "options", "credits", "licenses", "gift", "achievements",
    // "stats", the quick menu's "quick" (its list) and its panels ("quick-equipment",
    // ...), and "quit" while the question is asked.
    std::string ScreenName();

    // Elements (widget names in the level data).
    WidgetRef GameName, StartGame, ButtonsOptions, Options, Credits, Licenses, Coins, Equ, Equipments, Like,
        privacyPolicy, Stat, Acts, lvl1, lvl2, lvl3, equMenu, back, gift, giftInfo, achiev;
    // Elements of this build beyond the table: the hero in his outfit beside the main
    // menu, the outside services' corner (cloud, rating and privacy links), the stats
    // screen, the Quit button and the question before quitting.
    WidgetRef heroLook, heroLookPicture, heroLookName, servicesCorner, statsScreen, quitButton, quitDialog, quitYes, quitNo;
    // The gift's and the achievements' own back buttons: those screens bring theirs.
    WidgetRef giftBack, achievBack;
    // The act buttons of the act selection, the credits and licences buttons of the
    // options screen, and the map buttons ("Map" + n).
    WidgetRef act1Button, act2Button, act3Button, optionsCredits, optionsLicenses, creditsBack, licensesBack;
    std::string mapButtonPrefix = "Map";
    MenuSound clickButton, backButton;
    // Desktop builds offer Quit; a phone's build leaves it out.
    bool canQuit = true;

    // Navigation flags.
    bool lvlBack = false, act1 = false, act2 = false, act3 = false, equMenuBool = false, creditsBool = false,
         LicensesBool = false, startEquMenu = false;
    // Fades.
    bool MainMenuTrue = false, ActsTrue = false, lvl1True = false, lvl2True = false, OptionsTrue = false,
         CreditsTrue = false, LicensesTrue = false, EquipmentsTrue = false, giftInfoTrue = false;
    float opacityGameName = 0, opacityMainMenu = 0, opacityPlayButton = 0, opacityAct1 = 0, opacityAct2 = 0,
          opacityOptions = 0, opacityCredits = 0, opacityLicenses = 0, opacityEquipments = 0, opacityGiftInfo = 0;

    // The map whose pre-map panel was last open: kept across scenes (the player comes
    // back to that act's map list) until the game quits.
    static inline int lvlMapCountOpen = 0;

private:
    std::vector<WidgetRef*> Elements();
    // Shows `shown`, leaves `untouched` as they are and hides every other element.
    void ShowOnly(std::initializer_list<WidgetRef*> shown, std::initializer_list<WidgetRef*> untouched = {});
    void Click();
    void BackSound();
    void Fades(float dt);
    void MapButtons();
    void HideQuickMenu();
};

// Remembers the map chosen in a map list and starts it from the pre-map panel.
class StartButton : public Behaviour {
public:
    VB_COMPONENT(StartButton)
    static StartButton* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;

    void lvlCountButton(int lvl);
    // Starts the chosen map; false (and nothing changed) when it cannot be started.
    bool startLvlButton();
    // Unlocked, within the maps a button can choose, and the game has its scene.
    bool Playable(int lvl) const;

    WidgetRef startButton;
    // The highest map number a map button can choose (the Part's `start` list).
    int start = keys::kMapCount;
    // The menu's music is the scene's (SceneMusic), stopped as the map starts.
    MenuSound startGame;
    int LvlMap = 0;
    // A map was started: the menu under the loading screen takes no more keys.
    bool leaving = false;
};

// The side menu of the map lists: a button that slides out a list of shortcuts, each
// opening a panel over the map list.
class QuickMenu : public Behaviour {
public:
    VB_COMPONENT(QuickMenu)
    static QuickMenu* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    void startQucikMenu();
    void endQucikMenu();
    void startQucikEqu();
    void startQucikAchvi();
    void startQucikGift();
    void startQucikOption();
    void backQucikEqu();
    void backQucikAchvi();
    void backQucikGift();
    void backQucikOption();
    void StartEquWeaponQuickMenu();
    void StartEquArmorQuickMenu();
    void StartEquRuneQuicMenu();

    // The open panel's entry name ("equipment", "achievements", "gift", "options"), or
    // empty.
    std::string OpenPanel() const;
    bool listOpen() const;
    // Closes whatever the quick menu has open (the back key); false when nothing was.
    bool BackKey();

    WidgetRef effectRightQucikOption, effectLeftQucikOption, menuStart, listOption, qucikEqu, qucikAchvi, qucikGift,
        qucikOption, Equipment, Achiev, giftInfo, Options, backManager;
    // The back buttons of the contents that bring their own (achievements, gift).
    WidgetRef achievBack, giftBack;
    bool equMenuQickWeapon = false, equMenuQickSkin = false, equMenuQickRunes = false;
    MenuSound clickButtonSound, backButtonSound;
    int openGiftInfoAtLvl = 0, blockGiftInfoAtLvl = 0;
    // How long the list takes to slide in or out.
    float slideTime = 0.2f;

private:
    struct Entry {
        std::string name;
        WidgetRef button, panel, content, close;
        std::function<void()> onOpen;   // extra work of the Part's operation
        std::function<void()> onClose;
    };
    std::vector<Entry> entries_;
    bool firstFrame_ = true;
    bool sliding_ = false;
    // A panel is open. What it covers comes back as it was: the list's button, and the screen's back
    // button (the main menu, under the gift that opens by itself, has none).
    bool panelOpen_ = false, buttonWasShown_ = false, backWasShown_ = true;
    Entry* Find(const std::string& name);

public:
    // Opens or closes an entry's panel by its name (the operations above).
    void Open(const std::string& name);
    void Close(const std::string& name);

private:
    Sequence Slide(bool opening);
};

// Red dots pointing at sections not yet visited and items just received. Each counts
// the menu entries before its section was first opened (the quick menu writes 2 when
// it is opened), and shows its dot through the first visit.
class RedIconWeapons : public Behaviour {
public:
    VB_COMPONENT(RedIconWeapons)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    WidgetRef redIconWeapon;
};

class RedIconRunes : public Behaviour {
public:
    VB_COMPONENT(RedIconRunes)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    WidgetRef redIconRune;
};

class RedIconAchiv : public Behaviour {
public:
    VB_COMPONENT(RedIconAchiv)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    WidgetRef redIconAchiv;
};

class RedIconGift : public Behaviour {
public:
    VB_COMPONENT(RedIconGift)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    WidgetRef redIconGift;
};

class RedIconMenuStart : public Behaviour {
public:
    VB_COMPONENT(RedIconMenuStart)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    WidgetRef redIconMenuLeft;
};

// The lifetime figures behind the main menu's Stats button, read from the counters.
class MenuStats : public Behaviour {
public:
    VB_COMPONENT(MenuStats)
    void Inspect(Inspector&) override;
    void Update() override;
    WidgetRef panel, text;
    // The figures as shown, one "label: value" a line.
    static std::string Figures(SettingsStore& store);
};

void RegisterMenuComponents(ComponentRegistry& r);

}  // namespace vb
