#pragma once
// The on-screen controls and their keys. Each behaviour binds its handlers to a
// widget of the map's interface by name; keyboard, gamepad and scripted presses act
// through the same widgets (see UiTree::PressButton).
#include <string>

#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace vb {

// The jump. The on-screen button keeps the touch way round: a press cuts the rise, the
// release asks for the jump. The keyboard's and gamepad's jump control (and the key
// "m") jump on the press, and the control's release cuts the rise: the standard
// variable jump. A release that comes before the asked-for jump has left the ground
// cuts it as soon as it rises.
class ButtonJump : public Behaviour {
public:
    VB_COMPONENT(ButtonJump)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void onPioterDown();
    void onPointerUp();
    std::string button = "ButtonJump";
    bool cutPending = false;

private:
    void CutRise();
};

class DashButton : public Behaviour {
public:
    VB_COMPONENT(DashButton)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void onClick();

    std::string button = "ButtonDash";
    std::string image = "DashFill";  // the fill that shows the cool-down
    bool isCooldown = false;
    float cooldownTime = 2.5f;
    float cooldownTimer = 0;

private:
    void StartCooldown();
};

// The sword and bow buttons, and their keys "o" and "p".
class ButtonAttack : public Behaviour {
public:
    VB_COMPONENT(ButtonAttack)
    void Inspect(Inspector&) override;
    void Start() override;
    void Update() override;
    void onClick();
    void onBow();
    std::string button = "ButtonAttack";
    std::string bowButton = "ButtonBow";
};

// The icons of the boosts bought for this map, each shown in the first map after buying.
class BoostIcon : public Behaviour {
public:
    VB_COMPONENT(BoostIcon)
    static BoostIcon* MyInstance();
    void Inspect(Inspector&) override;
    void Start() override;
    std::string lifeIcon = "BoostLifeIcon", ArrowIcon = "BoostArrowIcon", ElixirIcon = "BoostElixirIcon";
    int boostHealth = 0;
    float elixirBoost = 0;
    int boostQuivers = 0;
};

// The horizontal pad: writes the "Horizontal" axis while held.
class MovePad : public Behaviour {
public:
    VB_COMPONENT(MovePad)
    void Inspect(Inspector&) override;
    void Start() override;
    void OnDestroy() override;
    std::string pad = "PadMove";
};

}  // namespace vb
