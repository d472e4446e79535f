#pragma once
// What the hero's pickups reach in the map: the flight of an icon to its counter and
// the map's tally. The map-flow code provides the behaviours; the hero finds them in
// the scene and does without when a map has none (a bare practice map).
#include <functional>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace vb {

enum class CoinKind { Bronze, Silver, Gold, Blue, Green, Red };

class PickupFlightHost : public Behaviour {
public:
    virtual void StartCoinMove(CoinKind kind, Vec3 from, std::function<void()> onComplete) = 0;
    virtual void StartQuiverMove(Vec3 from, std::function<void()> onComplete) = 0;
};

class MapTallyHost : public Behaviour {
public:
    virtual void ChangeScoreCoins(int value) = 0;
    virtual void ChangeScoreQuiver(int value) = 0;
    // The arrows in the quiver, which the bow tests and spends one at a time. A tally
    // that keeps no quiver reads empty.
    virtual int QuiverCount() const { return 0; }
    virtual void SpendArrow() {}
};

// The per-map values of one coin and one quiver.
class PickupValueHost : public Behaviour {
public:
    virtual int coinValueGold() = 0;
    virtual int quiverArrows() = 0;
};

// Where a boss knockback takes its velocity from (the act 1 boss).
class BossKnockbackSource : public Behaviour {
public:
    virtual Vec2 knockbackSpeed() const = 0;
};

// The hero's bow, pressed by the bow button and the key "p".
class BowHost : public Behaviour {
public:
    virtual void ButtonClickBow() = 0;
};

}  // namespace vb
