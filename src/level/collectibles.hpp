#pragma once
// Coins, quivers and hearts: the icon flights to the on-screen counters, the per-map
// values of a coin and a quiver, the floating pickups, the dropped heart, and the two
// helpers of dropped coins (the collect delay and the homing coin).
#include <functional>
#include <string>

#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"
#include "platform/sequence.hpp"
#include "platform/ui.hpp"
#include "player/pickup_hooks.hpp"

namespace vb {

class Camera;

class ItemsManager : public PickupFlightHost {
public:
    VB_COMPONENT(ItemsManager)
    static ItemsManager* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;

    void StartCoinMove(CoinKind kind, Vec3 from, std::function<void()> onComplete) override;
    void StartQuiverMove(Vec3 from, std::function<void()> onComplete) override;
    void StartCoinMoveBronze(Vec3 from, std::function<void()> done) { StartCoinMove(CoinKind::Bronze, from, std::move(done)); }
    void StartCoinMoveSilver(Vec3 from, std::function<void()> done) { StartCoinMove(CoinKind::Silver, from, std::move(done)); }
    void StartCoinMoveGold(Vec3 from, std::function<void()> done) { StartCoinMove(CoinKind::Gold, from, std::move(done)); }
    void StartCoinMoveBlue(Vec3 from, std::function<void()> done) { StartCoinMove(CoinKind::Blue, from, std::move(done)); }
    void StartCoinMoveGreen(Vec3 from, std::function<void()> done) { StartCoinMove(CoinKind::Green, from, std::move(done)); }
    void StartCoinMoveRed(Vec3 from, std::function<void()> done) { StartCoinMove(CoinKind::Red, from, std::move(done)); }
    Sequence MoveCoin(Ref<GameObject> icon, Vec3 from, std::function<void()> onComplete);
    Sequence MoveQuiver(Ref<GameObject> icon, Vec3 from, std::function<void()> onComplete);

    // Tuning values.
    WidgetRef targetCoin{"TextGold"};
    WidgetRef targetQuiver{"TextArrows"};
    std::string coinBronze, coinSilver, coinGold, coinBlue, coinGreen, coinRed, Quivers;  // icon templates
    float speedCoin = 1.5f, speedQuiver = 1.5f;

    Ref<Camera> cam;
    Vec3 targetPosCoins, targetPosQuiver;
    int flightsRunning = 0;

private:
    void RefreshTargets();
    Vec3 WorldUnder(const WidgetRef& w) const;
    Sequence Fly(Ref<GameObject> icon, Vec3 from, std::function<void()> onComplete, bool quiver);
};

class Coins : public Behaviour {
public:
    VB_COMPONENT(Coins)
    static Coins* MyInstance();
    void Inspect(Inspector&) override;
    int coinValueGold = 1;
};

class QuiverScores : public Behaviour {
public:
    VB_COMPONENT(QuiverScores)
    static QuiverScores* MyInstance();
    void Awake() override;
    // Rolls the arrows one quiver gives in this map and adds them to `arrows`.
    int randomGoldInstantiate();
    int arrows = 0;
};

// What the hero's pickups read: the two holders above, or their defaults without them.
class PickupValues : public PickupValueHost {
public:
    VB_COMPONENT(PickupValues)
    int coinValueGold() override;
    int quiverArrows() override;
};

// The slow turn and bob of a pickup lying in the map.
struct FloatingMotion {
    Vec3 posOffset, tempPos;
    float degreesPerSecond = 0, amplitude = 0.1f, frequency = 1;
    float spin = 0;  // degrees turned so far
    void Inspect(Inspector&);
    void Step(GameObject& obj);
};

class Quiver : public Behaviour {
public:
    VB_COMPONENT(Quiver)
    static Quiver* MyInstance();
    void Inspect(Inspector& in) override { motion.Inspect(in); }
    void Start() override { motion.posOffset = gameObject().position(); }
    void FixedUpdate() override { motion.Step(gameObject()); }
    FloatingMotion motion;
};

// A heart: heals the hero on contact unless he is at full health, then goes once its
// sound has played.
class HealthPointDrop : public Behaviour {
public:
    VB_COMPONENT(HealthPointDrop)
    static HealthPointDrop* MyInstance();
    void Inspect(Inspector&) override;
    void OnTriggerEnter(Collider2D& other) override;
    Ref<GameObject> bubble;  // holds the pickup sound
    int HPPercent = 25;
    bool taken = false;
};

class HealthPoint : public HealthPointDrop {
public:
    VB_COMPONENT(HealthPoint)
    static HealthPoint* MyInstance();
    void Inspect(Inspector& in) override {
        HealthPointDrop::Inspect(in);
        motion.Inspect(in);
    }
    void Start() override { motion.posOffset = gameObject().position(); }
    void FixedUpdate() override { motion.Step(gameObject()); }
    FloatingMotion motion;
};

// A dropped coin cannot be taken during its first 0.7 s.
class TimeGold : public Behaviour {
public:
    VB_COMPONENT(TimeGold)
    void Start() override;
    CircleCollider2D* trigger = nullptr;

private:
    Sequence Enable();
};

// A coin that heads straight for the item manager's object.
class CoinsMoving : public Behaviour {
public:
    VB_COMPONENT(CoinsMoving)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    Ref<GameObject> target;
    float speedCoin = 6;
};

void RegisterCollectibleComponents(ComponentRegistry& r);

}  // namespace vb
