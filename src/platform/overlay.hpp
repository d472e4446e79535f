#pragma once
// The screens outside services show over the game (a video, a rating dialog, a list of
// saved games), made of the game's own widgets so they look, click and test like the
// rest of the interface: headless tests and input scripts press their buttons by name.
//
// Each screen keeps its widgets under one full-screen panel at the top of the active
// scene's tree; the panel catches every pointer, so nothing beneath can be pressed.
// Should the scene change under a screen, its widgets are built again in the new one.
#include <deque>
#include <memory>
#include <string>

#include "platform/services.hpp"
#include "platform/ui.hpp"

namespace vb {

class ServiceOverlay {
public:
    virtual ~ServiceOverlay() = default;
    // The name of the full-screen panel ("AdOverlay"); unique among screens.
    virtual std::string name() const = 0;
    // Adds the screen's widgets under its panel. Called again after a scene change.
    virtual void Build(Widget& panel) = 0;
    // Once a frame while the screen shows, with the frame's real seconds.
    virtual void Tick(float realDelta, Widget& panel) {}
    // The button the back key (Escape, Backspace, the pad's B) presses on this screen,
    // the one that leaves it as it is; empty when the key does nothing here.
    virtual std::string backButton() const { return {}; }
    // Ends the screen: its widgets go at the next tick and the game runs on.
    void Finish() { finished_ = true; }
    bool finished() const { return finished_; }

private:
    bool finished_ = false;
};

class OverlayScreens : public ServiceScreens {
public:
    // Shows a screen; one opened while another shows waits for it.
    void Open(std::shared_ptr<ServiceOverlay> overlay);
    bool Covering() const override;
    void Tick(float realDelta, UiTree& ui) override;
    void Back(UiTree& ui) override;
    // The screen showing now, or null.
    ServiceOverlay* current() const { return queue_.empty() ? nullptr : queue_.front().get(); }

private:
    std::deque<std::shared_ptr<ServiceOverlay>> queue_;
};

// Small builders the screens share. Sizes are in the 1280x720 reference canvas.
namespace overlay {
Widget& Panel(Widget& parent, const std::string& name, Vec2 offset, Vec2 size, Color color, Vec2 anchor = {0.5f, 0.5f});
Widget& Label(Widget& parent, const std::string& name, const std::string& text, Vec2 offset, Vec2 size, float fontSize,
              Color color, Vec2 anchor = {0.5f, 0.5f});
Widget& Button(Widget& parent, const std::string& name, const std::string& text, Vec2 offset, Vec2 size, Color color,
               std::function<void()> onClick, Vec2 anchor = {0.5f, 0.5f});
}  // namespace overlay

}  // namespace vb
