// The menu scene: where it opens, how its screens lead back, the fade that holds the
// main menu's buttons, the gift that opens once, the red dots, the keyboard and gamepad,
// quitting, and the start of a map.
#include <gtest/gtest.h>

#include <map>

#include "progression/equipment_screens.hpp"
#include "progression/shops.hpp"
#include "tests/progression/menu_fixture.hpp"

namespace vb::test {
namespace {

// Drives the menu scene by clicks, keys, pad buttons and direct calls to its managers, and follows
// it by the screen name StartManager reports. The main menu's buttons are dead until their fade is
// over, so tests that press them wait with MainMenuReady, while others jump straight to a map list
// with SetAct1. StartManager::lvlMapCountOpen is static and outlives a scene and a game; MenuPlay
// sets it to 0 when built and when destroyed, which keeps one test from choosing the opening
// screen of the next. Progress lives in the fixture's store, so reloading the scene acts as a
// later visit by the same player.
TEST(MenuStart, OpensTheMapListOfTheActLastPreparedOrTheMainMenu) {
    // The rows sit on both sides of the act borders: maps 1 to 13 open act 1, 14 to 27 act 2 and
    // 28 to 36 act 3. Zero, a negative number and 37 belong to no act and fall back to the main
    // menu.
    struct Case {
        int lastOpen;
        const char* screen;
    } cases[] = {{0, "main"},   {-4, "main"},  {1, "maps1"},  {13, "maps1"}, {14, "maps2"},
                 {27, "maps2"}, {28, "maps3"}, {36, "maps3"}, {37, "main"}};
    for (auto c : cases) {
        // The fixture's constructor resets the static to 0, so the value can only be set
        // afterwards, and the scene has to be loaded a second time to read it. With lvlAt at 36
        // all three acts are open.
        MenuPlay g(0, [&](MemoryStore& s) { keys::Set(s, keys::lvlAt, 36); });
        StartManager::lvlMapCountOpen = c.lastOpen;
        // The menu of the next visit: the value survives the scene change.
        g.rt().LoadSceneNow(0);
        g.Frames(2);
        EXPECT_EQ(g.Screen(), c.screen) << "back from map " << c.lastOpen;
    }
}

TEST(MenuStart, ClearsTheBoostsOfAVisitBefore) {
    // The boosts are stored before the scene loads, so it is the menu's own start that has to
    // clear them.
    MenuPlay g(0, [](MemoryStore& s) {
        keys::Set(s, keys::BoostHealth, 5);
        keys::Set(s, keys::BoostQuivers, 5);
        keys::Set(s, keys::BoostElixirCritChange, 0.05f);
        keys::Set(s, keys::BoostElixirCritDmg, 0.2f);
        keys::Set(s, keys::BoostHealthIcon, 1);
        keys::Set(s, keys::BoostElixirIcon, 1);
        keys::Set(s, keys::BoostQuiversIcon, 1);
    });
    // These five are read as whole numbers under their stored names. The two crit boosts are
    // fractions and are checked through their typed keys below.
    for (const char* k : {"BoostHealth", "BoostQuivers", "BoostHealthIcon", "BoostElixirIcon", "BoostQuiversIcon"})
        EXPECT_EQ(g.store.GetInt(k), 0) << k;
    EXPECT_EQ(keys::Get(g.store, keys::BoostElixirCritChange), 0.f);
    EXPECT_EQ(keys::Get(g.store, keys::BoostElixirCritDmg), 0.f);
}

TEST(MenuFade, TheMainMenusButtonsWorkOnlyOnceTheyCanBeSeen) {
    MenuPlay g;
    EXPECT_FALSE(g.W("StartGame").usable);
    EXPECT_FALSE(g.Click("StartGame")) << "pressed during the title's fade";
    // 0.8 is the opacity at which the buttons start to work; the fade must still be short of it
    // here.
    EXPECT_LT(g.W("StartGame").alpha, 0.8f);
    int frames = 0;
    // The wait should take 2 + 0.32 s, about 139 frames; the limit of 400 makes a fade that never
    // ends fail instead of hang. Counting starts after the fixture's two frames and the one Click
    // ran, which the tolerance of 0.1 s, six frames, absorbs.
    while (!g.W("StartGame").usable && frames < 400) {
        g.Frames(1);
        ++frames;
    }
    // The title takes 2 s (0.5 a second), then the buttons pass 0.8 at 2.5 a second.
    EXPECT_NEAR(frames / 60.0, 2.0 + 0.8 / 2.5, 0.1);
    EXPECT_TRUE(g.Click("StartGame"));
    EXPECT_EQ(g.Screen(), "acts");
}

// One walk through the screens: each click and the screen it leads to.
TEST(MenuBack, EveryScreenLeadsBackTheWayItCame) {
    // With lvlAt at 3 the list has map 2 unlocked, which the walk opens.
    MenuPlay g(0, [](MemoryStore& s) { keys::Set(s, keys::lvlAt, 3); });
    ASSERT_TRUE(g.MainMenuReady());
    const std::pair<const char*, const char*> walk[] = {
        {"StartGame", "acts"},
        {"Act1", "maps1"},
        {"Map2", "premap"},
        {"PreWeaponButton", "equipment"},
        {"Back", "premap"},          // the equipment opened on the pre-map panel leads back to it
        {"PreRuneSlot2", "equipment"},
        {"Back", "premap"},
        {"Back", "maps1"},           // from a pre-map panel to its act's list
        {"Back", "acts"},            // from a map list to the act selection
        {"Back", "main"},
    };
    // A step starts from the screen the step before led to, so a refused click ends the test
    // rather than failing the rest of the walk as well.
    for (auto [button, screen] : walk) {
        ASSERT_TRUE(g.Click(button)) << button;
        EXPECT_EQ(g.Screen(), screen) << "after " << button;
    }
    // Leaving the pre-map panel does not reset the number; a menu loaded now would open on act 1's
    // list.
    EXPECT_EQ(StartManager::lvlMapCountOpen, 2) << "the pre-map panel of map 2 was open";
    ASSERT_TRUE(g.MainMenuReady());
    const std::pair<const char*, const char*> options[] = {
        {"ButtonsOptions", "options"}, {"OptionsCredits", "credits"}, {"Back", "options"},
        {"OptionsLicenses", "licenses"}, {"Back", "options"},       {"Back", "main"},
        {"Equ", "equipment"}, {"Back", "main"}, {"Stats", "stats"}, {"Back", "main"},
    };
    for (auto [button, screen] : options) {
        // Buttons on the main menu have to wait for its fade. The rfind test asks whether the name
        // starts with "Options": OptionsCredits does and skips the wait, but ButtonsOptions does
        // not, as the word comes later in it.
        if (std::string(button) != "Back" && std::string(button).rfind("Options", 0) != 0) { ASSERT_TRUE(g.MainMenuReady()); }
        ASSERT_TRUE(g.Click(button)) << button;
        EXPECT_EQ(g.Screen(), screen) << "after " << button;
    }
    // The equipment was opened three times in this test, twice from the pre-map panel; those two
    // must not be reported as a visit to the store.
    EXPECT_EQ(g.events.Count("open_store"), 1) << "the equipment opened from the main menu";
}

TEST(MenuGift, OpensByItselfOnceWhenMap4HasJustOpened) {
    MenuPlay g(0, [](MemoryStore& s) { keys::Set(s, keys::lvlAt, 4); });
    EXPECT_EQ(g.Screen(), "quick-gift");
    EXPECT_EQ(keys::Get(g.store, keys::blockGiftAtLvl), 1);
    EXPECT_EQ(keys::Get(g.store, keys::redIconStartGift), 2) << "the gift section counts as visited";
    // It covers the main menu beneath it, the outside services' corner too; once it is
    // closed, that corner can be pressed again.
    const char* beneath[] = {"Like", "privacyPolicy", "CloudButton", "StartGame"};
    // Waits for the fade with the gift still open, and the check after it shows that the passing
    // time does not close the gift.
    ASSERT_TRUE(g.MainMenuReady());
    ASSERT_EQ(g.Screen(), "quick-gift");
    for (const char* name : beneath) {
        // The button must be usable first, or the next check could fail to press it because of the
        // fade and prove nothing about the cover.
        ASSERT_TRUE(g.W(name).usable) << name;
        EXPECT_FALSE(g.Pressable(name)) << name << " can be pressed through the gift screen";
    }
    ASSERT_TRUE(g.Click("GiftBack")) << "the gift screen's own back button";
    EXPECT_EQ(g.Screen(), "main");
    EXPECT_FALSE(g.W("Back").activeInHierarchy()) << "the main menu has no back button; it would cover the gift's";
    for (const char* name : beneath) EXPECT_TRUE(g.Pressable(name)) << name;
    // The store is kept, so lvlAt is still 4 and the condition for the gift would hold again; what
    // was recorded at the first opening has to stop it.
    g.rt().LoadSceneNow(0);
    g.Frames(2);
    EXPECT_EQ(g.Screen(), "main") << "never again";
    // This game has a store of its own in which the gift never opened. At 5 it must stay closed,
    // so the gift belongs to reaching 4 and not to any later progress.
    MenuPlay other(0, [](MemoryStore& s) { keys::Set(s, keys::lvlAt, 5); });
    EXPECT_NE(other.Screen(), "quick-gift");
}

TEST(MenuRedDots, ShowThroughTheFirstVisitAndTheEquipmentEntryClearsBothItemDots) {
    MenuPlay g(0, [](MemoryStore& s) {
        keys::Set(s, keys::redIconWeapon, 1);  // treasures gave a weapon and a rune
        keys::Set(s, keys::redIconRune, 1);
    });
    g.Frames(1);
    EXPECT_TRUE(g.W("RedIconWeapon").active);
    EXPECT_TRUE(g.W("RedIconRune").active);
    EXPECT_TRUE(g.W("RedIconAchiv").active) << "first visit";
    EXPECT_TRUE(g.W("RedIconMenuStart").active);
    EXPECT_EQ(keys::Get(g.store, keys::redIconStartWeapon), 1) << "one menu entry counted";
    StartManager::MyInstance()->SetAct1();
    g.Frames(1);
    ASSERT_TRUE(g.Click("QuickMenuButton"));
    // 20 frames are a third of a second; until the list has slid out its entries are not ready to
    // be clicked.
    g.Frames(20);  // the list slides out
    EXPECT_EQ(g.Screen(), "quick");
    ASSERT_TRUE(g.Click("QuickEquPanelOpen"));
    EXPECT_EQ(g.Screen(), "quick-equipment");
    EXPECT_EQ(keys::Get(g.store, keys::redIconWeapon), 0);
    EXPECT_EQ(keys::Get(g.store, keys::redIconRune), 0);
    // Opening the equipment moves the counter from 1 straight to 2, so this section counts as
    // visited before the menu is loaded again.
    EXPECT_EQ(keys::Get(g.store, keys::redIconStartWeapon), 2);
    EXPECT_FALSE(g.W("RedIconWeapon").active);
    EXPECT_FALSE(g.W("RedIconRune").active);
    // This dot stands for several sections together and may go out only when none of them has
    // anything new.
    EXPECT_TRUE(g.W("RedIconMenuStart").active) << "achievements and gift still unvisited";
    EXPECT_TRUE(g.W("Coins").activeInHierarchy()) << "the gold shows over the equipment";
    ASSERT_TRUE(g.Click("QuickEquPanelBack"));
    EXPECT_EQ(g.Screen(), "maps1");
    EXPECT_TRUE(g.W("Coins").active) << "the map list shows the gold its rewards pay";
    // The counters stop at 3, and from the second visit on the dots are gone.
    for (int visit = 0; visit < 4; ++visit) {
        g.rt().LoadSceneNow(0);
        g.Frames(2);
    }
    // Four reloads after the first entry would count to 5; the counter has to stop at 3.
    EXPECT_EQ(keys::Get(g.store, keys::redIconStartAchiv), 3);
    EXPECT_FALSE(g.W("RedIconAchiv").active);
    EXPECT_FALSE(g.W("RedIconMenuStart").active);
}

// The quick menu's panels cover the map list one at a time: its button, which would
// slide the list out over a panel and stack a second one on it, waits for the close.
TEST(MenuQuickPanels, OneAtATimeAndTheListsButtonWaitsForTheClose) {
    MenuPlay g(0, [](MemoryStore& s) { keys::Set(s, keys::lvlAt, 2); });
    StartManager::MyInstance()->SetAct1();
    g.Frames(1);
    ASSERT_TRUE(g.Click("QuickMenuButton"));
    g.Frames(20);
    ASSERT_TRUE(g.Click("QuickEquPanelOpen"));
    EXPECT_EQ(g.Screen(), "quick-equipment");
    EXPECT_FALSE(g.W("QuickMenuButton").activeInHierarchy());
    // A click by name must be refused for a hidden button too, as scripts press buttons this way
    // without a pointer.
    EXPECT_FALSE(g.Click("QuickMenuButton"));
    // A panel opened over another (the gift opens by itself once): the first one goes.
    QuickMenu::MyInstance()->startQucikAchvi();
    // The second panel is opened by a direct call, because the first one hides the button that
    // leads to the list and a click could not get there.
    g.Frames(1);
    EXPECT_EQ(g.Screen(), "quick-achievements");
    // The panel and the equipment it shows are separate widgets, and both have to go; leaving one
    // would put it under or over the achievements.
    EXPECT_FALSE(g.W("QuickEquPanel").activeInHierarchy());
    EXPECT_FALSE(g.W("Equipments").activeInHierarchy());
    EXPECT_FALSE(g.W("QuickMenuButton").activeInHierarchy());
    ASSERT_TRUE(g.Click("AchievBack"));
    // Closing the second panel leads to the map list and does not bring the first panel back.
    EXPECT_EQ(g.Screen(), "maps1");
    EXPECT_TRUE(g.W("QuickMenuButton").activeInHierarchy()) << "back with the map list";
    EXPECT_TRUE(g.W("Back").activeInHierarchy());
}

// Each panel of the quick menu covers the map list it opens over: a map beside the
// options' card is not started through it.
TEST(MenuQuickPanels, EachCoversTheMapListBeneath) {
    for (const char* entry : {"QuickEquPanelOpen", "QuickAchievPanelOpen", "QuickGiftPanelOpen", "QuickOptionsPanelOpen"}) {
        SCOPED_TRACE(entry);
        // A new game for each entry keeps a panel left open by one from covering the maps for the
        // next. With lvlAt at 8 the three maps tried below are unlocked.
        MenuPlay g(0, [](MemoryStore& s) { keys::Set(s, keys::lvlAt, 8); });
        StartManager::MyInstance()->SetAct1();
        // One second lets the scene's fade from black finish, which would otherwise keep the maps
        // from being pressed.
        g.Frames(60);
        // Proves that the map takes a press while nothing covers it, so that the refusal below can
        // be put down to the panel.
        ASSERT_TRUE(g.Pressable("Map7"));
        ASSERT_TRUE(g.Click("QuickMenuButton"));
        g.Frames(20);
        ASSERT_TRUE(g.Click(entry));
        for (const char* map : {"Map1", "Map7", "Map8"}) EXPECT_FALSE(g.Pressable(map)) << map;
    }
}

TEST(MenuKeys, TheKeyboardMovesTheFocusConfirmsAndGoesBack) {
    MenuPlay g(0, [](MemoryStore& s) { keys::Set(s, keys::lvlAt, 2); });
    ASSERT_TRUE(g.MainMenuReady());
    // Focused() also gives an empty name when a widget holds the focus but it is not drawn, so
    // these checks speak of what the player sees.
    EXPECT_EQ(g.Focused(), "") << "no focus drawn before a key is used";
    g.Key("down");
    EXPECT_EQ(g.Focused(), "StartGame") << "the first key shows the screen's first choice";
    // The first key press only made the focus visible; this one is the first that moves it.
    g.Key("down");
    EXPECT_EQ(g.Focused(), "Equ");
    g.Key("up");
    g.Key("return");
    EXPECT_EQ(g.Screen(), "acts");
    g.Frames(1);
    EXPECT_EQ(g.Focused(), "Act1") << "the focus moves onto the new screen";
    g.Key("return");
    EXPECT_EQ(g.Screen(), "maps1");
    EXPECT_EQ(g.Focused(), "Map1");
    g.Key("right");
    EXPECT_EQ(g.Focused(), "Map2");
    g.Key("return");
    EXPECT_EQ(g.Screen(), "premap");
    // Choosing a map hands its number to the start button, which uses it when pressed.
    EXPECT_EQ(StartButton::MyInstance()->LvlMap, 2);
    EXPECT_EQ(g.Focused(), "StartLvl");
    // Escape and, below, backspace both mean back, one screen for each press.
    g.Key("escape");
    EXPECT_EQ(g.Screen(), "maps1");
    g.Key("backspace");
    EXPECT_EQ(g.Screen(), "acts");
    // A pointer hides the focus again.
    g.ui().PointerDown(-1, {5, 700});
    g.ui().PointerUp(-1, {5, 700});
    EXPECT_EQ(g.Focused(), "");
}

TEST(MenuKeys, TheGamepadDrivesTheSameMenusAndTheQuickMenu) {
    MenuPlay g(1000, [](MemoryStore& s) { keys::Set(s, keys::lvlAt, 2); });
    StartManager::MyInstance()->SetAct1();
    // This press is made too early on purpose: it must not leave a focus on a screen that cannot
    // be used yet, though the focus appears by itself after the wait below.
    g.Key("pad up");  // during the scene's fade from black: nothing to focus yet
    EXPECT_EQ(g.Focused(), "");
    g.Frames(60);
    EXPECT_EQ(g.Focused(), "Map1") << "the focus appears on the first map once the screen can be used";
    // Over to the side menu's button, top right.
    for (int i = 0; i < 8 && g.Focused() != "QuickMenuButton"; ++i) g.Key("pad right");
    // How many steps it takes depends on the layout, so the loop above stops on arrival and this
    // line fails if eight presses were not enough.
    ASSERT_EQ(g.Focused(), "QuickMenuButton");
    g.Key("pad a");
    g.Frames(20);
    EXPECT_EQ(g.Screen(), "quick");
    EXPECT_EQ(g.Focused(), "QuickEquPanelOpen") << "the list takes the focus";
    g.Key("pad a");
    EXPECT_EQ(g.Screen(), "quick-equipment");
    // Back from a panel goes to the map list, not to the slid-out list the panel was opened from,
    // so a second press already reaches the acts.
    g.Key("pad b");
    EXPECT_EQ(g.Screen(), "maps1") << "back closes the panel";
    g.Key("pad b");
    EXPECT_EQ(g.Screen(), "acts");
}

TEST(MenuQuit, EscapeOnTheMainMenuAsksAndTheAnswerIsKept) {
    MenuPlay g;
    ASSERT_TRUE(g.MainMenuReady());
    g.Key("escape");
    EXPECT_EQ(g.Screen(), "quit");
    g.Frames(1);
    EXPECT_EQ(g.Focused(), "") << "no key moved the focus yet";
    g.Key("down");
    EXPECT_EQ(g.Focused(), "QuitNo") << "staying is the first choice";
    // Escape inside the question answers no. Pressing it twice on the main menu therefore ends
    // where it began and does not quit.
    g.Key("escape");
    EXPECT_EQ(g.Screen(), "main");
    EXPECT_FALSE(g.rt().quitRequested());
    g.Key("pad b");
    EXPECT_EQ(g.Screen(), "quit");
    ASSERT_TRUE(g.Click("QuitYes"));
    EXPECT_TRUE(g.rt().quitRequested());
    // The menu's own Quit button skips the question: one click is enough, whereas the back keys
    // ask first.
    MenuPlay direct;
    ASSERT_TRUE(direct.MainMenuReady());
    ASSERT_TRUE(direct.Click("Quit"));
    EXPECT_TRUE(direct.rt().quitRequested());
}

// A map open on the list that the game does not have yet says so on its start button
// ("Soon"), rather than a start button that does nothing.
TEST(MenuStartButton, AMapNotBuiltYetSaysSo) {
    MenuPlay g(0, [](MemoryStore& s) { keys::Set(s, keys::lvlAt, 36); });
    int missing = 0;
    // The loop runs downwards and overwrites missing, so it ends with the lowest map that has no
    // scene file, or 0 if there is none.
    for (int n = keys::kMapCount; n >= 1; --n)
        if (g.rt().SceneFile(n).empty()) missing = n;
    if (missing == 0) GTEST_SKIP() << "every map of the three acts is built";
    const int act = keys::ActOfMap(missing);
    auto* m = StartManager::MyInstance();
    act == 1 ? m->SetAct1() : act == 2 ? m->SetAct2() : m->SetAct3();
    g.Frames(60);
    // A map without a scene can still be chosen and its panel opens; the start button is where it
    // stops.
    ASSERT_TRUE(g.Click("Map" + std::to_string(missing)));
    EXPECT_EQ(g.Screen(), "premap");
    EXPECT_FALSE(g.W("StartLvl").usable);
    EXPECT_EQ(g.W("StartLvl").text, "Soon");
    ASSERT_TRUE(g.Click("Back"));
    // One start button serves all the maps, so a built map opened afterwards has to restore both
    // its text and its use.
    StartManager::MyInstance()->SetAct1();
    g.Frames(60);
    ASSERT_TRUE(g.Click("Map1"));
    EXPECT_TRUE(g.W("StartLvl").usable);
    EXPECT_EQ(g.W("StartLvl").text, "Start");
}

TEST(MenuStartButton, AMapThatCannotStartChangesNothingBeforeItIsChecked) {
    // Each row fails for a different reason, and in the first, third and fourth it is the number
    // itself that is out of range.
    struct Case {
        const char* what;
        int lvlAt, chosen;
    } cases[] = {
        {"nothing chosen", 5, 0},
        {"a locked map", 2, 3},
        {"past the last map", 36, 37},
        {"a negative map", 36, -2},
        {"a map not built yet", 36, 20},
    };
    for (auto& c : cases) {
        MenuPlay g(0, [&](MemoryStore& s) { keys::Set(s, keys::lvlAt, c.lvlAt); });
        auto* b = StartButton::MyInstance();
        // The number is written directly, since no button on a map list could choose 0, 37 or -2.
        b->LvlMap = c.chosen;
        EXPECT_FALSE(b->startLvlButton()) << c.what;
        EXPECT_TRUE(g.W("StartLvl").usable) << c.what << ": the button still works";
        // No event may be sent for a map that does not start, so the checks have to come before
        // the reports.
        EXPECT_TRUE(g.events.events.empty()) << c.what;
        // Five seconds give a load that was wrongly begun the time to finish and show in the scene
        // index.
        g.Frames(300);
        EXPECT_EQ(g.rt().activeSceneIndex(), -1) << c.what;
    }
}

TEST(MenuStartButton, StartsTheChosenMapAndSaysWhatTheHeroWears) {
    MenuPlay g(0, [](MemoryStore& s) {
        keys::Set(s, keys::lvlAt, 3);
        keys::Set(s, keys::ItemBuyWeapon(1), 1);
        keys::Set(s, keys::putOnWeapon, 1);
        // The runes are owned but not yet worn; they are put on below while the pre-map panel is
        // open.
        for (int r : {8, 3}) keys::Set(s, keys::ItemBuyRuneTrue(r), 1);
    });
    // Rune 8 first, then rune 3: the slots keep the order they were filled in.
    StartManager::MyInstance()->SetAct1();
    g.Frames(1);
    ASSERT_TRUE(g.Click("Map3"));
    ASSERT_EQ(WearItem(g.store, Catalogue(), ShopKind::Rune, 8), Wear::Done);
    // Without a frame here the slots would meet both runes at once, and the order of wearing could
    // not be told from the order of their numbers.
    g.Frames(1);
    ASSERT_EQ(WearItem(g.store, Catalogue(), ShopKind::Rune, 3), Wear::Done);
    g.Frames(1);
    ASSERT_TRUE(g.Click("StartLvl"));
    // The button goes dead at once, so a second press during the loading cannot start the map or
    // send the events again.
    EXPECT_FALSE(g.W("StartLvl").usable);
    const EquipmentCatalogue& c = Catalogue();
    // One start event and a pair for each of four items make nine. The pairs come as armor, weapon
    // and runes, the runes in slot order, so 8 stands before 3. No armor was put on, and the first
    // one is named.
    std::vector<RecordingAnalytics::Event> expected = {
        {"start_stage", "stage_id", "1-3"},
        {"skin_choose_beforestart", "stage_id", "1-3"},
        {"skin_choose_beforestart", "skin_name", c.armors[0].name},
        {"weapon_choose_beforestart", "stage_id", "1-3"},
        {"weapon_choose_beforestart", "weapon_name", c.weapons[1].name},
        {"rune_choose_beforestart", "stage_id", "1-3"},
        {"rune_choose_beforestart", "rune_name", c.runes[8].name},
        {"rune_choose_beforestart", "stage_id", "1-3"},
        {"rune_choose_beforestart", "rune_name", c.runes[3].name},
    };
    // Comparing the whole list also fails on an extra event, a missing one or a changed order.
    EXPECT_EQ(g.events.events, expected);
    EXPECT_EQ(StartManager::lvlMapCountOpen, 3);
    // The map comes up after the loading screen; ten seconds is the limit, so a load that hangs
    // fails the next check.
    for (int i = 0; i < 600 && g.rt().activeSceneIndex() != 3; ++i) g.Frames(1);
    EXPECT_EQ(g.rt().activeSceneIndex(), 3) << "through the loading screen";
}

TEST(MenuLayout, EveryButtonHasANameOfItsOwnSoAScriptReachesIt) {
    MenuPlay g;
    std::map<std::string, int> buttons;
    // Walks the widget tree with a stack of its own instead of recursion. The pointers stay good
    // because no frame runs meanwhile that could change the tree.
    std::vector<const Widget*> stack{&g.ui().root()};
    while (!stack.empty()) {
        const Widget* w = stack.back();
        stack.pop_back();
        // Hidden buttons count as well, since two screens that are never open together could still
        // share a name.
        if (w->kind == WidgetKind::Button) ++buttons[w->name];
        for (auto& c : w->children) stack.push_back(c.get());
    }
    // Guards the check below, which would pass without testing anything if the walk found no
    // buttons.
    EXPECT_GT(buttons.size(), 150u);
    for (auto& [name, n] : buttons) EXPECT_EQ(n, 1) << "\"" << name << "\" names " << n << " buttons";
}

TEST(MenuStats, ShowTheLifetimeCounters) {
    MenuPlay g(0, [](MemoryStore& s) {
        keys::Set(s, keys::lvlAt, 16);
        keys::Set(s, keys::killSlimes, 42);
        keys::Set(s, keys::collectSecrets, 3);
    });
    StartManager::MyInstance()->StatsOpen();
    g.Frames(1);
    const std::string& text = g.W("StatsText").text;
    // Searching for single entries leaves the order and the other counters free to change; the
    // whole text is printed on a failure.
    EXPECT_NE(text.find("Furthest map: 2-2"), std::string::npos) << text;
    EXPECT_NE(text.find("Slimes slain: 42"), std::string::npos) << text;
    EXPECT_NE(text.find("Secrets found: 3"), std::string::npos) << text;
}

}  // namespace
}  // namespace vb::test
