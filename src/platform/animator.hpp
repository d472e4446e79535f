#pragma once
// A data-driven animator: parameters (bool, float, trigger), states that play a clip
// of sprite frames for a length, transitions on conditions, and events at clip times
// that call named operations of the object's behaviours. Controllers are JSON files
// under data/animators; replacing the controller (a skin) keeps parameter values.
//
// Each frame, after the behaviours and sequences, every enabled animator: takes the
// first transition whose conditions hold (from any state first, then from the current
// one), advances its clip by the scaled frame delta, fires the events the clip time
// passed, and calls the state callbacks (enter, update, exit) of its behaviours.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.hpp"

namespace vb {

enum class ParamType { Bool, Float, Int, Trigger };

struct AnimParam {
    std::string name;
    ParamType type = ParamType::Bool;
    float defaultValue = 0;
};

struct AnimFrame {
    float time = 0;  // seconds into the clip
    std::string sprite;
};

struct AnimEvent {
    float time = 0;
    std::string function;
};

struct AnimState {
    std::string name;
    float length = 1.f;  // seconds
    bool loop = true;
    float speed = 1.f;
    std::vector<AnimFrame> frames;
    std::vector<AnimEvent> events;
};

struct AnimCondition {
    enum Mode { If, IfNot, Greater, Less, Equals, NotEqual } mode = If;
    std::string param;
    float threshold = 0;
};

struct AnimTransition {
    std::string from;  // "*" for any state
    std::string to;
    std::vector<AnimCondition> conditions;
    // With exit time the transition waits until the clip has played that fraction.
    bool hasExitTime = false;
    float exitTime = 1.f;
};

struct AnimatorController {
    std::string name;
    std::vector<AnimParam> params;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::string defaultState;
    const AnimState* FindState(std::string_view n) const;
    const AnimParam* FindParam(std::string_view n) const;
};

// Parses a controller; throws DataError naming the file, state and property.
std::shared_ptr<const AnimatorController> ParseAnimatorController(const std::string& json, const std::string& source);

// Controllers by name, loaded on first use from data/animators/<name>.json.
class AnimatorLibrary {
public:
    static AnimatorLibrary& Get();
    std::shared_ptr<const AnimatorController> Load(const std::string& name);
    void Add(std::shared_ptr<const AnimatorController> c);
    void Clear() { cache_.clear(); }
    std::string directory;

private:
    std::map<std::string, std::shared_ptr<const AnimatorController>> cache_;
};

class Animator : public Behaviour {
public:
    VB_COMPONENT(Animator)
    void Inspect(Inspector&) override;
    void Awake() override;
    Animator* AsAnimator() override { return this; }

    std::string controllerName;
    std::shared_ptr<const AnimatorController> controller() const { return controller_; }
    // Replaces the controller; parameter values carry over, the default state starts.
    void SetController(std::shared_ptr<const AnimatorController> c);

    void SetBool(std::string_view name, bool v);
    void SetFloat(std::string_view name, float v);
    void SetInteger(std::string_view name, int v);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Plays a state from its start (or from a normalised time).
    void Play(std::string_view state, float normalizedTime = 0);
    const AnimState* currentState() const { return current_; }
    std::string currentStateName() const { return current_ ? current_->name : std::string(); }
    bool IsInState(std::string_view name) const { return current_ && current_->name == name; }
    float stateTime() const { return time_; }
    float normalizedTime() const;
    // Length in seconds of the current state's clip.
    float currentStateLength() const { return current_ ? current_->length / std::max(0.0001f, current_->speed) : 0; }
    std::string currentSprite() const;

    // One animator step (called by the runtime each frame).
    void Advance(float dt);

private:
    std::shared_ptr<const AnimatorController> controller_;
    // Parameter values side by side, found by name through slots_: a frame reads a
    // controller's conditions from one block.
    std::map<std::string, int, std::less<>> slots_;
    std::vector<float> values_;
    int Slot(std::string_view name) const;
    int AddSlot(std::string name, float value);
    const AnimState* current_ = nullptr;
    float time_ = 0;
    bool enteredPending_ = false;

    // The controller's transitions resolved once, when it is set: their parameters as
    // slots in values_, states by index, and for each state the transitions that leave
    // it, so a step compares no names.
    struct Condition {
        AnimCondition::Mode mode;
        float threshold;
        int slot;  // -1 for a parameter the controller does not declare
        const std::string* param;
        bool trigger;
    };
    struct Transition {
        const AnimTransition* def;
        const AnimState* to;
        int toName;  // the name of its target, as the index of the first state so named
        bool hasExitTime;
        float exitTime;
        int firstCondition, conditionCount;  // in conditions_
    };
    std::vector<Transition> transitions_;
    std::vector<Condition> conditions_;  // of every transition, in one block
    std::vector<int> fromAny_;                // transitions from any state, in order
    std::vector<std::vector<int>> fromState_; // by state index, in order
    std::vector<int> stateName_;              // by state index: first state of that name
    std::vector<char> timed_;                 // by state index: a transition tried there waits for an exit time
    // Transitions depend only on the parameters, the state and (with an exit time) the
    // clip's time: once none was taken, none is until a parameter is written or the
    // state changes. Counts the writes, and the count and state of that last look.
    unsigned long writes_ = 0;
    unsigned long settledAt_ = ~0ul;
    const AnimState* settledIn_ = nullptr;
    // The object's sprite renderer, found again only when the object gains components.
    class SpriteRenderer* sprite_ = nullptr;
    size_t spriteScanned_ = 0;
    // The callbacks no behaviour of the object handles (their marks, all set), kept
    // until behaviours are added or marked anywhere.
    unsigned unheard_ = 0;
    unsigned long unheardVersion_ = ~0ul;
    unsigned Unheard();

    void Compile();
    int StateIndex(const AnimState* s) const;
    bool Holds(const Transition& t) const;
    void Choose(int here, const Transition*& chosen, bool& hold) const;
    float Value(const Condition& c) const;
    void Take(const Transition& t);
    void Enter(const AnimState* s);
    void FireEvents(float from, float to);
    void Dispatch(std::string_view fn);
    const std::string* FrameSprite() const;
    float PassTime() const;
    mutable long long passes_ = 0;  // whole passes of the clip at PassTime's last call
    // The frame FrameSprite found last, in which state, and the times (plus the slack
    // it gives) between which it holds; no state while the clip's frames are out of order.
    mutable const AnimState* frameIn_ = nullptr;
    mutable float frameFrom_ = 0, frameTo_ = 0;
    mutable const std::string* frameSprite_ = nullptr;
    // Puts the frame being shown on the object's sprite.
    void ShowFrame();
};

}  // namespace vb
