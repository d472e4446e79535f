#include "level/collectibles.hpp"

#include <cmath>
#include <vector>

#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "player/player_stat.hpp"

namespace vb {

namespace {

// The audio source an object reference holds, if any.
AudioSource* SourceOf(const Ref<GameObject>& obj) { return obj ? obj->GetComponent<AudioSource>() : nullptr; }

}  // namespace

// --- flights ------------------------------------------------------------------------

ItemsManager* ItemsManager::MyInstance() { return ActiveScene().Instance<ItemsManager>(); }

void ItemsManager::Inspect(Inspector& in) {
    std::string coinTarget = targetCoin.name(), quiverTarget = targetQuiver.name();
    in.Field("targetCoin", coinTarget, RefKind::Widget);
    in.Field("targetQuiver", quiverTarget, RefKind::Widget);
    targetCoin.SetName(coinTarget);
    targetQuiver.SetName(quiverTarget);
    in.Field("coinBronze", coinBronze, RefKind::Template);
    in.Field("coinSilver", coinSilver, RefKind::Template);
    in.Field("coinGold", coinGold, RefKind::Template);
    in.Field("coinBlue", coinBlue, RefKind::Template);
    in.Field("coinGreen", coinGreen, RefKind::Template);
    in.Field("coinRed", coinRed, RefKind::Template);
    in.Field("Quivers", Quivers, RefKind::Template);
    // A flight lasts 1 / speed seconds, so the speed must be above zero.
    in.Field("speedCoin", speedCoin, 0.01f);
    in.Field("speedQuiver", speedQuiver, 0.01f);
}

void ItemsManager::Start() {
    if (!cam) cam = Camera::main();
    RefreshTargets();
}

void ItemsManager::Update() {
    RefreshTargets();
    // The object stands under the gold counter, so coins that home in on it (dropped
    // coins) head for the counter as well.
    gameObject().SetPosition(targetPosCoins);
}

Vec3 ItemsManager::WorldUnder(const WidgetRef& ref) const {
    Widget* w = ref.get();
    Camera* c = cam ? cam.get() : Camera::main();
    if (!w || !c) return gameObject().position();
    auto& ui = ActiveScene().ui();
    // Widgets know their screen place only once laid out; a run without a window never
    // draws, so lay the tree out on the reference canvas.
    Vec2 size = ui.root().screenMax - ui.root().screenMin;
    if (w->screenMax.x <= w->screenMin.x) ui.Layout(static_cast<int>(size.x), static_cast<int>(size.y));
    Vec2 screen = (w->screenMin + w->screenMax) * 0.5f;
    Vec2 world = c->ScreenToWorld(screen, static_cast<int>(size.x), static_cast<int>(size.y));
    return {world, 0};
}

void ItemsManager::RefreshTargets() {
    targetPosCoins = WorldUnder(targetCoin);
    targetPosQuiver = WorldUnder(targetQuiver);
}

void ItemsManager::StartCoinMove(CoinKind kind, Vec3 from, std::function<void()> onComplete) {
    const std::string* icons[] = {&coinBronze, &coinSilver, &coinGold, &coinBlue, &coinGreen, &coinRed};
    const std::string& icon = *icons[static_cast<int>(kind)];
    Ref<GameObject> obj;
    if (!icon.empty()) obj = &ActiveScene().Instantiate(icon, from, 0, false, &gameObject());
    StartSequence(MoveCoin(obj, from, std::move(onComplete)));
}

void ItemsManager::StartQuiverMove(Vec3 from, std::function<void()> onComplete) {
    Ref<GameObject> obj;
    if (!Quivers.empty()) obj = &ActiveScene().Instantiate(Quivers, from, 0, false, &gameObject());
    StartSequence(MoveQuiver(obj, from, std::move(onComplete)));
}

Sequence ItemsManager::MoveCoin(Ref<GameObject> icon, Vec3 from, std::function<void()> onComplete) {
    return Fly(icon, from, std::move(onComplete), false);
}

Sequence ItemsManager::MoveQuiver(Ref<GameObject> icon, Vec3 from, std::function<void()> onComplete) {
    return Fly(icon, from, std::move(onComplete), true);
}

Sequence ItemsManager::Fly(Ref<GameObject> icon, Vec3 from, std::function<void()> onComplete, bool quiver) {
    ++flightsRunning;
    float t = 0;
    for (;;) {
        t += (quiver ? speedQuiver : speedCoin) * Clock().deltaTime;
        // The target is read anew each frame, so the icon follows its counter while
        // the camera scrolls.
        Vec3 target = quiver ? targetPosQuiver : targetPosCoins;
        float k = Clamp01(t);
        if (icon) icon->SetPosition(Vec3{from.x + (target.x - from.x) * k, from.y + (target.y - from.y) * k, 0});
        co_await NextFrame();
        if (t >= 1) break;
    }
    --flightsRunning;
    if (onComplete) onComplete();
    if (icon) ActiveScene().Destroy(icon.get());
}

// --- per-map values ---------------------------------------------------------------

Coins* Coins::MyInstance() { return ActiveScene().Instance<Coins>(); }

void Coins::Inspect(Inspector& in) { in.Field("coinValueGold", coinValueGold, 0); }

QuiverScores* QuiverScores::MyInstance() { return ActiveScene().Instance<QuiverScores>(); }

void QuiverScores::Awake() { randomGoldInstantiate(); }

int QuiverScores::randomGoldInstantiate() {
    auto& rnd = Rt().random();
    // The bound is drawn again at every test of the loop, which is what gives the
    // uneven spread of 2..4 (or 3..6) arrows.
    bool small = rnd.Value() > 0.4f;
    for (int i = 0; small ? i < rnd.Range(2, 5) : i < rnd.Range(3, 7); ++i) ++arrows;
    return arrows;
}

int PickupValues::coinValueGold() {
    auto* c = Coins::MyInstance();
    return c ? c->coinValueGold : 1;
}

int PickupValues::quiverArrows() {
    auto* q = QuiverScores::MyInstance();
    return q ? q->arrows : 0;
}

// --- floating pickups and hearts -----------------------------------------------------

void FloatingMotion::Inspect(Inspector& in) {
    in.Field("degreesPerSecond", degreesPerSecond);
    in.Field("amplitude", amplitude);
    in.Field("frequency", frequency);
}

void FloatingMotion::Step(GameObject& obj) {
    auto& clock = Clock();
    // A turn about the vertical axis seen edge-on: the width follows the cosine.
    spin += degreesPerSecond * clock.deltaTime;
    if (degreesPerSecond != 0) obj.transform.localScale.x = std::cos(spin * kPi / 180.f);
    tempPos = posOffset;
    tempPos.y += amplitude * std::sin(static_cast<float>(clock.fixedTime) * kPi * frequency);
    obj.SetPosition(tempPos);
}

Quiver* Quiver::MyInstance() { return ActiveScene().Instance<Quiver>(); }
HealthPoint* HealthPoint::MyInstance() { return ActiveScene().Instance<HealthPoint>(); }
HealthPointDrop* HealthPointDrop::MyInstance() { return ActiveScene().Instance<HealthPointDrop>(); }

void HealthPointDrop::Inspect(Inspector& in) {
    in.Object("bubble", bubble);
    in.Field("HPPercent", HPPercent, 0, 100);
}

void HealthPointDrop::OnTriggerEnter(Collider2D& other) {
    if (taken || other.gameObject().tag != "Player") return;
    auto* stat = PlayerStat::MyInstance();
    if (!stat || !stat->health) return;
    // At full health the heart stays for later.
    if (stat->health->currentValue >= stat->health->MyMaxValue()) return;
    taken = true;
    auto* sound = SourceOf(bubble);
    if (sound) sound->Play();
    stat->IncreaseHealth(HPPercent);
    // Taken, it keeps no trigger while its sound plays out: nothing can take it again.
    std::vector<Collider2D*> colliders;
    gameObject().GetComponents(colliders);
    for (auto* c : colliders)
        if (c->isTrigger) c->SetEnabled(false);
    if (auto* sprite = gameObject().GetComponent<SpriteRenderer>()) sprite->enabled = false;
    for (auto* c : gameObject().children())
        if (auto* sprite = c->GetComponent<SpriteRenderer>()) sprite->enabled = false;
    // The object goes once its sound has played out.
    ActiveScene().Destroy(&gameObject(), sound ? sound->ClipLength() : 0.f);
}

// --- dropped coins -------------------------------------------------------------------

void TimeGold::Start() {
    trigger = gameObject().GetComponent<CircleCollider2D>();
    if (!trigger) return;
    trigger->SetEnabled(false);
    StartSequence(Enable());
}

Sequence TimeGold::Enable() {
    co_await WaitForSeconds(0.7f);
    if (trigger) trigger->SetEnabled(true);
}

void CoinsMoving::Inspect(Inspector& in) { in.Field("speedCoin", speedCoin, 0.f); }

void CoinsMoving::Start() { target = ActiveScene().FindWithTag("ItemMang"); }

void CoinsMoving::Update() {
    if (!target) return;
    Vec3 pos = gameObject().position(), goal = target->position();
    Vec2 d = goal.xy() - pos.xy();
    float step = speedCoin * Clock().deltaTime;
    float dist = d.Length();
    if (dist <= step) gameObject().SetPosition(Vec3{goal.xy(), pos.z});
    else gameObject().SetPosition(Vec3{pos.xy() + d * (step / dist), pos.z});
}

void RegisterCollectibleComponents(ComponentRegistry& r) {
    r.Add<ItemsManager>();
    r.Add<Coins>();
    r.Add<QuiverScores>();
    r.Add<PickupValues>();
    r.Add<Quiver>();
    r.Add<HealthPoint>();
    r.Add<HealthPointDrop>();
    r.Add<TimeGold>();
    r.Add<CoinsMoving>();
}

}  // namespace vb
