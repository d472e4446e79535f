#include "platform/input.hpp"

#include <cmath>

namespace vb {

float Input::GetAxisRaw(std::string_view axis) const {
    auto it = axes_.find(axis);
    if (it == axes_.end()) return 0.f;
    // Ties keep the first source in name order, so the result never depends on the
    // order in which the sources happened to report.
    float best = 0.f;
    for (const auto& [source, value] : it->second)
        if (std::fabs(value) > std::fabs(best)) best = value;
    return best;
}

void Input::SetAxis(std::string_view axis, std::string_view source, float value) {
    auto it = axes_.find(axis);
    if (it == axes_.end()) it = axes_.emplace(std::string(axis), std::map<std::string, float>{}).first;
    it->second[std::string(source)] = value;
}

void Input::KeyDown(const std::string& key) {
    // A held key reports "down" only once; auto-repeat must not retrigger game actions.
    if (!held_.insert(key).second) return;
    down_.insert(key);
    tapped_.erase(key);
}

void Input::KeyUp(const std::string& key) {
    if (held_.erase(key) == 0) return;
    up_.insert(key);
    tapped_.erase(key);
}

void Input::TapKey(const std::string& key) {
    if (held_.count(key)) return;
    held_.insert(key);
    down_.insert(key);
    tapped_.insert(key);
}

void Input::EndFrame() {
    down_.clear();
    up_.clear();
    // A tapped key lets go at the frame boundary, so its "up" is seen by the next frame.
    for (const auto& key : tapped_) {
        held_.erase(key);
        up_.insert(key);
    }
    tapped_.clear();
}

void Input::ClearAll() {
    axes_.clear();
    held_.clear();
    down_.clear();
    up_.clear();
    tapped_.clear();
}

}  // namespace vb
