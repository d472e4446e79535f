#pragma once
// A small map with the map's systems, recorded analytics and handles on the placed
// objects by type (left to right, top to bottom, as the map places them).
#include <gtest/gtest.h>

#include <memory>

#include "enemies/melee_roster.hpp"
#include "platform/services.hpp"
#include "player/player_controller.hpp"
#include "player/player_stat.hpp"
#include "tests/flow/map_fixture.hpp"

namespace vb::test {

inline MapDrawing TrapMap(std::string grid, std::map<char, std::string> legend = {}) { return FlowMap(std::move(grid), std::move(legend)); }

struct TrapWorld : FlowGame {
    explicit TrapWorld(const MapDrawing& drawing) : FlowGame(drawing) {
        previous_ = s().rt().services().analytics;
        s().rt().services().analytics = &events;
    }
    ~TrapWorld() { s().rt().services().analytics = previous_; }

    Scene& scene() { return s().rt().scene(); }
    template <class T>
    T& Get(size_t i = 0) {
        auto all = scene().FindObjectsOfType<T>(true);
        if (i >= all.size()) throw std::runtime_error("no such object");
        return *all[i];
    }
    PlayerStat& stat() {
        auto* p = PlayerStat::MyInstance();
        if (!p) throw std::runtime_error("no hero");
        return *p;
    }
    PlayerController& hero() { return s().hero(); }
    // Live copies of a template (removed ones still answer until their step ends).
    int Count(const std::string& templ) {
        int n = 0;
        for (auto& o : scene().objects())
            if (o->templateName == templ && !o->pendingDestroy()) ++n;
        return n;
    }
    int Events(const std::string& name) const { return events.Count(name); }
    // Places the hero at a point, at rest.
    void PutHero(Vec2 at) {
        auto& h = hero();
        h.rb->SetPosition(at);
        h.rb->SetVelocity({0, 0});
    }
    RecordingAnalytics events;

private:
    Analytics* previous_ = nullptr;
};

}  // namespace vb::test
