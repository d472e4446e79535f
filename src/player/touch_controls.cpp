#include "player/touch_controls.hpp"

#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "player/player_controller.hpp"

namespace vb {

void ButtonJump::Inspect(Inspector& in) { in.Field("button", button, RefKind::Widget); }

void ButtonJump::Start() {
    if (Widget* w = ActiveScene().ui().Find(button)) {
        w->onPress = [this] { onPioterDown(); };
        w->onRelease = [this] { onPointerUp(); };
    }
}

void ButtonJump::Update() {
    if (Rt().input().GetKeyDown("m"))
        if (auto* p = PlayerController::MyInstance()) p->JumpUp();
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
    // The key checks only the hero's own cool-down.
    if (Rt().input().GetKeyDown("i"))
        if (auto* p = PlayerController::MyInstance(); p && Clock().time >= p->lastDash + p->dashCoolDown) p->AttemptToDash();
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
