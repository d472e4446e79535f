#include "platform/animator.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <type_traits>
#include <nlohmann/json.hpp>

#include "platform/checked_json.hpp"
#include "platform/errors.hpp"
#include "platform/loader.hpp"
#include "platform/log.hpp"
#include "platform/render.hpp"

namespace vb {

const AnimState* AnimatorController::FindState(std::string_view n) const {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}
const AnimParam* AnimatorController::FindParam(std::string_view n) const {
    for (auto& p : params)
        if (p.name == n) return &p;
    return nullptr;
}

namespace {
using nlohmann::json;

// Checked reads (see platform/checked_json.hpp): a wrong type, a missing key or a
// number out of range names the file, the object and the key.
template <class T>
T Read(const JsonValue& v) {
    if constexpr (std::is_same_v<T, float>) return v.Number();
    else if constexpr (std::is_same_v<T, bool>) return v.Bool();
    else return v.Text();
}

template <class T>
T Need(const json& j, const char* key, const std::string& file, const std::string& obj) {
    if (!j.is_object()) throw DataError(file, obj, "", "must be an object");
    return Read<T>(JsonObject(j, {file, obj}).Value(key));
}

template <class T>
T Opt(const json& j, const char* key, T fallback, const std::string& file, const std::string& obj) {
    if (!j.is_object() || !j.contains(key)) return fallback;
    return Need<T>(j, key, file, obj);
}

const json& List(const json& j, const char* key, const std::string& file, const std::string& obj) {
    if (!j.is_object()) throw DataError(file, obj, "", "must be an object");
    return JsonObject(j, {file, obj}).ArrayOr(key);
}
}  // namespace

std::shared_ptr<const AnimatorController> ParseAnimatorController(const std::string& text, const std::string& file) {
    json j = ParseJsonText(text, file);
    auto c = std::make_shared<AnimatorController>();
    if (!j.is_object()) throw DataError(file, "", "", "an animator controller is a JSON object");
    c->name = Opt<std::string>(j, "name", file, file, "");
    for (auto& p : List(j, "parameters", file, "")) {
        AnimParam ap;
        ap.name = Need<std::string>(p, "name", file, "parameter");
        std::string type = Need<std::string>(p, "type", file, ap.name);
        if (type == "bool") ap.type = ParamType::Bool;
        else if (type == "float") ap.type = ParamType::Float;
        else if (type == "int") ap.type = ParamType::Int;
        else if (type == "trigger") ap.type = ParamType::Trigger;
        else throw DataError(file, ap.name, "type", "must be bool, float, int or trigger, not \"" + type + "\"");
        if (p.contains("default")) {
            if (p["default"].is_boolean()) ap.defaultValue = p["default"].get<bool>() ? 1.f : 0.f;
            else if (p["default"].is_number()) ap.defaultValue = JsonValue(p["default"], {file, ap.name}, "default").Number();
            else throw DataError(file, ap.name, "default", "must be true, false or a number");
        }
        c->params.push_back(ap);
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
        throw DataError(file, "", "states", "an animator needs at least one state");
    for (auto& s : j["states"]) {
        AnimState st;
        st.name = Need<std::string>(s, "name", file, "state");
        st.length = Need<float>(s, "length", file, st.name);
        if (!(st.length > 0)) throw DataError(file, st.name, "length", "must be above 0");
        st.loop = Opt<bool>(s, "loop", true, file, st.name);
        st.speed = Opt<float>(s, "speed", 1.f, file, st.name);
        for (auto& f : List(s, "frames", file, st.name)) {
            AnimFrame fr;
            fr.time = Need<float>(f, "t", file, st.name);
            fr.sprite = Need<std::string>(f, "sprite", file, st.name);
            st.frames.push_back(fr);
        }
        if (s.contains("sprite")) st.frames.insert(st.frames.begin(), AnimFrame{0, Need<std::string>(s, "sprite", file, st.name)});
        for (auto& e : List(s, "events", file, st.name)) {
            AnimEvent ev;
            ev.time = Need<float>(e, "t", file, st.name);
            ev.function = Need<std::string>(e, "function", file, st.name);
            if (ev.time < 0 || ev.time > st.length) throw DataError(file, st.name, "events", "event \"" + ev.function + "\" lies outside the clip");
            st.events.push_back(ev);
        }
        c->states.push_back(std::move(st));
    }
    c->defaultState = Opt<std::string>(j, "default", c->states.front().name, file, "");
    if (!c->FindState(c->defaultState)) throw DataError(file, "", "default", "no state \"" + c->defaultState + "\"");
    for (auto& t : List(j, "transitions", file, "")) {
        AnimTransition tr;
        tr.from = Need<std::string>(t, "from", file, "transition");
        tr.to = Need<std::string>(t, "to", file, "transition");
        std::string label = tr.from + " -> " + tr.to;
        if (tr.from != "*" && !c->FindState(tr.from)) throw DataError(file, label, "from", "no such state");
        if (!c->FindState(tr.to)) throw DataError(file, label, "to", "no such state");
        if (t.contains("exitTime")) {
            tr.hasExitTime = true;
            tr.exitTime = Need<float>(t, "exitTime", file, label);
        }
        for (auto& cond : List(t, "when", file, label)) {
            AnimCondition ac;
            ac.param = Need<std::string>(cond, "param", file, label);
            const AnimParam* p = c->FindParam(ac.param);
            if (!p) throw DataError(file, label, "when", "no parameter \"" + ac.param + "\"");
            std::string op = Opt<std::string>(cond, "is", p->type == ParamType::Float ? ">" : "true", file, label);
            if (op == "true") ac.mode = AnimCondition::If;
            else if (op == "false") ac.mode = AnimCondition::IfNot;
            else if (op == ">") ac.mode = AnimCondition::Greater;
            else if (op == "<") ac.mode = AnimCondition::Less;
            else if (op == "==") ac.mode = AnimCondition::Equals;
            else if (op == "!=") ac.mode = AnimCondition::NotEqual;
            else throw DataError(file, label, "is", "unknown comparison \"" + op + "\"");
            ac.threshold = Opt<float>(cond, "value", 0.f, file, label);
            tr.conditions.push_back(ac);
        }
        c->transitions.push_back(tr);
    }
    return c;
}

AnimatorLibrary& AnimatorLibrary::Get() {
    static AnimatorLibrary lib;
    return lib;
}

std::shared_ptr<const AnimatorController> AnimatorLibrary::Load(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    std::string dir = directory.empty() ? DataDir() + "/animators" : directory;
    std::string path = dir + "/" + name + ".json";
    if (!IsPlainDataName(name)) throw DataError(path, "", "", "\"" + name + "\" is not an animator controller name");
    std::ifstream in(path);
    if (!in) throw DataError(path, "", "", "animator controller \"" + name + "\" not found");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto c = ParseAnimatorController(text, path);
    cache_[name] = c;
    return c;
}

void AnimatorLibrary::Add(std::shared_ptr<const AnimatorController> c) { cache_[c->name] = std::move(c); }

// --- animator ---------------------------------------------------------------------

void Animator::Inspect(Inspector& in) { in.Field("controller", controllerName, RefKind::Animator); }

void Animator::Awake() {
    if (!controller_ && !controllerName.empty()) SetController(AnimatorLibrary::Get().Load(controllerName));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
    // The old controller may go with its last owner: nothing may point into its states,
    // and a new controller's states may sit where the old one's were.
    frameIn_ = nullptr;
    current_ = nullptr;
    settledIn_ = nullptr;
    controller_ = std::move(c);
    if (!controller_) return;
    // Parameters keep their values across a change of controller (skins).
    for (auto& p : controller_->params)
        if (Slot(p.name) < 0) AddSlot(p.name, p.defaultValue);
    Compile();
    Enter(controller_->FindState(controller_->defaultState));
}

void Animator::Compile() {
    const auto& states = controller_->states;
    stateName_.assign(states.size(), -1);
    for (size_t i = 0; i < states.size(); ++i)
        stateName_[i] = StateIndex(controller_->FindState(states[i].name));
    transitions_.clear();
    conditions_.clear();
    fromAny_.clear();
    fromState_.assign(states.size(), {});
    for (auto& t : controller_->transitions) {
        const AnimState* to = controller_->FindState(t.to);
        Transition ct{&t, to, StateIndex(to), t.hasExitTime, t.exitTime, static_cast<int>(conditions_.size()),
                      static_cast<int>(t.conditions.size())};
        for (auto& c : t.conditions) {
            const AnimParam* p = controller_->FindParam(c.param);
            conditions_.push_back({c.mode, c.threshold, p ? Slot(c.param) : -1, &c.param, p && p->type == ParamType::Trigger});
        }
        int index = static_cast<int>(transitions_.size());
        transitions_.push_back(ct);
        if (t.from == "*") fromAny_.push_back(index);
        for (size_t i = 0; i < states.size(); ++i)
            if (t.from == states[i].name) fromState_[i].push_back(index);
    }
    timed_.assign(states.size(), 0);
    for (size_t i = 0; i < states.size(); ++i) {
        for (int t : fromAny_) timed_[i] |= transitions_[t].hasExitTime;
        for (int t : fromState_[i]) timed_[i] |= transitions_[t].hasExitTime;
    }
    settledAt_ = ~0ul;
    settledIn_ = nullptr;
}

int Animator::StateIndex(const AnimState* s) const {
    if (!s || !controller_) return -1;
    const auto& states = controller_->states;
    if (states.empty() || s < states.data() || s >= states.data() + states.size()) return -1;
    return static_cast<int>(s - states.data());
}

int Animator::Slot(std::string_view name) const {
    auto it = slots_.find(name);
    return it != slots_.end() ? it->second : -1;
}

int Animator::AddSlot(std::string name, float value) {
    ++writes_;
    int slot = static_cast<int>(values_.size());
    values_.push_back(value);
    slots_.emplace(std::move(name), slot);
    return slot;
}

// Setting a parameter that exists (nearly always) builds no key.
void Animator::SetBool(std::string_view n, bool v) { SetFloat(n, v ? 1.f : 0.f); }
void Animator::SetFloat(std::string_view n, float v) {
    int slot = Slot(n);
    ++writes_;
    if (slot >= 0) values_[static_cast<size_t>(slot)] = v;
    else AddSlot(std::string(n), v);
}
void Animator::SetInteger(std::string_view n, int v) { SetFloat(n, static_cast<float>(v)); }
void Animator::SetTrigger(std::string_view n) { SetFloat(n, 1.f); }
void Animator::ResetTrigger(std::string_view n) { SetFloat(n, 0.f); }
bool Animator::GetBool(std::string_view n) const { return GetFloat(n) != 0.f; }
float Animator::GetFloat(std::string_view n) const {
    int slot = Slot(n);
    return slot >= 0 ? values_[static_cast<size_t>(slot)] : 0.f;
}
bool Animator::HasParameter(std::string_view n) const { return controller_ && controller_->FindParam(n); }

float Animator::normalizedTime() const { return current_ ? time_ / current_->length : 0.f; }

float Animator::PassTime() const {
    // The clip's time within its pass, as std::fmod gives it, from the count of whole
    // passes found last time: a remainder fits in a float, and the difference of two
    // floats in a double is exact, so within the pass the two agree to the last bit
    // and fmod is only called again when a pass ends.
    const float t = time_, length = current_->length;
    if (passes_ >= 0 && passes_ < (1ll << 28)) {
        double r = static_cast<double>(t) - static_cast<double>(passes_) * length;
        if (r >= 0 && r < length) return static_cast<float>(r);
    }
    float f = std::fmod(t, length);
    passes_ = std::llround((static_cast<double>(t) - f) / length);
    return f;
}

const std::string* Animator::FrameSprite() const {
    if (!current_ || current_->frames.empty()) return nullptr;
    // A clip of one frame shows it whatever the time.
    if (current_->frames.size() == 1) return &current_->frames.front().sprite;
    float t = time_;
    if (current_->loop) t = PassTime();
    const float at = t + 1e-6f;
    // The frame found last time holds while the time stays between its start and the
    // next frame's, in a clip whose frames come in order of time.
    if (frameIn_ == current_ && at >= frameFrom_ && at < frameTo_) return frameSprite_;
    const auto& frames = current_->frames;
    size_t found = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].time <= at) found = i;
    frameIn_ = nullptr;
    if (std::is_sorted(frames.begin(), frames.end(), [](const AnimFrame& a, const AnimFrame& b) { return a.time < b.time; })) {
        frameIn_ = current_;
        frameFrom_ = found == 0 ? -std::numeric_limits<float>::infinity() : frames[found].time;
        frameTo_ = found + 1 < frames.size() ? frames[found + 1].time : std::numeric_limits<float>::infinity();
        frameSprite_ = &frames[found].sprite;
    }
    return &frames[found].sprite;
}

std::string Animator::currentSprite() const {
    const std::string* s = FrameSprite();
    return s ? *s : std::string();
}

void Animator::Play(std::string_view state, float normalized) {
    if (!controller_) return;
    const AnimState* s = controller_->FindState(state);
    if (!s) {
        LogLine("animator " + gameObject().name + ": no state \"" + std::string(state) + "\"");
        return;
    }
    Enter(s);
    time_ = normalized * s->length;
}

float Animator::Value(const Condition& c) const { return c.slot >= 0 ? values_[static_cast<size_t>(c.slot)] : GetFloat(*c.param); }

bool Animator::Holds(const Transition& t) const {
    if (t.hasExitTime && normalizedTime() < t.exitTime) return false;
    for (int i = 0; i < t.conditionCount; ++i) {
        const Condition& c = conditions_[static_cast<size_t>(t.firstCondition + i)];
        float v = Value(c);
        switch (c.mode) {
            case AnimCondition::If: if (v == 0.f) return false; break;
            case AnimCondition::IfNot: if (v != 0.f) return false; break;
            case AnimCondition::Greater: if (!(v > c.threshold)) return false; break;
            case AnimCondition::Less: if (!(v < c.threshold)) return false; break;
            case AnimCondition::Equals: if (v != c.threshold) return false; break;
            case AnimCondition::NotEqual: if (v == c.threshold) return false; break;
        }
    }
    return true;
}

namespace {
// Calls `f` on the behaviours the object had when the call began, passing over those
// that never overrode the callback, and stops once the animator itself is gone.
// Components are only ever added to an object during its life, so the first `n` of
// the list are the ones the call began with.
template <class F>
void EachHandler(const Behaviour& self, const Ref<Animator>& alive, unsigned skip, F f) {
    if (!alive) return;
    size_t n = self.gameObject().behaviours().size();
    for (size_t i = 0; i < n; ++i) {
        if (!alive) return;
        Behaviour& b = *self.gameObject().behaviours()[i];
        if (!(b.skipMask() & skip)) f(b);
    }
}
}  // namespace

unsigned Animator::Unheard() {
    if (unheardVersion_ != CallersVersion()) {
        unsigned all = ~0u;
        for (auto& b : gameObject().behaviours()) all &= b->skipMask();
        unheard_ = all;
        unheardVersion_ = CallersVersion();
    }
    return unheard_;
}

void Animator::Dispatch(std::string_view fn) {
    bool handled = false;
    Ref<Animator> self(this);
    EachHandler(*this, self, kSkipAnimationEvent, [&](Behaviour& b) {
        if (b.isActiveAndEnabled() && b.OnAnimationEvent(fn)) handled = true;
    });
    if (!handled) LogLine("animator " + gameObject().name + ": no behaviour handles the event \"" + std::string(fn) + "\"");
}

void Animator::Enter(const AnimState* s) {
    if (!s) return;
    const AnimState* old = current_;
    Ref<Animator> self(this);
    // A state whose enter the behaviours never heard (left before the animator's next
    // step) is not reported as left either, so enter and exit always pair up.
    if (old && !enteredPending_)
        EachHandler(*this, self, kSkipStateExit, [&](Behaviour& b) { b.OnStateExit(*this, *old); });
    if (!self) return;
    current_ = s;
    time_ = 0;
    enteredPending_ = true;
}

void Animator::FireEvents(float from, float to) {
    if (!current_) return;
    const AnimState* s = current_;
    Ref<Animator> self(this);
    for (auto& e : s->events) {
        if (!self || current_ != s) return;
        // An event at time 0 fires on entry (from < 0); later ones when the clip passes them.
        bool passed = e.time > from && e.time <= to;
        if (passed) Dispatch(e.function);
    }
}

void Animator::Take(const Transition& t) {
    // Triggers are consumed by the transition that used them.
    for (int i = 0; i < t.conditionCount; ++i)
        if (const Condition& c = conditions_[static_cast<size_t>(t.firstCondition + i)]; c.trigger) {
            values_[static_cast<size_t>(c.slot)] = 0.f;
            ++writes_;
        }
    Enter(t.to);
}

void Animator::Choose(int here, const Transition*& chosen, bool& hold) const {
    for (int i : fromAny_) {
        const Transition& t = transitions_[i];
        if (!Holds(t)) continue;
        if (t.toName >= 0 && here >= 0 ? t.toName == stateName_[here] : t.def->to == current_->name) hold = true;
        else chosen = &t;
        break;
    }
    if (!chosen && !hold) {
        if (here >= 0) {
            for (int i : fromState_[here])
                if (Holds(transitions_[i])) {
                    chosen = &transitions_[i];
                    break;
                }
        } else {
            // A state left over from a controller replaced during its own change.
            for (auto& t : transitions_)
                if (t.def->from == current_->name && Holds(t)) {
                    chosen = &t;
                    break;
                }
        }
    }
}

void Animator::Advance(float dt) {
    if (!controller_ || !current_) return;
    // Most animators, most frames, play on in a state they stay in, with no events in
    // its clip and nobody hearing it: the clock moves and the frame is shown, as the
    // whole step below would do.
    {
        int here = StateIndex(current_);
        const AnimState* s = current_;
        if (here >= 0 && !timed_[static_cast<size_t>(here)] && settledAt_ == writes_ && settledIn_ == s && !enteredPending_ &&
            s->events.empty() && (Unheard() & kSkipStateUpdate)) {
            float to = time_ + dt * s->speed;
            time_ = s->loop ? to : std::min(to, s->length);
            ShowFrame();
            return;
        }
    }
    Ref<Animator> self(this);
    // Transitions from any state are tried first, then those of the current state, each
    // group in order; the first that holds wins. One from any state whose target is the
    // current state holds it there (later ones are not tried).
    int here = StateIndex(current_);
    const Transition* chosen = nullptr;
    bool hold = false;
    bool settled = here >= 0 && !timed_[static_cast<size_t>(here)] && settledAt_ == writes_ && settledIn_ == current_;
    if (!settled) Choose(here, chosen, hold);
    if (!chosen) {
        settledAt_ = writes_;
        settledIn_ = current_;
    }
    if (chosen) Take(*chosen);
    if (!self) return;
    const AnimState* s = current_;
    if (enteredPending_) {
        enteredPending_ = false;
        EachHandler(*this, self, kSkipStateEnter, [&](Behaviour& b) { b.OnStateEnter(*this, *s); });
        if (!self || current_ != s) return;
        FireEvents(-1.f, 0.f);
    }
    if (!self || current_ != s) return;
    float from = time_;
    float to = time_ + dt * s->speed;
    if (s->loop) {
        // Events of every pass the clip made this frame. A frame that ends exactly on
        // the end of a pass has also reached the start of the next one, so its time-0
        // events fire then and not a second time in the frame after.
        float base = std::floor(from / s->length) * s->length;
        float end = to - base;
        FireEvents(from - base, std::min(end, s->length));
        while (end >= s->length && self && current_ == s) {
            end -= s->length;
            FireEvents(-1.f, std::min(end, s->length));
        }
    } else {
        FireEvents(from, std::min(to, s->length));
    }
    if (!self || current_ != s) return;
    time_ = s->loop ? to : std::min(to, s->length);
    if (!(Unheard() & kSkipStateUpdate))
        EachHandler(*this, self, kSkipStateUpdate, [&](Behaviour& b) { b.OnStateUpdate(*this, *s); });
    if (!self) return;
    ShowFrame();
}

void Animator::ShowFrame() {
    const auto& list = gameObject().behaviours();
    if (list.size() != spriteScanned_) {
        sprite_ = gameObject().GetComponent<SpriteRenderer>();
        spriteScanned_ = list.size();
    }
    if (sprite_)
        if (const std::string* sp = FrameSprite(); sp && !sp->empty() && sprite_->sprite != *sp) sprite_->sprite = *sp;
}

}  // namespace vb
