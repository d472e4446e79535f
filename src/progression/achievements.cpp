/*
 * Follows achievement progress kept in the settings store, shows it, pays the rewards and
 * announces targets as they are reached. The table kAchievements ties an achievement to its
 * counter key, claimed key, target and gold. AchievManagerPorgress holds copies of the counters
 * for the achievement components to read, while the tally and the notice go to the store directly.
 * Claiming pays the wallet and sets the claimed key, and that key overrides the counter from then
 * on.
 */
#include "progression/achievements.hpp"

#include <utility>

#include "platform/audio.hpp"
#include "platform/runtime.hpp"
#include "progression/coins_manager.hpp"
#include "progression/menu_support.hpp"

namespace vb {

// Needs an exact match of the class name; callers must check for -1 before using the result as an
// index.
int AchievementIndex(const std::string& className) {
    for (int i = 0; i < kAchievementCount; ++i)
        if (className == kAchievements[static_cast<size_t>(i)].className) return i;
    return -1;
}

// A claimed achievement counts as earned even if its counter is below the target, so claimed never
// exceeds earned. With a target of 10, a count of 10 unclaimed adds to earned alone, and a count
// of 4 unclaimed adds to neither.
AchievementTally CountAchievements(SettingsStore& store) {
    AchievementTally t;
    for (auto& a : kAchievements) {
        bool claimed = keys::Get(store, *a.claimed) == 1;
        if (claimed) ++t.claimed;
        if (claimed || keys::Get(store, *a.counter) >= a.target) ++t.earned;
    }
    return t;
}

// --- counters ---------------------------------------------------------------------------

AchievManagerPorgress* AchievManagerPorgress::MyInstance() { return ActiveScene().Instance<AchievManagerPorgress>(); }

namespace {
// Pairs a store key with the member that copies it, so one loop can serve all the counters.
struct Mirror {
    const keys::IntKey* key;
    int AchievManagerPorgress::*field;
};
// A counter without a row here reads as 0 through CountOf, so an achievement on a new counter
// needs its row added.
const Mirror kMirrors[] = {
    {&keys::killSlimes, &AchievManagerPorgress::killSlimesCount},
    {&keys::killBats, &AchievManagerPorgress::killBatsCount},
    {&keys::killFrogs, &AchievManagerPorgress::killFrogsCount},
    {&keys::diePlayerMonster, &AchievManagerPorgress::diePlayerMonster},
    {&keys::diePlayerTrap, &AchievManagerPorgress::diePlayerTrap},
    {&keys::killFirstBoss, &AchievManagerPorgress::killFirstBoss},
    {&keys::killSecondBoss, &AchievManagerPorgress::killSecondBoss},
    {&keys::killThirdBoss, &AchievManagerPorgress::killThirdBoss},
    {&keys::collectGoldChest, &AchievManagerPorgress::collectGoldChest},
    {&keys::collectSecrets, &AchievManagerPorgress::collectSecrets},
    {&keys::collectSpins, &AchievManagerPorgress::collectSpins},
    {&keys::collectGoldLvl, &AchievManagerPorgress::collectGoldLvl},
    {&keys::collectAllWeapon, &AchievManagerPorgress::collectAllWeapon},
    {&keys::collectAllArmor, &AchievManagerPorgress::collectAllArmor},
    {&keys::collectAllRunes, &AchievManagerPorgress::collectAllRunes},
    {&keys::collectEndGame, &AchievManagerPorgress::collectEndGame},
};
}  // namespace

// Copies from the store to the fields, not back. A counter that changes later shows in CountOf
// after the next Refresh.
void AchievManagerPorgress::Refresh() {
    auto& store = Rt().store();
    for (auto& m : kMirrors) this->*m.field = keys::Get(store, *m.key);
}

// Compares addresses, not key names: pass the key object itself, since a copy of it would find no
// row and give 0.
int AchievManagerPorgress::CountOf(const keys::IntKey& counter) const {
    for (auto& m : kMirrors)
        if (m.key == &counter) return this->*m.field;
    return 0;
}

// --- pages ------------------------------------------------------------------------------

AchievementManager* AchievementManager::MyInstance() { return ActiveScene().Instance<AchievementManager>(); }

void AchievementManager::Inspect(Inspector& in) {
    static const char* names[kAchievementPages] = {"page1", "page2", "page3", "page4", "page5"};
    for (int i = 0; i < kAchievementPages; ++i) InspectWidget(in, names[i], pages[static_cast<size_t>(i)]);
    InspectWidget(in, "nextPage", nextPage);
    InspectWidget(in, "lastPage", lastPage);
    InspectWidget(in, "numberPage", numberPage);
    in.Object("ButtonSound", ButtonSound);
}

// Ends with Update so that the buttons and the page number are right before the first frame's own
// update.
void AchievementManager::Start() {
    pageChange = page = 1;
    for (int i = 0; i < kAchievementPages; ++i) pages[static_cast<size_t>(i)].SetActive(i == 0);
    BindClick(nextPage, this, [](AchievementManager& m) { m.NextPage(); });
    BindClick(lastPage, this, [](AchievementManager& m) { m.LastPage(); });
    Update();
}

// pageChange selects the button states and page selects the panel, so the two must move together.
// There is no bound here; Update makes the button unusable on the last page.
void AchievementManager::NextPage() {
    PlayHeldSound(ButtonSound);
    ++pageChange;
    ++page;
}

void AchievementManager::LastPage() {
    PlayHeldSound(ButtonSound);
    --pageChange;
    --page;
}

void AchievementManager::Update() {
    if (pageChange == 1) {
        nextPage.SetUsable(true);
        lastPage.SetUsable(false);
    } else if (pageChange >= 2 && pageChange <= 4) {
        nextPage.SetUsable(true);
        lastPage.SetUsable(true);
    } else if (pageChange == kAchievementPages) {
        nextPage.SetUsable(false);
        lastPage.SetUsable(true);
    }
    // The total is written out here, and the middle range above ends at 4, so both must follow a
    // change of kAchievementPages.
    numberPage.SetText(std::to_string(page) + "/5");
    // Pages count from 1 and the array from 0: page 3 shows pages[2]. A number outside the range
    // leaves the panels as they are.
    if (page >= 1 && page <= kAchievementPages)
        for (int i = 0; i < kAchievementPages; ++i) pages[static_cast<size_t>(i)].SetActive(i + 1 == page);
}

// --- one achievement --------------------------------------------------------------------

Achievement::Achievement(int index) : index_(index) {
    // The table gives the starting values; Inspect exposes both fields, so the code below uses
    // them and not the row.
    achiveCountMax = row().target;
    goldAchiev = row().gold;
}

void Achievement::Inspect(Inspector& in) {
    InspectWidget(in, "lockButton", lockButton);
    InspectWidget(in, "claimButton", claimButton);
    InspectWidget(in, "complete", complete);
    InspectWidget(in, "progressBar", progressBar);
    InspectWidget(in, "textCount", textCount);
    InspectWidget(in, "goldCount", goldCount);
    InspectWidget(in, "title", title);
    InspectWidget(in, "description", description);
    in.Object("claimedSound", claimedSound);
    // The lower bound of 1 matters because Update divides by this value.
    in.Field("achiveCountMax", achiveCountMax, 1);
    in.Field("goldAchiev", goldAchiev, 0, 1000000);
}

bool Achievement::claimed() const { return keys::Get(Rt().store(), *row().claimed) == 1; }

// Prefers the scene's copied counters and falls back to the store in a scene that has no such
// component.
int Achievement::Counter() const {
    if (auto* p = AchievManagerPorgress::MyInstance()) return p->CountOf(*row().counter);
    return keys::Get(Rt().store(), *row().counter);
}

// Sets up the locked look, which Update has no branch for: it changes these widgets once the
// target is reached or the reward claimed.
void Achievement::Start() {
    lockButton.SetUsable(false);
    claimButton.SetActive(false);
    complete.SetActive(false);
    title.SetText(row().title);
    description.SetText(row().description);
    BindClick(claimButton, this, [](Achievement& a) { a.claimButtonFinish(); });
    // A row that is not live is counted once, here; a live one is counted again in each Update.
    if (!row().live) achiveCount = Counter();
    Update();
}

void Achievement::Update() {
    if (row().live) achiveCount = Counter();
    // Tested before the count, so a claimed achievement shows as full whatever its counter says
    // now.
    if (claimed()) {
        achiveCount = achiveCountMax;
        claimButton.SetActive(false);
        lockButton.SetActive(false);
        complete.SetActive(true);
    } else if (achiveCount >= achiveCountMax) {
        // Clips the surplus: 12 of 10 is shown as 10/10.
        achiveCount = achiveCountMax;
        lockButton.SetActive(false);
        claimButton.SetActive(true);
        complete.SetActive(false);
    }
    // The casts keep the fraction: 3 of 10 fills 0.3 of the bar, where integer division would give
    // 0.
    if (Widget* bar = progressBar.get()) bar->fillAmount = Clamp01(static_cast<float>(achiveCount) / static_cast<float>(achiveCountMax));
    textCount.SetText(std::to_string(achiveCount) + "/" + std::to_string(achiveCountMax));
    goldCount.SetText("+" + std::to_string(goldAchiev));
}

// Claimed comes from the store, but claimable is read from the button's active flag, so it is as
// recent as the last Update. With no button widget an unclaimed achievement reports Locked.
Achievement::State Achievement::state() const {
    if (claimed()) return State::Complete;
    Widget* w = claimButton.get();
    return w && w->active ? State::Claimable : State::Locked;
}

void Achievement::claimButtonFinish() {
    // Paid once: a second press in the same frame, or after a restart, finds the flag.
    if (claimed() || achiveCount < achiveCountMax) return;
    PlayHeldSound(claimedSound);
    auto& store = Rt().store();
    // Gold and flag change in one transaction because either alone would be wrong: gold without
    // the flag could be claimed again, and the flag without gold would lose the reward.
    store.Transaction([&] {
        AddToWallet(goldAchiev);
        keys::Set(store, *row().claimed, 1);
    });
}

// --- earned notice ----------------------------------------------------------------------

void AchievementNotice::Inspect(Inspector& in) {
    in.Field("showSeconds", showSeconds, 0.5f, 30);
    in.Field("sound", sound, RefKind::Sound);
}

void AchievementNotice::Build() {
    auto& ui = ActiveScene().ui();
    if (banner_) return;
    auto banner = std::make_unique<Widget>();
    banner->name = "AchievementNotice";
    banner->kind = WidgetKind::Panel;
    banner->anchor = {0.5f, 0};
    banner->pivot = {0.5f, 0};
    banner->offset = {0, 96};
    banner->size = {560, 84};
    banner->shape = "round";
    banner->color = {0.1f, 0.09f, 0.05f, 0.92f};
    banner->active = false;
    auto caption = std::make_unique<Widget>();
    caption->name = "AchievementNoticeCaption";
    caption->kind = WidgetKind::Label;
    caption->anchor = {0.5f, 0};
    caption->pivot = {0.5f, 0};
    caption->offset = {0, 8};
    caption->size = {540, 30};
    caption->fontSize = 22;
    caption->color = {0.95f, 0.8f, 0.35f, 1};
    caption->text = "Achievement earned";
    auto text = std::make_unique<Widget>();
    text->name = "AchievementNoticeText";
    text->kind = WidgetKind::Label;
    text->anchor = {0.5f, 1};
    text->pivot = {0.5f, 1};
    text->offset = {0, -10};
    text->size = {540, 36};
    text->fontSize = 30;
    // The children go in first, since banner is null once the root has taken it. The tree then
    // owns all three widgets.
    banner->Add(std::move(caption));
    banner->Add(std::move(text));
    ui.root().Add(std::move(banner));
}

namespace {
// Any shown writing of the screen (a title, a label, a button's caption) under `b`.
bool CoversText(const Widget& w, const Widget& b) {
    // A hidden or fully transparent widget rules out its whole subtree. The banner is skipped too,
    // or its own caption would count as covered.
    if (&w == &b || !w.active || w.alpha <= 0) return false;
    // The comparisons are strict, so rectangles that merely touch do not overlap: a label ending
    // at 96 is clear of a banner starting there.
    if (!w.text.empty() && w.screenMin.x < b.screenMax.x && b.screenMin.x < w.screenMax.x && w.screenMin.y < b.screenMax.y &&
        b.screenMin.y < w.screenMax.y)
        return true;
    for (auto& c : w.children)
        if (CoversText(*c, b)) return true;
    return false;
}
}  // namespace

void AchievementNotice::Place() {
    auto& ui = ActiveScene().ui();
    Widget* b = banner_.get();
    if (!b) return;
    const Vec2 screen = ui.root().screenMax;
    // Falls back to 1280 by 720 while the root has no size yet.
    const int w = screen.x > 0 ? static_cast<int>(screen.x) : 1280, h = screen.y > 0 ? static_cast<int>(screen.y) : 720;
    // Screens keep their titles at the top: the banner tries the foot of the screen
    // first, then below the top bar, then the very top, and takes the first spot that
    // hides no writing of the screen under it (or the foot, when none is clear).
    struct Spot {
        // anchorY serves as anchor and pivot alike, so the offset is the gap to that edge: {1,
        // -12} leaves 12 units below the banner.
        float anchorY, offsetY;
    } spots[] = {{1, -12}, {0, 96}, {0, 8}};
    for (const Spot& s : spots) {
        b->anchor = {0.5f, s.anchorY};
        b->pivot = {0.5f, s.anchorY};
        b->offset = {0, s.offsetY};
        // CoversText reads screen rectangles, so the layout must be redone for a spot before it
        // can be judged.
        ui.Layout(w, h);
        if (!CoversText(ui.root(), *b)) return;
    }
    // The loop leaves the banner at the last spot tried, so the foot has to be set and laid out
    // again.
    b->anchor = b->pivot = {0.5f, spots[0].anchorY};
    b->offset = {0, spots[0].offsetY};
    ui.Layout(w, h);
}

void AchievementNotice::Start() {
    Build();
    // What was already reached before this scene is old news.
    auto& store = Rt().store();
    for (int i = 0; i < kAchievementCount; ++i) seen_[static_cast<size_t>(i)] = keys::Get(store, *kAchievements[static_cast<size_t>(i)].counter);
}

void AchievementNotice::Update() {
    auto& store = Rt().store();
    for (int i = 0; i < kAchievementCount; ++i) {
        const AchievementRow& a = kAchievements[static_cast<size_t>(i)];
        int now = keys::Get(store, *a.counter);
        int& before = seen_[static_cast<size_t>(i)];
        if (now != before) {
            // Announces the crossing, not the state: with a target of 10, going from 8 to 12
            // queues the title, and 12 to 13 does not.
            if (before < a.target && now >= a.target && keys::Get(store, *a.claimed) != 1) {
                queue.push_back(a.title);
                // Sounds at once if nothing was waiting. A title queued behind another gets its
                // sound when its turn comes, at the end of this method.
                if (queue.size() == 1 && !sound.empty()) Rt().audio().Play(sound, 1.f, 1.f, false);
            }
            before = now;
        }
    }
    if (queue.empty()) {
        banner_.SetActive(false);
        return;
    }
    // Must be worked out before the next two lines, which change the very things it compares.
    const bool fresh = !banner_.Shown() || !text_ || text_->text != queue.front();
    banner_.SetActive(true);
    text_.SetText(queue.front());
    // Placing can lay out the whole interface four times, so it is done when the banner appears or
    // its title changes, not every frame.
    if (fresh) Place();
    // Unscaled time keeps the notice's duration the same while the game is slowed or stopped.
    shownFor += Clock().unscaledDeltaTime;
    if (shownFor >= showSeconds) {
        shownFor = 0;
        queue.pop_front();
        if (!queue.empty() && !sound.empty()) Rt().audio().Play(sound, 1.f, 1.f, false);
    }
}

// --- registration -----------------------------------------------------------------------

namespace {
// Expands the indices 0 to N - 1 into one Add call per AchievementOf type.
template <int... I>
void AddAchievements(ComponentRegistry& r, std::integer_sequence<int, I...>) {
    (r.Add<AchievementOf<I>>(), ...);
}
}  // namespace

// The table's count drives the last call, so the component types registered follow
// kAchievementCount without a list here.
void RegisterAchievementComponents(ComponentRegistry& r) {
    r.Add<AchievManagerPorgress>();
    r.Add<AchievementManager>();
    r.Add<AchievementNotice>();
    AddAchievements(r, std::make_integer_sequence<int, kAchievementCount>{});
}

}  // namespace vb
