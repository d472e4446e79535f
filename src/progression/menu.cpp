/*
 * Drives the start menu: which screen is visible, how it fades in, where back leads and how a
 * chosen map is launched. StartManager switches a fixed set of widgets, raises a flag that its
 * Update turns into a fade, and keeps lvlBack, equMenuBool and the act flags so Back can tell
 * where to return. A map button hands its number to StartButton, which checks it again before
 * loading. QuickMenu lays panels over these screens and, on its first Update, hides its parts and
 * runs Start_Manager again. The red dots and the statistics are worked out from the settings
 * store.
 */
#include "progression/menu.hpp"

#include <algorithm>

#include "flow/loading.hpp"
#include "flow/map_play.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"
#include "progression/equipment.hpp"
#include "progression/boosts.hpp"
#include "progression/equipment_screens.hpp"
#include "progression/service_hooks.hpp"

namespace vb {

namespace {

constexpr int kFirstRunScene = 37;

// A fade raises its opacity by `rate` a second while its flag is set, clears the flag
// once past 1, and holds the opacity at 0 while the flag is clear. True while running.
bool Fade(bool& flag, float& opacity, float rate, float dt) {
    if (!flag) {
        opacity = 0;
        return false;
    }
    opacity += rate * dt;
    // The call that passes 1 still returns true, so the caller writes the last opacity; from the
    // next call on it returns false and the widget keeps the alpha it has. With rate 2.5 and dt
    // 0.125 the steps are 0.3125, 0.625, 0.9375 and 1.25, and the fourth clears the flag.
    if (opacity > 1) flag = false;
    return true;
}

// The fades overshoot 1 on their last step, and the clamp turns a value such as 1.25 into full
// opacity. A ref without a widget is skipped.
void SetAlpha(const WidgetRef& w, float a) {
    if (Widget* p = w.get()) p->alpha = std::clamp(a, 0.f, 1.f);
}

void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    // Without an analytics service the event is dropped, so callers need no check of their own.
    if (auto* a = Rt().services().analytics) a->LogEvent(name, parameter, value);
}

}  // namespace

// --- StartManager --------------------------------------------------------------------

StartManager* StartManager::MyInstance() { return ActiveScene().Instance<StartManager>(); }

void StartManager::Inspect(Inspector& in) {
    struct {
        const char* field;
        WidgetRef& ref;
    } widgets[] = {{"GameName", GameName},
                   {"StartGame", StartGame},
                   {"ButtonsOptions", ButtonsOptions},
                   {"Options", Options},
                   {"Credits", Credits},
                   {"Licenses", Licenses},
                   {"Coins", Coins},
                   {"Equ", Equ},
                   {"Equipments", Equipments},
                   {"Like", Like},
                   {"privacyPolicy", privacyPolicy},
                   {"Stat", Stat},
                   {"Acts", Acts},
                   {"lvl1", lvl1},
                   {"lvl2", lvl2},
                   {"lvl3", lvl3},
                   {"equMenu", equMenu},
                   {"back", back},
                   {"gift", gift},
                   {"giftInfo", giftInfo},
                   {"achiev", achiev},
                   {"heroLook", heroLook},
                   {"heroLookPicture", heroLookPicture},
                   {"heroLookName", heroLookName},
                   {"servicesCorner", servicesCorner},
                   {"giftBack", giftBack},
                   {"achievBack", achievBack},
                   {"statsScreen", statsScreen},
                   {"quitButton", quitButton},
                   {"quitDialog", quitDialog},
                   {"quitYes", quitYes},
                   {"quitNo", quitNo},
                   {"act1Button", act1Button},
                   {"act2Button", act2Button},
                   {"act3Button", act3Button},
                   {"optionsCredits", optionsCredits},
                   {"optionsLicenses", optionsLicenses},
                   {"creditsBack", creditsBack},
                   {"licensesBack", licensesBack}};
    for (auto& w : widgets) InspectWidget(in, w.field, w.ref);
    // A name prefix rather than a widget: MapButtons() appends the map number to it to find each
    // button.
    in.Field("mapButtons", mapButtonPrefix);
    clickButton.Inspect(in, "clickButton");
    backButton.Inspect(in, "backButton");
    in.Field("canQuit", canQuit);
}

// The widgets that ShowOnly() switches. A screen missing from this list is neither shown nor
// hidden by it, so a new screen has to be added here or it stays up over the next one. The quit
// dialog and the buttons inside the screens are left out and keep their own state.
std::vector<WidgetRef*> StartManager::Elements() {
    return {&GameName, &StartGame, &ButtonsOptions, &Options, &Credits,    &Licenses, &Coins,
            &Equ,      &Equipments, &Like,          &privacyPolicy, &Stat, &Acts,     &lvl1,
            &lvl2,     &lvl3,       &equMenu,       &back,     &gift,      &giftInfo, &achiev,
            &heroLook, &servicesCorner, &statsScreen, &quitButton};
}

// Compares addresses of members, so both lists must point at this object's own refs. Untouched is
// tested first and wins over shown; everything else in Elements() that is not in shown is switched
// off.
void StartManager::ShowOnly(std::initializer_list<WidgetRef*> shown, std::initializer_list<WidgetRef*> untouched) {
    for (WidgetRef* e : Elements()) {
        if (std::find(untouched.begin(), untouched.end(), e) != untouched.end()) continue;
        e->SetActive(std::find(shown.begin(), shown.end(), e) != shown.end());
    }
}

// Back() plays its own sound and then calls the same methods that a forward click does. Staying
// silent while the back sound plays keeps the two from overlapping.
void StartManager::Click() {
    if (!backButton.playing()) clickButton.Play();
}

void StartManager::BackSound() { backButton.Play(); }

void StartManager::Awake() {
    // A player who has never played sees the first-run scene before the menu, as a map
    // started first would send him there.
    auto& st = Rt().store();
    if (keys::Get(st, keys::FirstTime) == 0) {
        // Saved before the load, so the next Awake finds 1 and stays in the menu instead of
        // sending the player away again.
        keys::Set(st, keys::FirstTime, 1);
        Rt().LoadSceneAsync(kFirstRunScene)->allowSceneActivation = true;
    }
}

void StartManager::Start() {
    auto bind = [this](const WidgetRef& w, void (StartManager::*op)()) { BindClick(w, this, [op](StartManager& m) { (m.*op)(); }); };
    bind(StartGame, &StartManager::StartButtonManager);
    bind(ButtonsOptions, &StartManager::Option);
    bind(Equ, &StartManager::Equimpent);
    bind(gift, &StartManager::GiftInfo);
    bind(Stat, &StartManager::StatsOpen);
    bind(back, &StartManager::Back);
    bind(act1Button, &StartManager::SetAct1);
    bind(act2Button, &StartManager::SetAct2);
    bind(act3Button, &StartManager::SetAct3);
    bind(quitButton, &StartManager::QuitGame);
    bind(quitYes, &StartManager::QuitGame);
    bind(quitNo, &StartManager::CancelQuit);
    // The reward screens' own back buttons: out of the quick menu's panel when they were
    // opened there, else the menu's way back.
    for (const WidgetRef* own : {&giftBack, &achievBack})
        BindClick(*own, this, [](StartManager& m) {
            auto* q = QuickMenu::MyInstance();
            std::string open = q ? q->OpenPanel() : "";
            if (open == "gift" || open == "achievements") q->Close(open);
            else m.Back();
        });
    bind(optionsCredits, &StartManager::CreditsOption);
    bind(optionsLicenses, &StartManager::LiceniciesOption);
    // The credits' and licences' own way back, as the back button takes from them.
    bind(creditsBack, &StartManager::Back);
    bind(licensesBack, &StartManager::Back);
    MapButtons();
    // The dialog is not among Elements(), so no change of screen would put it away; it has to
    // start hidden here.
    quitDialog.SetActive(false);
    if (!canQuit) quitButton.SetActive(false);

    Start_Manager();
    // A boost taken but not used is lost at the return to the menu; the elixir lasts
    // exactly from its purchase to here.
    auto& st = Rt().store();
    keys::Set(st, keys::BoostHealth, 0);
    keys::Set(st, keys::BoostElixirCritChange, 0.f);
    keys::Set(st, keys::BoostElixirCritDmg, 0.f);
    keys::Set(st, keys::BoostQuivers, 0);
    keys::Set(st, keys::BoostHealthIcon, 0);
    keys::Set(st, keys::BoostElixirIcon, 0);
    keys::Set(st, keys::BoostQuiversIcon, 0);
}

void StartManager::MapButtons() {
    auto& ui = ActiveScene().ui();
    // Numbers without a button in the scene are skipped, so the scene may hold fewer buttons than
    // there are maps.
    for (int n = 1; n <= keys::kMapCount; ++n) {
        Widget* b = ui.Find(mapButtonPrefix + std::to_string(n));
        if (!b) continue;
        int act = keys::ActOfMap(n);
        // The handler is stored in the widget and may be called after this component is gone; the
        // Ref then gives null and the click does nothing.
        b->onClick = [ref = Ref<StartManager>(this), n, act] {
            StartManager* m = ref.get();
            if (!m) return;
            // The map is chosen before the pre-map screen opens, since Update() copies
            // StartButton's LvlMap for as long as that screen is shown.
            if (auto* s = StartButton::MyInstance()) s->lvlCountButton(n);
            if (act == 1) m->lvl();
            else if (act == 2) m->lvlII();
            else m->lvlIII();
        };
    }
}

// Called from Start() and once more from QuickMenu's first Update, so it has to stay harmless when
// repeated.
void StartManager::Start_Manager() {
    startEquMenu = false;
    if (auto* c = CoinsManager::MyInstance()) c->scoreGold = keys::Get(Rt().store(), keys::MyGold);
    // The act of the map last prepared, so a player back from a map sees its list.
    int n = lvlMapCountOpen;
    // Zero or a number out of range means no map was prepared and gives the main menu. Otherwise
    // maps 1 to 13 open the first act's list, 14 to 27 the second's and the rest the third's: 13
    // leads to SetAct1() and 14 to SetAct2().
    if (n <= 0 || n > keys::kMapCount) MainMenu();
    else if (n <= 13) SetAct1();
    else if (n <= 27) SetAct2();
    else SetAct3();
    // The flags raised just above are left set; zeroing the counters makes those fades run from
    // the start.
    opacityGameName = opacityMainMenu = opacityPlayButton = opacityAct1 = opacityAct2 = 0;
}

void StartManager::HideQuickMenu() {
    if (auto* q = QuickMenu::MyInstance()) {
        q->listOption.SetActive(false);
        q->menuStart.SetActive(false);
    }
}

void StartManager::MainMenu() {
    ShowOnly({&GameName, &StartGame, &ButtonsOptions, &Coins, &Equ, &Like, &Stat, &privacyPolicy, &gift, &heroLook,
              &servicesCorner, &quitButton});
    // Has to follow ShowOnly(), which has just switched the quit button on with the rest.
    if (!canQuit) quitButton.SetActive(false);
    // Starts the title and button fade in Fades(). With lvlBack cleared, Back() no longer treats
    // the screen as a map list.
    MainMenuTrue = true;
    giftInfoTrue = false;
    lvlBack = false;
}

void StartManager::StartButtonManager() {
    Click();
    ShowOnly({&Acts, &back});
    ActsTrue = true;
    lvlBack = false;
}

void StartManager::SetAct1() {
    Click();
    // The gold shows too: the treasures, the taverns and the quick menu's rewards pay
    // it here, and its shop spends it.
    ShowOnly({&lvl1, &back, &Coins});
    if (auto* q = QuickMenu::MyInstance()) q->menuStart.SetActive(true);
    lvl1True = true;
    lvlBack = true;
    // With lvlBack set, a cleared act flag tells Back() that this is the list and not the pre-map
    // screen on top of it, so the next back goes to the acts.
    act1 = false;
}

void StartManager::SetAct2() {
    Click();
    ShowOnly({&lvl2, &back, &Coins}, {&Stat});
    if (auto* q = QuickMenu::MyInstance()) q->menuStart.SetActive(true);
    lvl2True = true;
    lvlBack = true;
    act2 = false;
}

void StartManager::SetAct3() {
    Click();
    ShowOnly({&lvl3, &back, &Coins}, {&Stat});
    if (auto* q = QuickMenu::MyInstance()) q->menuStart.SetActive(true);
    // The fade behind lvl2True writes nothing but the back button's alpha, so this list can use it
    // too.
    lvl2True = true;
    lvlBack = true;
    act3 = false;
}

// The pre-map screen for a map of act 1: the list stays visible under the equipment menu. lvlII()
// and lvlIII() do the same for their acts.
void StartManager::lvl() {
    Click();
    // The gold shows too: the boosts are bought here.
    ShowOnly({&lvl1, &equMenu, &back, &Coins});
    lvlBack = true;
    act1 = true;
    // Exactly one act flag may be set here. Back() looks for a single one to find the list to
    // return to, and does nothing when lvlBack is set together with two of them.
    act2 = act3 = false;
    equMenuBool = false;
    if (auto* e = EquMenuManager::MyInstance()) e->Opened();
}

void StartManager::lvlII() {
    Click();
    // The gold shows too: the boosts are bought here.
    ShowOnly({&lvl2, &equMenu, &back, &Coins});
    lvlBack = true;
    act2 = true;
    act1 = act3 = false;
    equMenuBool = false;
    if (auto* e = EquMenuManager::MyInstance()) e->Opened();
}

void StartManager::lvlIII() {
    Click();
    // The gold shows too: the boosts are bought here.
    ShowOnly({&lvl3, &equMenu, &back, &Coins});
    lvlBack = true;
    act3 = true;
    act1 = act2 = false;
    equMenuBool = false;
    if (auto* e = EquMenuManager::MyInstance()) e->Opened();
}

void StartManager::Option() {
    Click();
    // The acts and map lists keep whatever state they had, so options can lie over them.
    // ScreenName() tests options before the lists for that reason.
    ShowOnly({&Options, &back}, {&Acts, &lvl1, &lvl2, &lvl3});
    OptionsTrue = true;
    // Clearing the two credits flags makes the next back leave the options instead of opening them
    // again.
    lvlBack = creditsBool = LicensesBool = false;
}

void StartManager::CreditsOption() {
    Click();
    ShowOnly({&Credits}, {&Acts, &lvl1, &lvl2, &lvl3, &back});
    CreditsTrue = true;
    // CreditsTrue runs the fade and is cleared when it ends; creditsBool lasts until Option() or
    // the quick menu's options panel closes, and tells Back() to return to the options. The
    // licences use the same pair.
    creditsBool = true;
    lvlBack = false;
}

void StartManager::LiceniciesOption() {
    Click();
    ShowOnly({&Licenses}, {&Acts, &lvl1, &lvl2, &lvl3, &back});
    LicensesTrue = true;
    LicensesBool = true;
    lvlBack = false;
}

void StartManager::Equimpent() {
    Click();
    ShowOnly({&ButtonsOptions, &Coins, &Equipments, &back}, {&Acts, &lvl1, &lvl2, &lvl3});
    EquipmentsTrue = true;
    LogEvent("open_store", "User opens store", "");
}

void StartManager::WeaponEqu() {
    Click();
    ShowOnly({&ButtonsOptions, &Coins, &Equipments, &back});
    EquipmentsTrue = true;
    if (auto* e = EquipmentManager::MyInstance()) e->Weapon();
    // Marks the equipment as opened from the pre-map screen. Back() reads it only when lvlBack is
    // clear, and then picks lvl(), lvlII() or lvlIII() by the act flag, which must therefore stay
    // as it was.
    equMenuBool = true;
    lvlBack = false;
}

void StartManager::SkinsEqu() {
    Click();
    ShowOnly({&ButtonsOptions, &Coins, &Equipments, &back});
    EquipmentsTrue = true;
    if (auto* e = EquipmentManager::MyInstance()) e->Armor();
    equMenuBool = true;
    lvlBack = false;
}

void StartManager::RuneEqu() {
    Click();
    ShowOnly({&ButtonsOptions, &Coins, &Equipments, &back});
    EquipmentsTrue = true;
    if (auto* e = EquipmentManager::MyInstance()) e->Rune();
    equMenuBool = true;
    lvlBack = false;
}

// The gift and achievement screens bring their own back button (giftBack, achievBack),
// which stands for the menu's `back` there.
void StartManager::GiftInfo() {
    Click();
    ShowOnly({&ButtonsOptions, &Coins, &giftInfo});
    giftInfoTrue = true;
    LogEvent("gift_info", "User opens gift", "");
}

void StartManager::AchievOpen() {
    Click();
    ShowOnly({&achiev});
}

void StartManager::StatsOpen() {
    Click();
    ShowOnly({&ButtonsOptions, &Coins, &statsScreen, &back});
}

// The flags are tested in order: lvlBack, then equMenuBool, then credits or licences, and failing
// these the main menu. From the pre-map screen of act 2, the first back sees act2 alone and calls
// SetAct2(), which clears it; the second sees no act flag and shows the acts, which clears
// lvlBack; the third reaches MainMenu().
void StartManager::Back() {
    if (lvlBack) {
        const bool only1 = act1 && !act2 && !act3, only2 = act2 && !act1 && !act3, only3 = act3 && !act1 && !act2;
        // Played before the screen changes, because the methods called below run Click(), which
        // keeps quiet only if the back sound is already playing.
        if (only1 || only2 || only3 || (!act1 && !act2 && !act3)) BackSound();
        if (only1) SetAct1();
        else if (!act1 && !act2 && !act3) {
            HideQuickMenu();
            StartButtonManager();
        } else if (only2) SetAct2();
        else if (only3) SetAct3();
        return;
    }
    if (equMenuBool) {
        BackSound();
        if (act1) lvl();
        else if (act2) lvlII();
        else if (act3) lvlIII();
        return;
    }
    BackSound();
    if (creditsBool || LicensesBool) {
        // The credits and licences leave their back button to the options screen.
        Credits.SetActive(false);
        Licenses.SetActive(false);
        // Option() also clears creditsBool and LicensesBool, so the back after this one goes on to
        // the main menu.
        Option();
        return;
    }
    HideQuickMenu();
    MainMenu();
}

void StartManager::QuitGame() {
    // Written out before the quit, so changes still held in the store are not left to the
    // shutdown.
    Rt().FlushStore();
    Rt().Quit();
}

void StartManager::AskQuit() {
    if (!canQuit) return;
    Click();
    quitDialog.SetActive(true);
}

void StartManager::CancelQuit() {
    BackSound();
    quitDialog.SetActive(false);
}

// Goes from the topmost layer down and stops at the first that takes the key: quit dialog, quick
// menu, boosts, the screen's own back button, then the screens without one. The order matters
// because a lower screen can still be shown under an upper one.
void StartManager::BackKey() {
    // The player is on his way into a map: the menu under the loading screen is done.
    if (auto* s = StartButton::MyInstance(); s && s->leaving) return;
    if (quitDialog.Shown()) return CancelQuit();
    if (auto* q = QuickMenu::MyInstance(); q && q->BackKey()) return;
    if (auto* b = Boosts::MyInstance(); b && b->BackKey()) return;
    if (back.Shown()) {
        // The same press as the button's, so a fading screen behaves as it would.
        if (back->usable) Back();
        return;
    }
    // These screens are shown without the menu's back button, so the test above does not catch
    // them.
    if (giftInfo.Shown() || achiev.Shown()) return Back();
    if (StartGame.Shown()) return AskQuit();
    // A window of its own over the screen (a tavern, a treasure): its back button, or
    // the OK that only closes it (an emptied chest's).
    auto endsWith = [](const std::string& n, const char* tail) {
        const size_t k = std::char_traits<char>::length(tail);
        return n.size() >= k && n.compare(n.size() - k, k, tail) == 0;
    };
    // The first candidate whose name ends in Back or Ok is clicked and the loop is left at once,
    // since the click may change the widgets being walked.
    for (auto* w : ActiveScene().ui().FocusCandidates()) {
        const std::string& n = w->name;
        if (endsWith(n, "Back") || endsWith(n, "Ok")) {
            ActiveScene().ui().ClickButton(n);
            return;
        }
    }
}

void StartManager::Update() {
    if (equMenu.Shown()) {
        // Followed for as long as the pre-map screen is shown, so Start_Manager() can find the act
        // of a map that was looked at but not started.
        if (auto* s = StartButton::MyInstance()) lvlMapCountOpen = s->LvlMap;
        startEquMenu = true;
    }
    if (heroLook.Shown()) {
        // Read from the store each frame, so a change of outfit shows up without anyone telling
        // the menu.
        const Armor& worn = Catalogue().armors[ReadOutfit(Rt().store()).armor];
        if (Widget* p = heroLookPicture.get()) p->sprite = worn.picture;
        heroLookName.SetText(worn.name);
    }
    // Uses the unscaled frame time, so the fades keep their pace whatever the game's time scale
    // is.
    Fades(Clock().unscaledDeltaTime);
    if (Rt().input().MenuKeyDown(MenuKey::Back)) BackKey();
}

// Several of these fades write the alpha of the shared back button. When two run in the same
// frame, the later one in this method decides.
void StartManager::Fades(float dt) {
    if (Fade(giftInfoTrue, opacityGiftInfo, 2.5f, dt)) {
        SetAlpha(giftInfo, opacityGiftInfo);
        SetAlpha(back, opacityGiftInfo);
    }
    if (Fade(ActsTrue, opacityPlayButton, 2.5f, dt)) {
        SetAlpha(Acts, opacityPlayButton);
        SetAlpha(back, opacityPlayButton);
    }
    // The main menu: the title first, slowly, then the buttons, which work only once
    // they can be seen.
    if (MainMenuTrue) {
        // At 0.5 a second the title needs a little over 2 seconds. Only then does opacityMainMenu
        // grow, at 2.5 a second, so the buttons pass 0.8 about 0.32 seconds later and are full
        // after about 0.4.
        if (opacityGameName <= 1) {
            opacityGameName += 0.5f * dt;
            SetAlpha(GameName, opacityGameName);
        } else {
            opacityMainMenu += 2.5f * dt;
        }
        // Set on each frame of the fade, so the buttons are dead from its first frame and come
        // alive shortly before they are fully opaque.
        const bool usable = opacityMainMenu > 0.8f;
        for (WidgetRef* b : {&StartGame, &ButtonsOptions, &privacyPolicy, &Equ, &Like, &Stat, &gift, &quitButton}) {
            b->SetUsable(usable);
            SetAlpha(*b, opacityMainMenu);
        }
        SetAlpha(Coins, opacityMainMenu);
        SetAlpha(heroLook, opacityMainMenu);
        SetAlpha(servicesCorner, opacityMainMenu);
        if (opacityMainMenu > 1) MainMenuTrue = false;
    } else {
        // Resets the counters for the next showing; the widgets keep the alpha they reached.
        opacityGameName = opacityMainMenu = 0;
    }
    // The list itself appears at once; only the back button fades in here and for lvl2True.
    if (Fade(lvl1True, opacityAct1, 2.5f, dt)) SetAlpha(back, opacityAct1);
    if (Fade(lvl2True, opacityAct2, 2.5f, dt)) SetAlpha(back, opacityAct2);
    if (Fade(OptionsTrue, opacityOptions, 2.5f, dt)) {
        SetAlpha(Options, opacityOptions);
        SetAlpha(back, opacityOptions);
    }
    if (Fade(CreditsTrue, opacityCredits, 2.5f, dt)) {
        SetAlpha(Credits, opacityCredits);
        SetAlpha(back, opacityCredits);
    }
    if (Fade(LicensesTrue, opacityLicenses, 2.5f, dt)) {
        SetAlpha(Licenses, opacityLicenses);
        SetAlpha(back, opacityLicenses);
    }
    if (Fade(EquipmentsTrue, opacityEquipments, 2.5f, dt)) {
        // The fade is applied to named children, and a name that is not found is passed over, so
        // renaming one in the scene silently takes it out of the fade.
        if (Widget* e = Equipments.get())
            for (const char* name : {"EquWeapon", "EquArmor", "EquRune", "Weapons", "Armor", "Rune", "WeaponsActive",
                                     "ArmorActive", "RuneActive"})
                if (Widget* c = e->Find(name)) c->alpha = std::min(1.f, opacityEquipments);
        if (Widget* c = Coins.get())
            if (Widget* g = c->Find("ImageGold")) g->alpha = std::min(1.f, opacityEquipments);
        SetAlpha(Options, opacityEquipments);
        SetAlpha(back, opacityEquipments);
    }
}

// Layers that lie over a screen are asked first: the quit dialog, then the quick menu, where an
// open gift panel gives "quick-gift" and the bare list "quick".
std::string StartManager::ScreenName() {
    if (quitDialog.Shown()) return "quit";
    if (auto* q = QuickMenu::MyInstance()) {
        std::string p = q->OpenPanel();
        if (!p.empty()) return "quick-" + p;
        if (q->listOpen()) return "quick";
    }
    struct {
        WidgetRef* w;
        const char* name;
    } screens[] = {{&Credits, "credits"},   {&Licenses, "licenses"},  {&Options, "options"},
                   {&Equipments, "equipment"}, {&giftInfo, "gift"},   {&achiev, "achievements"},
                   {&statsScreen, "stats"}, {&equMenu, "premap"},     {&lvl1, "maps1"},
                   {&lvl2, "maps2"},        {&lvl3, "maps3"},         {&Acts, "acts"},
                   {&StartGame, "main"}};
    // The first shown entry wins, so the table's order counts. The pre-map screen keeps its map
    // list visible and must come before maps1 to maps3, or it would be reported as a list.
    for (auto& s : screens)
        if (s.w->Shown()) return s.name;
    return "";
}

// --- StartButton ------------------------------------------------------------------

StartButton* StartButton::MyInstance() { return ActiveScene().Instance<StartButton>(); }

void StartButton::Inspect(Inspector& in) {
    InspectWidget(in, "startButton", startButton);
    in.Field("start", start, 1, keys::kMapCount);
    startGame.Inspect(in, "startGame");
}

void StartButton::Start() {
    startButton.SetUsable(true);
    BindClick(startButton, this, [](StartButton& b) { b.startLvlButton(); });
}

void StartButton::lvlCountButton(int lvl) {
    LvlMap = lvl;
    // A map the player has not reached, or one the game does not have yet, is shown but
    // cannot be started; the button says why rather than just greying out.
    const bool playable = Playable(lvl);
    startButton.SetUsable(playable);
    // Only a number out of range or a map without a scene file reads "Soon". If map 5 has a file
    // but the player has reached only map 4, the button reads "Start" and is unusable.
    const bool built = lvl >= 1 && lvl <= keys::kMapCount && !Rt().SceneFile(lvl).empty();
    startButton.SetText(playable || built ? "Start" : "Soon");
    if (auto* q = QuickMenu::MyInstance()) {
        q->listOption.SetActive(false);
        q->menuStart.SetActive(false);
    }
}

// The map must pass two upper limits, the scene's own `start` and the progress in the store, and
// must have a scene file. With start 10 and progress 4, map 4 passes and map 5 does not.
bool StartButton::Playable(int lvl) const {
    return lvl >= 1 && lvl <= start && lvl <= keys::LvlAt(Rt().store(), 1) && !Rt().SceneFile(lvl).empty();
}

bool StartButton::startLvlButton() {
    // The chosen map is checked before anything is disabled or saved: a map that is
    // locked, out of range or missing from the scene table leaves the menu as it was.
    if (!Playable(LvlMap)) {
        LogLine("menu: map " + std::to_string(LvlMap) + " cannot be started (unlocked up to " +
                std::to_string(keys::LvlAt(Rt().store(), 1)) + ")");
        return false;
    }
    // From here on the launch is settled: the button takes no second press, and `leaving` makes
    // StartManager::BackKey() ignore the key while the map loads.
    startButton.SetUsable(false);
    leaving = true;
    RequestCloudSave();
    // Start_Manager() uses this number to choose the act list to open.
    if (auto* m = StartManager::MyInstance()) m->lvlMapCountOpen = LvlMap;
    if (auto* music = ActiveScene().FindObjectOfType<SceneMusic>()) music->gameObject().SetActive(false);
    startGame.Play();
    const std::string stage = keys::MapId(LvlMap);
    LogEvent("start_stage", "stage_id", stage);
    EquipmentNames names = EquippedNames();
    LogEvent("skin_choose_beforestart", "stage_id", stage);
    // LogEvent() carries one parameter per call, so the stage and the item go out as two events of
    // the same name; keep each pair together. The runes below send one pair for each slot.
    LogEvent("skin_choose_beforestart", "skin_name", names.armor);
    LogEvent("weapon_choose_beforestart", "stage_id", stage);
    LogEvent("weapon_choose_beforestart", "weapon_name", names.weapon);
    for (const std::string& rune : names.runeSlots) {
        LogEvent("rune_choose_beforestart", "stage_id", stage);
        LogEvent("rune_choose_beforestart", "rune_name", rune);
    }
    // Without a loading screen in the scene the map is loaded directly, the map number serving as
    // the scene number.
    if (auto* loader = ActiveScene().Instance<SceneLoaderHost>()) loader->LoadScreenGame(LvlMap);
    else Rt().LoadScene(LvlMap);
    return true;
}

// --- QuickMenu ----------------------------------------------------------------------

QuickMenu* QuickMenu::MyInstance() { return ActiveScene().Instance<QuickMenu>(); }

void QuickMenu::Inspect(Inspector& in) {
    struct {
        const char* field;
        WidgetRef& ref;
    } widgets[] = {{"effectRightQucikOption", effectRightQucikOption},
                   {"effectLeftQucikOption", effectLeftQucikOption},
                   {"menuStart", menuStart},
                   {"listOption", listOption},
                   {"qucikEqu", qucikEqu},
                   {"qucikAchvi", qucikAchvi},
                   {"qucikGift", qucikGift},
                   {"qucikOption", qucikOption},
                   {"Equipment", Equipment},
                   {"Achiev", Achiev},
                   {"giftInfo", giftInfo},
                   {"Options", Options},
                   {"backManager", backManager},
                   {"achievBack", achievBack},
                   {"giftBack", giftBack}};
    for (auto& w : widgets) InspectWidget(in, w.field, w.ref);
    clickButtonSound.Inspect(in, "clickButtonSound");
    backButtonSound.Inspect(in, "backButtonSound");
    in.Field("slideTime", slideTime, 0.f, 2.f);
}

void QuickMenu::Start() {
    entries_.clear();
    // Each entry: its button in the list, its panel (which holds its own back button,
    // named as the panel with "Back" added, unless the content brings one), the content
    // it shows, and the extra work of the Part's operation.
    auto entry = [&](const char* name, const WidgetRef& panel, const WidgetRef& content, std::function<void()> onOpen,
                     std::function<void()> onClose = {}) {
        Entry e;
        e.name = name;
        e.panel = panel;
        e.content = content;
        // The buttons are found by name alone: a panel called X needs XOpen in the list and XBack
        // for closing.
        e.button = WidgetRef(panel.name() + "Open");
        e.close = WidgetRef(panel.name() + "Back");
        // Here the content has its own back button, so the entry keeps none. StartManager::Start()
        // binds its achievBack and giftBack to close whichever of these two panels is open.
        if (name == std::string("achievements") && achievBack.get()) e.close = WidgetRef();
        if (name == std::string("gift") && giftBack.get()) e.close = WidgetRef();
        e.onOpen = std::move(onOpen);
        e.onClose = std::move(onClose);
        entries_.push_back(std::move(e));
    };
    entry("equipment", qucikEqu, Equipment, [] {
        auto& st = Rt().store();
        if (auto* e = EquipmentManager::MyInstance()) e->Weapon();
        // Opening the panel counts as having seen the news: these values put out the weapon and
        // rune dots at their next Update.
        keys::Set(st, keys::redIconWeapon, 0);
        keys::Set(st, keys::redIconRune, 0);
        keys::Set(st, keys::redIconStartWeapon, 2);
    });
    entry("achievements", qucikAchvi, Achiev, [] { keys::Set(Rt().store(), keys::redIconStartAchiv, 2); });
    entry("gift", qucikGift, giftInfo, [] { keys::Set(Rt().store(), keys::redIconStartGift, 2); },
          [this] { Equipment.SetActive(false); });
    entry("options", qucikOption, Options, {}, [] {
        if (auto* m = StartManager::MyInstance()) {
            // The credits or licences may have been opened from inside this panel. If their flags
            // stayed set, a later Back() could open the options instead of the main menu.
            m->creditsBool = m->LicensesBool = false;
            m->Credits.SetActive(false);
            m->Licenses.SetActive(false);
        }
    });
    for (auto& e : entries_) {
        std::string name = e.name;
        // The handler keeps the name and not a pointer to the entry, so it looks the entry up
        // again on each click and does not depend on where entries_ stores it.
        BindClick(e.button, this, [name](QuickMenu& q) { q.Open(name); });
        BindClick(e.close, this, [name](QuickMenu& q) { q.Close(name); });
    }
    BindClick(menuStart, this, [](QuickMenu& q) { q.startQucikMenu(); });
    BindClick(WidgetRef(listOption.name() + "Close"), this, [](QuickMenu& q) { q.endQucikMenu(); });
}

// One-time setup, done on the first Update rather than in Start() because it needs entries_ filled
// and StartManager ready.
void QuickMenu::Update() {
    if (!firstFrame_) return;
    firstFrame_ = false;
    auto& st = Rt().store();
    openGiftInfoAtLvl = keys::Get(st, keys::lvlAt);
    blockGiftInfoAtLvl = keys::Get(st, keys::blockGiftAtLvl);
    equMenuQickWeapon = equMenuQickSkin = equMenuQickRunes = false;
    for (const WidgetRef* w : {&menuStart, &effectRightQucikOption, &effectLeftQucikOption, &listOption})
        w->SetActive(false);
    for (auto& e : entries_) {
        e.panel.SetActive(false);
        e.content.SetActive(false);
    }
    // Has to come after the hiding above: the act lists switch menuStart on, and it would be lost
    // if the order were reversed.
    if (auto* m = StartManager::MyInstance()) m->Start_Manager();
    // Opens the gift panel unasked, once, when the stored lvlAt is exactly 4. It comes after
    // Start_Manager(), which would otherwise hide the gift again, and the stored block keeps it
    // from happening on the next visit.
    if (openGiftInfoAtLvl == 4 && blockGiftInfoAtLvl == 0) {
        startQucikGift();
        keys::Set(st, keys::blockGiftAtLvl, 1);
    }
}

// The pointer stays valid only until entries_ is rebuilt; an unknown name gives null, and Open()
// and Close() then do nothing.
QuickMenu::Entry* QuickMenu::Find(const std::string& name) {
    for (auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

void QuickMenu::Open(const std::string& name) {
    Entry* e = Find(name);
    if (!e) return;
    // One panel at a time: another one open goes first, as its own back would take it.
    std::string other = OpenPanel();
    if (!other.empty() && other != name) Close(other);
    clickButtonSound.Play();
    // The list's button stays out of the way while a panel covers the screen: it would
    // slide the list out over the panel and stack a second panel on the first.
    if (!panelOpen_) {
        // Remembered only when no panel is open. Opening the same panel twice would otherwise
        // record both as hidden, and Close() could not bring them back.
        buttonWasShown_ = menuStart.Shown();
        backWasShown_ = backManager.Shown();
    }
    panelOpen_ = true;
    menuStart.SetActive(false);
    e->panel.SetActive(true);
    e->content.SetActive(true);
    listOption.SetActive(false);
    backManager.SetActive(false);
    // Runs last, when the content is already active. The options entry has no such work, hence the
    // test for an empty function.
    if (e->onOpen) e->onOpen();
}

void QuickMenu::Close(const std::string& name) {
    Entry* e = Find(name);
    if (!e) return;
    backButtonSound.Play();
    e->panel.SetActive(false);
    e->content.SetActive(false);
    listOption.SetActive(false);
    // After Open() the back button and the list's button return to the state they had before the
    // panel. If no panel was open, the back button is simply shown and menuStart left alone. Both
    // lines need the old panelOpen_, so it is cleared after them.
    backManager.SetActive(!panelOpen_ || backWasShown_);
    if (panelOpen_) menuStart.SetActive(buttonWasShown_);
    panelOpen_ = false;
    if (e->onClose) e->onClose();
}

std::string QuickMenu::OpenPanel() const {
    for (auto& e : entries_)
        if (e.panel.Shown()) return e.name;
    return "";
}

// During the opening slide listOption is not active yet, so sliding_ has to count as open as well.
bool QuickMenu::listOpen() const { return listOption.Shown() || sliding_; }

// Takes one layer per press, an open panel before the list, and returns true when it has used the
// key so that StartManager looks no further.
bool QuickMenu::BackKey() {
    std::string open = OpenPanel();
    if (!open.empty()) {
        Close(open);
        return true;
    }
    if (listOption.Shown()) {
        endQucikMenu();
        return true;
    }
    return false;
}

Sequence QuickMenu::Slide(bool opening) {
    sliding_ = true;
    const WidgetRef& effect = opening ? effectRightQucikOption : effectLeftQucikOption;
    Widget* w = effect.get();
    // The resting place is taken before the first shift and put back at the end. A second slide
    // started midway would take a shifted offset for home.
    Vec2 home = w ? w->offset : Vec2{};
    float width = w ? w->size.x : 0;
    float t = 0;
    while (t < slideTime) {
        // k runs from 0 towards 1. With width 300 and slideTime 0.2, t = 0.05 gives k = 0.25: a
        // shift of 225 when opening and 75 when closing. A slideTime of 0 skips the loop and goes
        // straight to the end state.
        float k = slideTime > 0 ? t / slideTime : 1.f;
        // In from the right edge, or out to it.
        float shift = opening ? (1 - k) * width : k * width;
        // Looked up again on each frame, because the widget may be gone by the time the sequence
        // resumes.
        if (Widget* e = effect.get()) e->offset = home + Vec2{shift, 0};
        co_await NextFrame();
        t += Clock().unscaledDeltaTime;
    }
    if (Widget* e = effect.get()) {
        e->offset = home;
        e->active = false;
    }
    if (opening) listOption.SetActive(true);
    sliding_ = false;
}

void QuickMenu::startQucikMenu() {
    if (sliding_) return;
    clickButtonSound.Play();
    effectRightQucikOption.SetActive(true);
    StartSequence(Slide(true));
}

void QuickMenu::endQucikMenu() {
    if (sliding_) return;
    backButtonSound.Play();
    // The list vanishes at once and the effect widget slides out in its place.
    listOption.SetActive(false);
    effectLeftQucikOption.SetActive(true);
    StartSequence(Slide(false));
}

void QuickMenu::startQucikEqu() { Open("equipment"); }
void QuickMenu::startQucikAchvi() { Open("achievements"); }
void QuickMenu::startQucikGift() { Open("gift"); }
void QuickMenu::startQucikOption() { Open("options"); }
void QuickMenu::backQucikEqu() { Close("equipment"); }
void QuickMenu::backQucikAchvi() { Close("achievements"); }
void QuickMenu::backQucikGift() { Close("gift"); }
void QuickMenu::backQucikOption() { Close("options"); }

void QuickMenu::StartEquWeaponQuickMenu() {
    equMenuQickWeapon = true;
    equMenuQickSkin = equMenuQickRunes = false;
    startQucikEqu();
    if (auto* e = EquipmentManager::MyInstance()) e->Weapon();
    backManager.SetActive(false);
}

void QuickMenu::StartEquArmorQuickMenu() {
    equMenuQickSkin = true;
    equMenuQickWeapon = equMenuQickRunes = false;
    startQucikEqu();
    // The page is chosen after the panel opens, because opening it runs the entry's own work,
    // which selects the weapons. The other order would leave the player on the weapons page.
    if (auto* e = EquipmentManager::MyInstance()) e->Armor();
    backManager.SetActive(false);
}

void QuickMenu::StartEquRuneQuicMenu() {
    equMenuQickRunes = true;
    equMenuQickWeapon = equMenuQickSkin = false;
    startQucikEqu();
    if (auto* e = EquipmentManager::MyInstance()) e->Rune();
    backManager.SetActive(false);
}

// --- red dots -------------------------------------------------------------------------

namespace {

// On creation: the dot shows on a first visit; the counter grows to 3 and stops.
int CountVisit(const keys::IntKey& counter) {
    auto& st = Rt().store();
    int v = keys::Get(st, counter);
    if (v < 3) keys::Set(st, counter, v + 1);
    return v;
}

}  // namespace

void RedIconWeapons::Inspect(Inspector& in) { InspectWidget(in, "redIconWeapon", redIconWeapon); }
// The counter is raised here, and Update() then goes by the new value. On a first visit it becomes
// 1 and the dot stays; on the second it becomes 2 and the dot goes. Opening the equipment panel
// writes 2 and ends it at once. The achievement and gift dots work alike.
void RedIconWeapons::Start() { redIconWeapon.SetActive(CountVisit(keys::redIconStartWeapon) == 0); }
void RedIconWeapons::Update() {
    auto& st = Rt().store();
    redIconWeapon.SetActive(keys::Get(st, keys::redIconWeapon) > 0 || keys::Get(st, keys::redIconStartWeapon) < 2);
}

void RedIconRunes::Inspect(Inspector& in) { InspectWidget(in, "redIconRune", redIconRune); }
void RedIconRunes::Start() { redIconRune.SetActive(false); }
void RedIconRunes::Update() { redIconRune.SetActive(keys::Get(Rt().store(), keys::redIconRune) > 0); }

void RedIconAchiv::Inspect(Inspector& in) { InspectWidget(in, "redIconAchiv", redIconAchiv); }
void RedIconAchiv::Start() { redIconAchiv.SetActive(CountVisit(keys::redIconStartAchiv) == 0); }
void RedIconAchiv::Update() { redIconAchiv.SetActive(keys::Get(Rt().store(), keys::redIconStartAchiv) < 2); }

void RedIconGift::Inspect(Inspector& in) { InspectWidget(in, "redIconGift", redIconGift); }
void RedIconGift::Start() { redIconGift.SetActive(CountVisit(keys::redIconStartGift) == 0); }
void RedIconGift::Update() { redIconGift.SetActive(keys::Get(Rt().store(), keys::redIconStartGift) < 2); }

void RedIconMenuStart::Inspect(Inspector& in) { InspectWidget(in, "redIconMenuLeft", redIconMenuLeft); }
void RedIconMenuStart::Start() { redIconMenuLeft.SetActive(false); }
// Shows a dot on the menu button whenever one of the four dots behind it has a reason to show, so
// a new kind of dot needs its condition added here too.
void RedIconMenuStart::Update() {
    auto& st = Rt().store();
    bool dot = keys::Get(st, keys::redIconStartWeapon) < 2 || keys::Get(st, keys::redIconStartAchiv) < 2 ||
               keys::Get(st, keys::redIconStartGift) < 2 || keys::Get(st, keys::redIconWeapon) != 0 ||
               keys::Get(st, keys::redIconRune) != 0;
    redIconMenuLeft.SetActive(dot);
}

// --- stats ----------------------------------------------------------------------------

void MenuStats::Inspect(Inspector& in) {
    InspectWidget(in, "panel", panel);
    InspectWidget(in, "text", text);
}

// Builds one "label: value" line per row, in the table's order. It only reads from the store, so
// calling it each frame changes nothing there.
std::string MenuStats::Figures(SettingsStore& st) {
    auto n = [&](const keys::IntKey& k) { return std::to_string(keys::Get(st, k)); };
    int bosses = keys::Get(st, keys::killFirstBoss) + keys::Get(st, keys::killSecondBoss) + keys::Get(st, keys::killThirdBoss);
    const std::pair<const char*, std::string> rows[] = {
        {"Furthest map", keys::MapId(keys::LvlAt(st, 1))},
        {"Gold won in maps", n(keys::collectGoldLvl)},
        {"Slimes slain", n(keys::killSlimes)},
        {"Frogs slain", n(keys::killFrogs)},
        {"Bats slain", n(keys::killBats)},
        {"Bosses defeated", std::to_string(bosses)},
        {"Chests opened", n(keys::collectGoldChest)},
        {"Secrets found", n(keys::collectSecrets)},
        {"Falls to enemies", n(keys::diePlayerMonster)},
        {"Falls to traps", n(keys::diePlayerTrap)},
        {"Weapons won", n(keys::collectAllWeapon)},
        {"Armors won", n(keys::collectAllArmor)},
        {"Runes won", n(keys::collectAllRunes)},
    };
    std::string out;
    // The line break goes before each row but the first, so the text does not end in an empty
    // line.
    for (auto& [label, value] : rows) out += std::string(out.empty() ? "" : "\n") + label + ": " + value;
    return out;
}

void MenuStats::Update() {
    // Rebuilt each frame while the panel is visible, and not at all while it is hidden.
    if (panel.Shown()) text.SetText(Figures(Rt().store()));
}

// Each component type defined above is added here; a new one needs its own line.
void RegisterMenuComponents(ComponentRegistry& r) {
    r.Add<StartManager>();
    r.Add<StartButton>();
    r.Add<QuickMenu>();
    r.Add<RedIconWeapons>();
    r.Add<RedIconRunes>();
    r.Add<RedIconAchiv>();
    r.Add<RedIconGift>();
    r.Add<RedIconMenuStart>();
    r.Add<MenuStats>();
}

}  // namespace vb
