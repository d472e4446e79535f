#pragma once
// Outside services the game only talks to through these interfaces: analytics,
// rewarded videos, the in-app review, network reachability and HTTP (http.hpp). Answers come later,
// through callbacks the runtime delivers on the main loop. The desktop build uses the
// stand-ins below; tests replace them to fail, answer late or twice.
#include <functional>
#include <string>
#include <vector>

#include "platform/http.hpp"

namespace vb {

class Analytics {
public:
    virtual ~Analytics() = default;
    // One event with one named text parameter.
    virtual void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) = 0;
};

// Keeps every event (the desktop stand-in and the tests' view of what was logged).
class RecordingAnalytics : public Analytics {
public:
    struct Event {
        std::string name, parameter, value;
        bool operator==(const Event&) const = default;
    };
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override {
        events.push_back({name, parameter, value});
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (auto& e : events)
            if (e.name == name) ++n;
        return n;
    }
    std::vector<Event> events;
};

class RewardedAds {
public:
    virtual ~RewardedAds() = default;
    virtual bool IsAvailable(const std::string& placement) = 0;
    // Shows a video; `onRewarded` runs (on the main loop) only when it was watched.
    virtual void Show(const std::string& placement, std::function<void()> onRewarded) = 0;
};

// No video is ever available on the desktop until the ads service arrives.
class NoRewardedAds : public RewardedAds {
public:
    bool IsAvailable(const std::string&) override { return false; }
    void Show(const std::string&, std::function<void()>) override {}
};

class ReviewService {
public:
    virtual ~ReviewService() = default;
    virtual void RequestReview() = 0;
    int requests = 0;
};

class NoReview : public ReviewService {
public:
    void RequestReview() override { ++requests; }
};

class Network {
public:
    virtual ~Network() = default;
    virtual bool Reachable() = 0;
};

class FixedNetwork : public Network {
public:
    explicit FixedNetwork(bool up = true) : up(up) {}
    bool Reachable() override { return up; }
    bool up;
};

struct Services {
    Analytics* analytics;
    RewardedAds* ads;
    ReviewService* review;
    Network* network;
    // None in tests unless a test gives one (a request then has nobody to answer it:
    // callers treat a missing client as no network); the host installs the real one.
    HttpClient* http = nullptr;
};

// The stand-ins every runtime starts with.
Services& DefaultServices();

}  // namespace vb
