#pragma once
// Shared pieces of the runtime core tests: a runtime per test over a memory store and
// silent audio, a journal that behaviours write their callbacks into, and a probe
// behaviour that records every callback it receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/animator.hpp"
#include "platform/audio.hpp"
#include "platform/loader.hpp"
#include "platform/runtime.hpp"
#include "platform/store.hpp"

namespace vb::coretest {

// What happened, in order: "label:Callback" lines.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    void Clear() { lines.clear(); }
    int Count(const std::string& s) const {
        int n = 0;
        for (auto& l : lines)
            if (l == s) ++n;
        return n;
    }
    // The lines that start with `prefix`, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// The one journal of the running test (reset by the fixture).
Journal& TheJournal();

class Probe : public Behaviour {
public:
    VB_COMPONENT(Probe)
    // Journal lines start with this, or with the object's name when it is empty.
    std::string label;
    // Hooks a test can fill to act from inside a callback.
    std::function<void()> onStart, onUpdate, onFixedUpdate, onLateUpdate;

    void Awake() override { Note("Awake"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart();
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void FixedUpdate() override {
        Note("FixedUpdate");
        if (onFixedUpdate) onFixedUpdate();
    }
    void LateUpdate() override {
        Note("LateUpdate");
        if (onLateUpdate) onLateUpdate();
    }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnTriggerEnter(Collider2D& o) override { Note("TriggerEnter " + o.gameObject().name); }
    void OnTriggerStay(Collider2D& o) override { Note("TriggerStay " + o.gameObject().name); }
    void OnTriggerExit(Collider2D& o) override { Note("TriggerExit " + o.gameObject().name); }
    void OnCollisionEnter(Collider2D& o) override { Note("CollisionEnter " + o.gameObject().name); }
    void OnCollisionExit(Collider2D& o) override { Note("CollisionExit " + o.gameObject().name); }
    bool OnAnimationEvent(std::string_view fn) override {
        Note("Event " + std::string(fn));
        return true;
    }
    void OnStateEnter(Animator&, const AnimState& s) override { Note("StateEnter " + s.name); }
    void OnStateExit(Animator&, const AnimState& s) override { Note("StateExit " + s.name); }

    void Note(const std::string& what) { TheJournal().Add((label.empty() ? gameObject().name : label) + ":" + what); }
};

class CoreFixture : public ::testing::Test {
protected:
    CoreFixture() : audio(DataDir() + "/sounds"), rt(store, audio, 1234) { TheJournal().Clear(); }
    ~CoreFixture() override { TheJournal().Clear(); }

    MemoryStore store;
    SilentAudio audio;
    Runtime rt;

    Scene& scene() { return rt.scene(); }
    // One frame of exactly one physics step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) rt.Frame(Time::kStandardFixedDelta);
    }
    // A bare object with a probe, awoken.
    Probe& Spawn(const std::string& name, GameObject* parent = nullptr) {
        GameObject& o = scene().CreateObject(name, parent);
        auto& p = o.AddComponent<Probe>();
        scene().Awaken(o);
        return p;
    }
    std::vector<std::string>& lines() { return TheJournal().lines; }

    // A box built in code: with a body unless `body` is false (static ground then).
    struct BoxSpec {
        Vec2 position{0, 0};
        Vec2 size{1, 1};
        bool body = true;
        BodyType type = BodyType::Dynamic;
        bool trigger = false;
        const char* layer = "Default";
        float gravityScale = 0;
        float friction = 0;
        bool probe = false;
        bool circle = false;  // a circle of diameter size.x instead
    };
    GameObject& MakeBox(const std::string& name, const BoxSpec& s) {
        GameObject& o = scene().CreateObject(name);
        o.transform.localPosition = {s.position, 0};
        int layer = LayerTable::Get().Index(s.layer);
        EXPECT_GE(layer, 0) << s.layer;
        o.layer = layer;
        if (s.body) {
            auto& rb = o.AddComponent<Rigidbody2D>();
            rb.bodyType = s.type;
            rb.gravityScale = s.gravityScale;
        }
        Collider2D* c;
        if (s.circle) {
            auto& cc = o.AddComponent<CircleCollider2D>();
            cc.radius = s.size.x * 0.5f;
            c = &cc;
        } else {
            auto& bc = o.AddComponent<BoxCollider2D>();
            bc.size = s.size;
            c = &bc;
        }
        c->isTrigger = s.trigger;
        c->friction = s.friction;
        if (s.probe) o.AddComponent<Probe>();
        scene().Awaken(o);
        return o;
    }
};

// A temporary folder removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    const std::string& path() const { return path_; }
    // Writes a file under the folder and returns its full path.
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// Points the template library at a folder for the life of the object.
class TemplateDirScope {
public:
    explicit TemplateDirScope(const std::string& dir);
    ~TemplateDirScope();

private:
    std::string saved_;
};

}  // namespace vb::coretest
