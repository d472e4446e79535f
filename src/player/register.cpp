#include "player/register.hpp"

#include "player/after_image.hpp"
#include "player/camera_and_backdrop.hpp"
#include "player/player_controller.hpp"
#include "player/touch_controls.hpp"

namespace vb {

void RegisterPlayerComponents(ComponentRegistry& r) {
    r.Add<PlayerController>();
    r.Add<PlayerAfterImagePool>();
    r.Add<PlayerAfterImageSprite>();
    r.Add<PlayerFallowCamera>();
    r.Add<Parallax>();
    r.Add<ButtonJump>();
    r.Add<DashButton>();
    r.Add<MovePad>();
}

void AddPlayerReport(nlohmann::json& report, nlohmann::json& hero) {
    (void)report;
    (void)hero;
}

}  // namespace vb
