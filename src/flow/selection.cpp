/*
 * Runs the map selection and the first-run scene from the progress kept in the key store. The act
 * and map locks are worked out once, at Start, from the level reached, so they change only when
 * Start runs again. Map panels work per frame instead: while visible, they copy their map's
 * records to the "old" keys and show them against totals from the scene data. The first-run scene
 * marks itself as seen and leaves for the menu, through the loading screen where there is one.
 */
#include "flow/selection.hpp"

#include <algorithm>
#include <utility>

#include "flow/loading.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "player/respawn_hooks.hpp"
#include "progression/keys.hpp"

namespace vb {

namespace {
// A reference that finds no widget is passed over, here and in the two helpers below, so a layout
// may lack a piece.
void Show(const WidgetRef& w, bool shown) {
    if (Widget* p = w.get()) p->active = shown;
}
void Usable(const WidgetRef& w, bool usable) {
    if (Widget* p = w.get()) p->usable = usable;
}
void SetText(const WidgetRef& w, const std::string& text) {
    if (Widget* p = w.get()) p->text = text;
}
}  // namespace

// --- Acts ------------------------------------------------------------------------

Acts* Acts::MyInstance() { return ActiveScene().Instance<Acts>(); }

void Acts::Inspect(Inspector& in) {
    // The inspector works on plain strings, so each name is copied out, offered as a field and
    // written back to its reference.
    std::string a1 = act1.name(), a2 = act2.name(), a3 = act3.name(), l2 = act2Lock.name(), l3 = act3Lock.name();
    in.Field("act1", a1, RefKind::Widget);
    in.Field("act2", a2, RefKind::Widget);
    in.Field("act3", a3, RefKind::Widget);
    in.Field("act2Lock", l2, RefKind::Widget);
    in.Field("act3Lock", l3, RefKind::Widget);
    act1.SetName(a1);
    act2.SetName(a2);
    act3.SetName(a3);
    act2Lock.SetName(l2);
    act3Lock.SetName(l3);
}

void Acts::Start() {
    // Everything past act 1 starts locked whatever the layout says; the tests below then only have
    // to open.
    Show(act2, false);
    Show(act3, false);
    Show(act2Lock, true);
    Show(act3Lock, true);
    // Absent reads 0 here (not 1 as for the map buttons): a fresh game leaves act 1 as
    // the layout places it.
    int L = keys::LvlAt(Rt().store(), 0);
    if (L > 0) Show(act1, true);
    // Act 2 opens at 15 and act 3 at 29. The tests are independent, so L = 30 passes all three,
    // while L = 14 shows act 1 alone.
    if (L > 14) {
        Show(act2Lock, false);
        Show(act2, true);
    }
    if (L > 28) {
        Show(act3Lock, false);
        Show(act3, true);
    }
}

// --- LvlManager --------------------------------------------------------------------

LvlManager* LvlManager::MyInstance() { return ActiveScene().Instance<LvlManager>(); }

void LvlManager::Inspect(Inspector& in) {
    in.Field("lvlButtons", buttonPrefix_);
    in.Field("lvlLock", lockPrefix_);
    in.Field("chests", chestPrefix_);
    in.Field("taverns", tavernPrefix_);
    in.Field("mapCount", mapCount_, 0, keys::kMapCount);
}

void LvlManager::Start() {
    // Rebuilt from empty, so that index k belongs to map k + 1 in both lists.
    lvlButtons.clear();
    lvlLock.clear();
    auto& ui = ActiveScene().ui();
    auto named = [&](const std::string& prefix, int n) {
        std::string name = prefix + std::to_string(n);
        // A missing widget is logged but its reference is still returned, which keeps the lists at
        // full length for the loops below.
        if (!ui.Find(name)) LogLine("map selection: the layout has no \"" + name + "\"");
        return WidgetRef(name);
    };
    for (int k = 0; k < mapCount_; ++k) {
        lvlButtons.push_back(named(buttonPrefix_, k + 1));
        lvlLock.push_back(named(lockPrefix_, k + 1));
    }
    for (int i = 0; i < kChests; ++i) chests[i] = named(chestPrefix_, i + 1);
    for (int i = 0; i < kTaverns; ++i) taverns[i] = named(tavernPrefix_, i + 1);

    // With no saved level this reads 1, so the first map is open in a fresh game.
    int A = keys::LvlAt(Rt().store(), 1);
    for (auto& c : chests) Usable(c, false);
    for (auto& t : taverns) Usable(t, false);
    for (int k = 0; k < mapCount_; ++k) {
        Show(lvlLock[k], false);
        Usable(lvlLock[k], false);
        // With A = 3, maps 1 to 3 stay open and map 4 is the first one locked. A lock is shown but
        // stays unusable, and the button of an open map keeps the state the layout gave it.
        if (k + 1 > A) {
            Show(lvlLock[k], true);
            Show(lvlButtons[k], false);
        }
    }
    for (int i = 0; i < kChests; ++i)
        if (A >= kChestAt[i]) Usable(chests[i], true);
    for (int i = 0; i < kTaverns; ++i)
        if (A >= kTavernAt[i]) Usable(taverns[i], true);
}

// --- LvlMap ------------------------------------------------------------------------

LvlMap* LvlMap::MyInstance() {
    // Only the 1-1 panel answers: the variants derive from this class.
    auto& s = ActiveScene();
    // The cached instance may be one of the variants, so its map number is checked before the
    // whole scene is searched.
    if (auto* cached = s.Instance<LvlMap>(); cached && cached->map_ == 1) return cached;
    for (auto* m : s.FindObjectsOfType<LvlMap>())
        if (m->map_ == 1) return m;
    return nullptr;
}

bool LvlMap::bossMap() const { return keys::IsBossMap(map_); }

void LvlMap::Inspect(Inspector& in) {
    auto widget = [&](const char* n, WidgetRef& w) {
        std::string v = w.name();
        in.Field(n, v, RefKind::Widget);
        w.SetName(v);
    };
    widget("panel", panel);
    // The map number decides which fields exist: a boss map has one count, the others have secrets
    // and chests.
    if (bossMap()) {
        widget("deadthBoss", deadthBoss);
        in.Field("bossInMap", bossInMap, 0);
    } else {
        widget("secretPleace", secretPleace);
        widget("chests", chests);
        in.Field("secretPleaceInMap", secretPleaceInMap, 0);
        in.Field("chestInMap", chestInMap, 0);
    }
}

void LvlMap::Update() {
    // A panel out of sight takes no copies: the end screen compares against the records
    // as they stood when the player last looked at this map.
    if (Widget* p = panel.get(); !p || !p->activeInHierarchy()) return;
    auto& st = Rt().store();
    if (bossMap()) {
        // The current record is read first, then stored as the old one. With 2 chests found and
        // chestInMap at 3, the text of an ordinary map reads "2 / 3".
        deadthBossCountOld = keys::Get(st, keys::YourDeadthBossCount.ForMap(map_));
        keys::Set(st, keys::DeadthBossCountOld.ForMap(map_), deadthBossCountOld);
        SetText(deadthBoss, std::to_string(deadthBossCountOld) + " / " + std::to_string(bossInMap));
        return;
    }
    secretCountOld = keys::Get(st, keys::YourSecretCount.ForMap(map_));
    chestCountOld = keys::Get(st, keys::YourChestCount.ForMap(map_));
    keys::Set(st, keys::ChestCountOld.ForMap(map_), chestCountOld);
    keys::Set(st, keys::SecretCountOld.ForMap(map_), secretCountOld);
    SetText(secretPleace, std::to_string(secretCountOld) + " / " + std::to_string(secretPleaceInMap));
    SetText(chests, std::to_string(chestCountOld) + " / " + std::to_string(chestInMap));
}

// --- FirstRunScene -----------------------------------------------------------------

void FirstRunScene::Inspect(Inspector& in) {
    in.Field("continueButton", continueButton_, RefKind::Widget);
    in.Field("menuScene", menuScene, 0);
}

void FirstRunScene::Start() {
    // GameManager redirects here only while this key is 0, so setting it also covers a scene
    // reached without that redirect.
    keys::Set(Rt().store(), keys::FirstTime, 1);
    if (Widget* b = ActiveScene().ui().Find(continueButton_)) b->onClick = [this] { Continue(); };
}

void FirstRunScene::Update() {
    auto& in = Rt().input();
    if (in.GetKeyDown("return") || in.GetKeyDown("keypad enter") || in.GetKeyDown(kPauseControl)) Continue();
}

void FirstRunScene::Continue() {
    Widget* b = ActiveScene().ui().Find(continueButton_);
    // The button's usable flag doubles as the latch for the keys. In a layout without the button,
    // the keys still lead on.
    if (b && !b->usable) return;  // once: the menu is on its way
    if (b) b->usable = false;
    if (auto* loader = ActiveScene().Instance<SceneLoaderHost>()) loader->LoadScreenGame(menuScene);
    else Rt().LoadScene(menuScene);
}

// --- registration ------------------------------------------------------------------

namespace {
template <int... N>
void AddLvlMapVariants(ComponentRegistry& r, std::integer_sequence<int, N...>) {
    (r.Add<LvlMapOf<N + 2>>(), ...);
}
}  // namespace

void RegisterSelectionComponents(ComponentRegistry& r) {
    r.Add<Acts>();
    r.Add<LvlManager>();
    r.Add<LvlMap>();
    // The sequence runs from 0 to 34 and the helper adds 2, which registers the variants for 2 to
    // 36.
    AddLvlMapVariants(r, std::make_integer_sequence<int, 35>{});
    r.Add<FirstRunScene>();
}

void RegisterSelectionAndLoading(ComponentRegistry& r) {
    RegisterSelectionComponents(r);
    RegisterLoadingComponents(r);
}

}  // namespace vb
