#include "app/game_setup.hpp"

#include <cmath>

namespace vb { void RegisterArt(); }
#include "player/player_controller.hpp"
#include "player/register.hpp"

namespace vb {

void RegisterGameComponents(ComponentRegistry& r) {
    RegisterPlayerComponents(r);
}

void SetupGame(Runtime& rt) {
    RegisterGameComponents(rt.components());
    RegisterArt();
}

namespace {
double R4(double v) { return std::round(v * 10000.0) / 10000.0; }
}  // namespace

nlohmann::json HeroReport() {
    auto* p = PlayerController::MyInstance();
    if (!p || p->gameObject().pendingDestroy()) return nullptr;
    Vec3 pos = p->gameObject().position();
    Vec2 v = p->rb ? p->rb->velocity() : Vec2{};
    return {{"x", R4(pos.x)},
            {"y", R4(pos.y)},
            {"vx", R4(v.x)},
            {"vy", R4(v.y)},
            {"facing", p->facingDirection},
            {"grounded", p->isGrounded},
            {"wallSliding", p->isWallSlading},
            {"dashing", p->isDashing},
            {"jumpsLeft", p->amountOfJumpsLeft},
            {"alive", true}};
}

nlohmann::json RunReport(Runtime& rt, double clock) {
    nlohmann::json j;
    j["scene"] = rt.activeSceneIndex();
    j["sceneFile"] = rt.scene().file;
    j["time"] = R4(clock);
    j["gameTime"] = R4(rt.time().time);
    j["hero"] = HeroReport();
    return j;
}

}  // namespace vb
