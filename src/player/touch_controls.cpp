#include "player/touch_controls.hpp"

#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/pickup_hooks.hpp"
#include "player/player_attack.hpp"
#include "player/player_controller.hpp"
#include "progression/keys.hpp"

namespace vb {

void ButtonJump::Inspect(Inspector& in) { in.Field("button", button, RefKind::Widget); }

void ButtonJump::Start() {
    if (Widget* w = ActiveScene().ui().Find(button)) {
        w->onPress = [this] { onPioterDown(); };
        w->onRelease = [this] { onPointerUp(); };
    }
}

void ButtonJump::Update() {
    auto& in = Rt().input();
    auto* p = PlayerController::MyInstance();
    if (!p) {
        cutPending = false;
        return;
    }
    if (in.GetKeyDown("m")) p->JumpUp();
    if (in.GetKeyDown(kJumpControl)) {
        cutPending = false;
        p->JumpUp();
    }
    if (in.GetKeyUp(kJumpControl)) CutRise();
    if (cutPending && !(p->isAttemptingToJump && p->jumpTimer > 0)) {
        // The asked-for jump has been made (or its buffer ran out): cut it now.
        cutPending = false;
        if (p->chackJumpMultiplier && p->rb && p->rb->velocity().y > 0) p->JumpDown();
    }
}

void ButtonJump::CutRise() {
    auto* p = PlayerController::MyInstance();
    if (!p || !p->rb) return;
    // Only a rise is cut: letting go while falling or standing changes nothing.
    if (p->chackJumpMultiplier && p->rb->velocity().y > 0) p->JumpDown();
    else if (p->isAttemptingToJump && p->jumpTimer > 0) cutPending = true;
}

void ButtonJump::onPioterDown() {
    if (auto* p = PlayerController::MyInstance()) p->JumpDown();
}
void ButtonJump::onPointerUp() {
    if (auto* p = PlayerController::MyInstance()) p->JumpUp();
}

void DashButton::Inspect(Inspector& in) {
    in.Field("button", button, RefKind::Widget);
    in.Field("image", image, RefKind::Widget);
    in.Field("cooldownTime", cooldownTime, 0.f);
}

void DashButton::Start() {
    if (Widget* w = ActiveScene().ui().Find(button)) w->onClick = [this] { onClick(); };
    if (Widget* img = ActiveScene().ui().Find(image)) img->fillAmount = 0;
}

void DashButton::StartCooldown() {
    isCooldown = true;
    cooldownTimer = cooldownTime;
}

void DashButton::onClick() {
    auto* p = PlayerController::MyInstance();
    if (!p) return;
    if (Clock().time >= p->lastDash + p->dashCoolDown) {
        StartCooldown();
        p->AttemptToDash();
    }
}

void DashButton::Update() {
    // The key is the button: it waits for the button's cool-down and starts it, so the
    // fill shows when the next dash is ready whichever way the player dashes.
    if (Rt().input().GetKeyDown("i") && !isCooldown) onClick();
    if (!isCooldown) return;
    Widget* btn = ActiveScene().ui().Find(button);
    Widget* img = ActiveScene().ui().Find(image);
    cooldownTimer -= Clock().deltaTime;
    if (cooldownTimer < 0) {
        if (btn) btn->usable = true;
        isCooldown = false;
        if (img) img->fillAmount = 0;
    } else {
        if (btn) btn->usable = false;
        if (img) img->fillAmount = cooldownTimer / cooldownTime;
    }
}

void MovePad::Inspect(Inspector& in) { in.Field("pad", pad, RefKind::Widget); }

void MovePad::Start() {
    if (Widget* w = ActiveScene().ui().Find(pad))
        w->onAxis = [](float v) { Rt().input().SetAxis("Horizontal", "pad", v); };
}

void MovePad::OnDestroy() {
    if (Runtime::HasCurrent()) Rt().input().SetAxis("Horizontal", "pad", 0);
}

}  // namespace vb

namespace vb {

namespace {
// No sword or bow while sliding down a wall; nothing at all without a hero.
PlayerController* HeroFreeToStrike() {
    auto* p = PlayerController::MyInstance();
    if (!p || p->gameObject().pendingDestroy() || p->isWallSlading) return nullptr;
    return p;
}
}  // namespace

// The combat widgets come with the combat layout, which a map may leave out (the menu's
// practice corner, a bare test map): their names are plain text, not checked at load.
void ButtonAttack::Inspect(Inspector& in) {
    in.Field("button", button);
    in.Field("bowButton", bowButton);
}

void ButtonAttack::Start() {
    if (Widget* w = ActiveScene().ui().Find(button)) w->onClick = [this] { onClick(); };
    if (Widget* w = ActiveScene().ui().Find(bowButton)) w->onClick = [this] { onBow(); };
}

void ButtonAttack::Update() {
    auto& in = Rt().input();
    if (in.GetKeyDown("o")) onClick();
    if (in.GetKeyDown("p")) onBow();
}

void ButtonAttack::onClick() {
    if (!HeroFreeToStrike()) return;
    if (auto* a = PlayerAttack::MyInstance()) a->ButtonClick();
}

void ButtonAttack::onBow() {
    if (!HeroFreeToStrike()) return;
    if (auto* bow = ActiveScene().Instance<BowHost>()) bow->ButtonClickBow();
}

BoostIcon* BoostIcon::MyInstance() { return ActiveScene().Instance<BoostIcon>(); }

void BoostIcon::Inspect(Inspector& in) {
    in.Field("lifeIcon", lifeIcon);
    in.Field("ArrowIcon", ArrowIcon);
    in.Field("ElixirIcon", ElixirIcon);
}

void BoostIcon::Start() {
    UiTree& ui = ActiveScene().ui();
    auto& store = Rt().store();
    struct Row {
        const std::string& widget;
        const keys::IntKey& key;
    } rows[] = {{lifeIcon, keys::BoostHealthIcon}, {ArrowIcon, keys::BoostQuiversIcon}, {ElixirIcon, keys::BoostElixirIcon}};
    for (auto& r : rows)
        if (Widget* w = ui.Find(r.widget)) w->active = false;
    boostHealth = keys::Get(store, keys::BoostHealthIcon);
    elixirBoost = static_cast<float>(keys::Get(store, keys::BoostElixirIcon));
    boostQuivers = keys::Get(store, keys::BoostQuiversIcon);
    for (auto& r : rows) {
        if (keys::Get(store, r.key) == 0) continue;
        if (Widget* w = ui.Find(r.widget)) w->active = true;
        keys::Set(store, r.key, 0);
    }
}

}  // namespace vb
