#include "platform/loader.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/animator.hpp"
#include "platform/audio.hpp"
#include "platform/follow_camera.hpp"
#include "platform/log.hpp"
#include "platform/pathfinding.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace vb {

using nlohmann::json;

std::string DataDir() {
    if (const char* env = std::getenv("VEILBRAND_DATA"); env && *env) return env;
#ifdef VB_DATA_DIR
    return VB_DATA_DIR;
#else
    return "data";
#endif
}

// --- registry ---------------------------------------------------------------------

std::unique_ptr<Behaviour> ComponentRegistry::Create(const std::string& type) const {
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

void RegisterPlatformComponents(ComponentRegistry& r) {
    r.Add<Rigidbody2D>();
    r.Add<BoxCollider2D>();
    r.Add<CircleCollider2D>();
    r.Add<CapsuleCollider2D>();
    r.Add<SpriteRenderer>();
    r.Add<TextMesh>();
    r.Add<AudioSource>();
    r.Add<Animator>();
    r.Add<Camera>();
    r.Add<FollowCamera>();
    r.Add<Seeker>();
}

// --- layers -----------------------------------------------------------------------

LayerTable& LayerTable::Get() {
    static LayerTable t;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        t.names = {"Default"};
        std::string path = DataDir() + "/layers.json";
        if (std::filesystem::exists(path)) t.LoadFile(path);
    }
    return t;
}

void LayerTable::LoadFile(const std::string& path) {
    std::ifstream in(path);
    json j;
    try {
        j = json::parse(in);
    } catch (const std::exception& e) {
        throw DataError(path, "", "", std::string("not valid JSON: ") + e.what());
    }
    names = j.at("layers").get<std::vector<std::string>>();
    if (names.size() > 16) throw DataError(path, "", "layers", "at most 16 layers");
    ignoredPairs.clear();
    for (auto& p : j.value("ignore", json::array())) {
        int a = Index(p.at(0).get<std::string>()), b = Index(p.at(1).get<std::string>());
        if (a < 0 || b < 0) throw DataError(path, "", "ignore", "unknown layer in " + p.dump());
        ignoredPairs.push_back({a, b});
    }
}

int LayerTable::Index(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& LayerTable::Name(int i) const {
    static const std::string none = "?";
    return i >= 0 && i < static_cast<int>(names.size()) ? names[i] : none;
}

LayerMask LayerTable::MaskOf(std::initializer_list<const char*> ns) const {
    LayerMask m = 0;
    for (auto* n : ns)
        if (int i = Index(n); i >= 0) m |= 1u << i;
    return m;
}

// --- templates --------------------------------------------------------------------

TemplateLibrary& TemplateLibrary::Get() {
    static TemplateLibrary lib;
    return lib;
}

void TemplateLibrary::Clear() { cache_.clear(); }

namespace {
// Overlays `over` on `base`: objects merge key by key, components by type, children
// by name; anything else is replaced.
void Merge(json& base, const json& over) {
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string& k = it.key();
        if (k == "base") continue;
        if (k == "components" && base.contains(k)) {
            for (auto& c : *it) {
                bool merged = false;
                for (auto& bc : base[k])
                    if (bc.value("type", "") == c.value("type", "")) {
                        Merge(bc, c);
                        merged = true;
                        break;
                    }
                if (!merged) base[k].push_back(c);
            }
        } else if (k == "children" && base.contains(k)) {
            for (auto& c : *it) {
                bool merged = false;
                for (auto& bc : base[k])
                    if (bc.value("name", "") == c.value("name", "")) {
                        Merge(bc, c);
                        merged = true;
                        break;
                    }
                if (!merged) base[k].push_back(c);
            }
        } else if (it->is_object() && base.contains(k) && base[k].is_object()) {
            Merge(base[k], *it);
        } else {
            base[k] = *it;
        }
    }
}
}  // namespace

bool TemplateLibrary::Exists(const std::string& name) {
    if (cache_.count(name)) return true;
    std::string dir = directory.empty() ? DataDir() + "/templates" : directory;
    return std::filesystem::exists(dir + "/" + name + ".json");
}

const json& TemplateLibrary::Find(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return *it->second;
    std::string dir = directory.empty() ? DataDir() + "/templates" : directory;
    std::string path = dir + "/" + name + ".json";
    std::ifstream in(path);
    if (!in) throw DataError(path, name, "", "no template \"" + name + "\"");
    auto j = std::make_shared<json>();
    try {
        *j = json::parse(in);
    } catch (const std::exception& e) {
        throw DataError(path, name, "", std::string("not valid JSON: ") + e.what());
    }
    if (!j->is_object()) throw DataError(path, name, "", "a template is a JSON object");
    if (j->contains("base")) {
        std::string b = (*j)["base"].get<std::string>();
        if (b == name) throw DataError(path, name, "base", "a template cannot be its own base");
        json merged = Find(b);
        Merge(merged, *j);
        merged.erase("base");
        *j = merged;
    }
    (*j)["__file"] = path;
    cache_[name] = j;
    return *cache_[name];
}

// --- applying values ----------------------------------------------------------------

namespace {

struct Where {
    std::string file, object;
};

bool ParseVec(const json& v, float* out, int n) {
    if (v.is_array() && static_cast<int>(v.size()) == n) {
        for (int i = 0; i < n; ++i) {
            if (!v[i].is_number()) return false;
            out[i] = v[i].get<float>();
        }
        return true;
    }
    if (v.is_object()) {
        const char* names[] = {"x", "y", "z", "w"};
        for (int i = 0; i < n; ++i) {
            if (!v.contains(names[i]) || !v[names[i]].is_number()) return false;
            out[i] = v[names[i]].get<float>();
        }
        return true;
    }
    if (v.is_string()) {
        std::stringstream ss(v.get<std::string>());
        std::string part;
        int i = 0;
        while (std::getline(ss, part, ',')) {
            if (i >= n) return false;
            try {
                size_t used = 0;
                out[i++] = std::stof(part, &used);
            } catch (...) {
                return false;
            }
        }
        return i == n;
    }
    return false;
}

bool ParseColor(const json& v, Color& c) {
    if (v.is_string()) {
        // Tiled writes colours as #AARRGGBB or #RRGGBB.
        std::string s = v.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        unsigned long x = 0;
        try {
            x = std::stoul(s.substr(1), nullptr, 16);
        } catch (...) {
            return false;
        }
        if (s.size() == 7) x |= 0xff000000ul;
        c = {((x >> 16) & 255) / 255.f, ((x >> 8) & 255) / 255.f, (x & 255) / 255.f, ((x >> 24) & 255) / 255.f};
        return true;
    }
    float f[4];
    if (ParseVec(v, f, 4)) {
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    if (ParseVec(v, f, 3)) {
        c = {f[0], f[1], f[2], 1};
        return true;
    }
    return false;
}

class ApplyInspector : public Inspector {
public:
    ApplyInspector(const json& values, Where where, std::string component, GameObject& root, GameObject& self,
                   LoadContext& ctx, Scene& scene)
        : v_(values), w_(std::move(where)), comp_(std::move(component)), root_(root), self_(self), ctx_(ctx), scene_(scene) {}

    std::set<std::string> used;

    void Field(const char* n, float& f, float lo, float hi) override {
        if (auto* j = Take(n)) {
            if (!j->is_number()) Fail(n, "must be a number");
            float x = j->get<float>();
            if (x < lo || x > hi) Fail(n, "is out of range (" + j->dump() + ")");
            f = x;
        }
    }
    void Field(const char* n, int& i, int lo, int hi) override {
        if (auto* j = Take(n)) {
            if (!j->is_number_integer()) Fail(n, "must be a whole number");
            long long x = j->get<long long>();
            if (x < lo || x > hi) Fail(n, "is out of range (" + j->dump() + ")");
            i = static_cast<int>(x);
        }
    }
    void Field(const char* n, bool& b) override {
        if (auto* j = Take(n)) {
            if (!j->is_boolean()) Fail(n, "must be true or false");
            b = j->get<bool>();
        }
    }
    void Field(const char* n, std::string& s, RefKind kind) override {
        if (auto* j = Take(n)) {
            if (!j->is_string()) Fail(n, "must be text");
            s = j->get<std::string>();
            if (s.empty()) return;
            switch (kind) {
                case RefKind::Text: break;
                case RefKind::Template:
                    if (!TemplateLibrary::Get().Exists(s)) Fail(n, "names no template \"" + s + "\"");
                    break;
                case RefKind::Sound:
                    if (!std::filesystem::exists(DataDir() + "/sounds/" + s + ".wav")) Fail(n, "names no sound \"" + s + "\"");
                    break;
                case RefKind::Sprite:
                    if (!SpriteLibrary::Get().Has(s)) Fail(n, "names no sprite \"" + s + "\"");
                    break;
                case RefKind::Animator:
                    try {
                        AnimatorLibrary::Get().Load(s);
                    } catch (const DataError& e) {
                        Fail(n, std::string("animator: ") + e.what());
                    }
                    break;
                case RefKind::Widget:
                    if (!scene_.ui().Find(s)) Fail(n, "names no interface element \"" + s + "\"");
                    break;
            }
        }
    }
    void Field(const char* n, Vec2& v) override {
        if (auto* j = Take(n)) {
            float f[2];
            if (!ParseVec(*j, f, 2)) Fail(n, "must be a pair of numbers");
            v = {f[0], f[1]};
        }
    }
    void Field(const char* n, Vec3& v) override {
        if (auto* j = Take(n)) {
            float f[3];
            if (ParseVec(*j, f, 3)) v = {f[0], f[1], f[2]};
            else if (ParseVec(*j, f, 2)) v = {f[0], f[1], 0};
            else Fail(n, "must be two or three numbers");
        }
    }
    void Field(const char* n, Color& c) override {
        if (auto* j = Take(n))
            if (!ParseColor(*j, c)) Fail(n, "must be a colour");
    }
    void Mask(const char* n, LayerMask& m) override {
        if (auto* j = Take(n)) {
            std::vector<std::string> names;
            if (j->is_string()) {
                std::stringstream ss(j->get<std::string>());
                std::string part;
                while (std::getline(ss, part, ','))
                    if (!part.empty()) names.push_back(part);
            } else if (j->is_array()) {
                for (auto& e : *j) {
                    if (!e.is_string()) Fail(n, "must list layer names");
                    names.push_back(e.get<std::string>());
                }
            } else {
                Fail(n, "must list layer names");
            }
            m = 0;
            for (auto& name : names) {
                int i = LayerTable::Get().Index(name);
                if (i < 0) Fail(n, "names no layer \"" + name + "\"");
                m |= 1u << i;
            }
        }
    }
    void Object(const char* n, Ref<GameObject>& ref) override {
        if (auto* j = Take(n)) {
            if (!j->is_string()) Fail(n, "must be an object path");
            std::string path = j->get<std::string>();
            if (path.empty()) {
                ref = nullptr;
            } else if (path == ".") {
                ref = &self_;
            } else if (path[0] == '/') {
                std::string name = path.substr(1);
                Ref<GameObject>* target = &ref;
                Where w = w_;
                std::string comp = comp_, prop = n;
                Scene* sc = &scene_;
                ctx_.late.push_back([target, name, w, comp, prop, sc] {
                    GameObject* found = nullptr;
                    for (auto& o : sc->objects())
                        if (o->name == name) {
                            found = o.get();
                            break;
                        }
                    if (!found) throw DataError(w.file, w.object, comp + "." + prop, "no scene object \"" + name + "\"");
                    *target = found;
                });
            } else {
                GameObject* found = root_.Find(path);
                if (!found && root_.name == path) found = &root_;
                if (!found) Fail(n, "no child \"" + path + "\"");
                ref = found;
            }
        }
    }
    void Choice(const char* n, int& v, std::initializer_list<const char*> names) override {
        if (auto* j = Take(n)) {
            if (!j->is_string()) Fail(n, "must be one of its names");
            std::string s = j->get<std::string>();
            int i = 0;
            for (auto* name : names) {
                if (s == name) {
                    v = i;
                    return;
                }
                ++i;
            }
            std::string all;
            for (auto* name : names) all += std::string(all.empty() ? "" : ", ") + name;
            Fail(n, "must be one of " + all + ", not \"" + s + "\"");
        }
    }
    void TemplateList(const char* n, std::vector<std::string>& v) override {
        if (auto* j = Take(n)) {
            if (!j->is_array()) Fail(n, "must list template names");
            v.clear();
            for (auto& e : *j) {
                if (!e.is_string() || !TemplateLibrary::Get().Exists(e.get<std::string>()))
                    Fail(n, "names no template " + e.dump());
                v.push_back(e.get<std::string>());
            }
        }
    }

private:
    const json& v_;
    Where w_;
    std::string comp_;
    GameObject& root_;
    GameObject& self_;
    LoadContext& ctx_;
    Scene& scene_;
    const json* Take(const char* n) {
        auto it = v_.find(n);
        if (it == v_.end()) return nullptr;
        used.insert(n);
        return &*it;
    }
    [[noreturn]] void Fail(const char* n, const std::string& why) {
        throw DataError(w_.file, w_.object, comp_ + "." + n, why);
    }
};

// Collects the field names a component declares.
class NameInspector : public Inspector {
public:
    std::set<std::string> names;
    void Field(const char* n, float&, float, float) override { names.insert(n); }
    void Field(const char* n, int&, int, int) override { names.insert(n); }
    void Field(const char* n, bool&) override { names.insert(n); }
    void Field(const char* n, std::string&, RefKind) override { names.insert(n); }
    void Field(const char* n, Vec2&) override { names.insert(n); }
    void Field(const char* n, Vec3&) override { names.insert(n); }
    void Field(const char* n, Color&) override { names.insert(n); }
    void Mask(const char* n, LayerMask&) override { names.insert(n); }
    void Object(const char* n, Ref<GameObject>&) override { names.insert(n); }
    void Choice(const char* n, int&, std::initializer_list<const char*>) override { names.insert(n); }
    void TemplateList(const char* n, std::vector<std::string>&) override { names.insert(n); }
};

class ReadInspector : public Inspector {
public:
    explicit ReadInspector(std::string want) : want_(std::move(want)) {}
    json out;
    void Field(const char* n, float& f, float, float) override { Put(n, f); }
    void Field(const char* n, int& i, int, int) override { Put(n, i); }
    void Field(const char* n, bool& b) override { Put(n, b); }
    void Field(const char* n, std::string& s, RefKind) override { Put(n, s); }
    void Field(const char* n, Vec2& v) override { Put(n, json::array({v.x, v.y})); }
    void Field(const char* n, Vec3& v) override { Put(n, json::array({v.x, v.y, v.z})); }
    void Field(const char* n, Color& c) override { Put(n, json::array({c.r, c.g, c.b, c.a})); }
    void Mask(const char* n, LayerMask& m) override { Put(n, m); }
    void Object(const char* n, Ref<GameObject>& r) override { Put(n, r ? json(r->name) : json()); }
    void Choice(const char* n, int& v, std::initializer_list<const char*>) override { Put(n, v); }
    void TemplateList(const char* n, std::vector<std::string>& v) override { Put(n, v); }

private:
    std::string want_;
    template <class T>
    void Put(const char* n, const T& v) {
        if (want_ == n) out = v;
    }
};

// An object-level value of a template: a wrong type names the file, object and key
// rather than escaping as a bare JSON library error.
template <class T>
T ObjectValue(const json& d, const char* key, T fallback, const Where& w, const char* what) {
    if (!d.contains(key)) return fallback;
    try {
        return d.at(key).get<T>();
    } catch (const json::exception&) {
        throw DataError(w.file, w.object, key, std::string("must be ") + what);
    }
}

const std::set<std::string> kObjectKeys = {"name", "tag", "layer", "active", "position", "angle", "turned", "scale",
                                           "components", "children", "template", "persistent", "__file", "comment"};

void ApplyComponentValues(Behaviour& b, const json& values, const Where& w, GameObject& root, GameObject& self,
                          LoadContext& ctx, Scene& scene, bool rejectUnknown) {
    ApplyInspector in(values, w, b.TypeName(), root, self, ctx, scene);
    b.Inspect(in);
    if (!rejectUnknown) return;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key() != "type" && it.key() != "comment" && !in.used.count(it.key()))
            throw DataError(w.file, w.object, std::string(b.TypeName()) + "." + it.key(), "no such property");
}

GameObject& BuildObject(Scene& scene, const json& def, GameObject* parent, GameObject* root, const Where& where,
                        LoadContext& ctx, std::vector<std::function<void(GameObject& root)>>& valueSteps, int depth) {
    if (depth > 16) throw DataError(where.file, where.object, "children", "templates nest too deep (a template that contains itself?)");
    for (auto it = def.begin(); it != def.end(); ++it)
        if (!kObjectKeys.count(it.key())) throw DataError(where.file, where.object, it.key(), "no such object property");
    std::string name = ObjectValue<std::string>(def, "name", "Object", where, "text");
    Where w = where;
    const json* src = &def;
    json nested;
    if (def.contains("template") && parent) {
        // A child that is itself a template placement.
        std::string t = ObjectValue<std::string>(def, "template", "", where, "a template name");
        if (!TemplateLibrary::Get().Exists(t)) throw DataError(w.file, w.object, "template", "no template \"" + t + "\"");
        nested = TemplateLibrary::Get().Find(t);
        Merge(nested, def);
        nested.erase("template");
        src = &nested;
        w.file = nested.value("__file", w.file);
        name = nested.value("name", name);
    }
    const json& d = *src;
    GameObject& o = scene.CreateObject(name, parent);
    if (!root) root = &o;
    o.tag = ObjectValue<std::string>(d, "tag", "Untagged", w, "text");
    if (d.contains("layer")) {
        std::string layerName = ObjectValue<std::string>(d, "layer", "", w, "a layer name");
        int li = LayerTable::Get().Index(layerName);
        if (li < 0) throw DataError(w.file, w.object, "layer", "no layer \"" + layerName + "\"");
        o.layer = li;
    } else if (parent) {
        o.layer = parent->layer;
    }
    o.persistent = ObjectValue<bool>(d, "persistent", false, w, "true or false");
    if (d.contains("position")) {
        float p[3] = {0, 0, 0};
        if (!ParseVec(d["position"], p, 2) && !ParseVec(d["position"], p, 3))
            throw DataError(w.file, w.object, "position", "must be two or three numbers");
        o.transform.localPosition = {p[0], p[1], p[2]};
    }
    o.transform.localAngle = ObjectValue<float>(d, "angle", 0.f, w, "a number");
    o.transform.localTurned = ObjectValue<bool>(d, "turned", false, w, "true or false");
    if (d.contains("scale")) {
        float s[2];
        if (!ParseVec(d["scale"], s, 2)) throw DataError(w.file, w.object, "scale", "must be two numbers");
        o.transform.localScale = {s[0], s[1]};
    }
    if (!ObjectValue<bool>(d, "active", true, w, "true or false")) o.SetActive(false);
    auto& reg = Rt().components();
    for (auto& c : d.value("components", json::array())) {
        if (!c.contains("type") || !c["type"].is_string()) throw DataError(w.file, w.object, "components", "a component needs a \"type\"");
        std::string type = c["type"].get<std::string>();
        auto b = reg.Create(type);
        if (!b) throw DataError(w.file, w.object, type, "no component type \"" + type + "\"");
        Behaviour& added = o.AddComponent(std::move(b));
        json values = c;
        GameObject* self = &o;
        Scene* sc = &scene;
        // Values are applied once the whole tree exists, so paths to later children resolve.
        valueSteps.push_back([&added, values, w, self, sc, &ctx](GameObject& r) {
            ApplyComponentValues(added, values, w, r, *self, ctx, *sc, true);
        });
    }
    for (auto& ch : d.value("children", json::array())) {
        Where cw = w;
        cw.object = w.object + "/" + ch.value("name", std::string("?"));
        BuildObject(scene, ch, &o, root, cw, ctx, valueSteps, depth + 1);
    }
    return o;
}

}  // namespace

GameObject& BuildFromTemplate(Scene& scene, const std::string& templateName, const json* overrides,
                              const std::string& placedName, GameObject* parent, LoadContext& ctx) {
    const json& t = TemplateLibrary::Get().Find(templateName);
    Where w{t.value("__file", templateName), placedName.empty() ? t.value("name", templateName) : placedName};
    std::vector<std::function<void(GameObject&)>> steps;
    GameObject& root = BuildObject(scene, t, parent, nullptr, w, ctx, steps, 0);
    root.templateName = templateName;
    if (!placedName.empty()) root.name = placedName;
    for (auto& s : steps) s(root);
    if (overrides) {
        // Overrides live in the map: name the placement as the map shows it.
        Where ow{ctx.file, placedName.empty() && !ctx.placement.empty() ? ctx.placement : w.object};
        for (auto it = overrides->begin(); it != overrides->end(); ++it) {
            std::string key = it.key();
            auto dot = key.find('.');
            std::string comp = dot == std::string::npos ? "" : key.substr(0, dot);
            std::string field = dot == std::string::npos ? key : key.substr(dot + 1);
            std::string childPath;
            if (auto slash = comp.rfind('/'); slash != std::string::npos) {
                childPath = comp.substr(0, slash);
                comp = comp.substr(slash + 1);
            }
            GameObject* target = childPath.empty() ? &root : root.Find(childPath);
            if (!target) throw DataError(ow.file, ow.object, key, "no child \"" + childPath + "\"");
            Behaviour* hit = nullptr;
            for (auto& b : target->behaviours()) {
                if (!comp.empty() && comp != b->TypeName()) continue;
                NameInspector names;
                b->Inspect(names);
                if (names.names.count(field)) {
                    if (hit && comp.empty())
                        throw DataError(ow.file, ow.object, key, "more than one component has it; write Component." + field);
                    hit = b.get();
                    if (!comp.empty()) break;
                }
            }
            if (!hit) throw DataError(ow.file, ow.object, key, "no such property on template \"" + templateName + "\"");
            json one = json::object();
            one[field] = *it;
            ApplyComponentValues(*hit, one, ow, root, *target, ctx, scene, false);
        }
    }
    return root;
}

json ReadField(Behaviour& b, const std::string& field) {
    ReadInspector r(field);
    b.Inspect(r);
    return r.out;
}

// --- Tiled maps ---------------------------------------------------------------------

namespace {
json PropertiesToJson(const json& props, const std::string& file, const std::string& obj) {
    json out = json::object();
    if (!props.is_array()) return out;
    for (auto& p : props) {
        if (!p.contains("name")) throw DataError(file, obj, "properties", "a property without a name");
        std::string n = p["name"].get<std::string>();
        if (!p.contains("value")) throw DataError(file, obj, n, "a property without a value");
        out[n] = p["value"];
    }
    return out;
}
}  // namespace

void LoadTiledMap(Scene& scene, const std::string& path) {
    std::ifstream in(path);
    if (!in) throw DataError(path, "", "", "the map file cannot be read");
    json m;
    try {
        m = json::parse(in);
    } catch (const std::exception& e) {
        throw DataError(path, "", "", std::string("not valid JSON: ") + e.what());
    }
    if (!m.is_object() || m.value("type", "") != "map") throw DataError(path, "", "type", "not a Tiled map");
    int W = m.value("width", 0), H = m.value("height", 0);
    int tw = m.value("tilewidth", 0), th = m.value("tileheight", 0);
    if (W <= 0 || H <= 0 || tw <= 0 || th <= 0) throw DataError(path, "", "width", "the map has no size");
    if (W > 4096 || H > 4096) throw DataError(path, "", "width", "the map is too large");
    if (m.value("infinite", false)) throw DataError(path, "", "infinite", "infinite maps are not supported; save with a fixed size");
    float tile = 1.f;  // one tile is one metre
    float pxToM = tile / static_cast<float>(tw);
    Vec2 topLeft{0, H * tile};
    LoadContext ctx;
    ctx.file = path;
    json mapProps = PropertiesToJson(m.value("properties", json::array()), path, "map");
    for (auto& [k, v] : mapProps.items())
        scene.properties[k] = v.is_string() ? v.get<std::string>() : v.dump();
    // Interface layouts first: objects may refer to their widgets.
    if (auto it = scene.properties.find("ui"); it != scene.properties.end()) {
        std::stringstream ss(it->second);
        std::string part;
        while (std::getline(ss, part, ',')) {
            if (part.empty()) continue;
            scene.ui().LoadFile(DataDir() + "/ui/" + part + ".json");
        }
    }
    std::string palette = scene.properties.count("palette") ? scene.properties["palette"] : "act1";
    int order = 0;
    // The ground of every solid layer together: what the path finder flies around.
    std::vector<uint8_t> ground(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    for (auto& layer : m.value("layers", json::array())) {
        std::string type = layer.value("type", "");
        std::string lname = layer.value("name", "");
        json lprops = PropertiesToJson(layer.value("properties", json::array()), path, "layer " + lname);
        if (type == "tilelayer") {
            int lw = layer.value("width", 0), lh = layer.value("height", 0);
            if (lw != W || lh != H) throw DataError(path, "layer " + lname, "width", "a tile layer must match the map size");
            if (!layer.contains("data") || !layer["data"].is_array())
                throw DataError(path, "layer " + lname, "data", "tile data must be a plain array (CSV layer format)");
            auto& data = layer["data"];
            if (static_cast<int>(data.size()) != W * H) throw DataError(path, "layer " + lname, "data", "has the wrong number of tiles");
            bool solid = lprops.value("solid", lname == "ground");
            GameObject& g = scene.CreateObject(solid ? "Ground" : lname);
            g.tag = solid ? "Ground" : "Untagged";
            int gl = LayerTable::Get().Index(solid ? "Ground" : "Default");
            g.layer = gl < 0 ? 0 : gl;
            auto& tr = g.AddComponent<TileMapRenderer>();
            tr.width = W;
            tr.height = H;
            tr.tileSize = tile;
            tr.topLeft = topLeft;
            tr.solid = solid;
            tr.palette = palette;
            tr.sortingOrder = lprops.value("order", solid ? 0 : -10 + order);
            tr.tiles.resize(W * H);
            std::vector<uint8_t> mask(W * H);
            for (int i = 0; i < W * H; ++i) {
                if (!data[i].is_number_unsigned() && !data[i].is_number_integer())
                    throw DataError(path, "layer " + lname, "data", "tile " + std::to_string(i) + " is not a number");
                // Tiled keeps flip flags in the top bits of a tile id.
                uint32_t gid = data[i].get<uint32_t>() & 0x0fffffffu;
                tr.tiles[i] = static_cast<int>(gid);
                mask[i] = gid != 0;
            }
            if (solid) {
                auto& ch = g.AddComponent<ChainCollider2D>();
                ch.chains = MergeTilesIntoChains(mask, W, H, topLeft, tile);
                for (size_t i = 0; i < ground.size(); ++i) ground[i] |= mask[i];
            }
            ++order;
        } else if (type == "objectgroup") {
            for (auto& o : layer.value("objects", json::array())) {
                std::string tmpl = o.value("type", o.value("class", std::string()));
                std::string name = o.value("name", std::string());
                std::string label = name.empty() ? "#" + std::to_string(o.value("id", 0)) : name;
                float x = o.value("x", 0.f), y = o.value("y", 0.f), w = o.value("width", 0.f), h = o.value("height", 0.f);
                bool point = o.value("point", false);
                Vec2 pos{(x + (point ? 0 : w * 0.5f)) * pxToM, topLeft.y - (y + (point ? 0 : h * 0.5f)) * pxToM};
                json props = PropertiesToJson(o.value("properties", json::array()), path, label);
                bool turned = props.value("turned", false);
                props.erase("turned");
                bool active = props.value("active", true);
                props.erase("active");
                GameObject* obj;
                if (tmpl.empty()) {
                    if (!props.empty()) throw DataError(path, label, props.begin().key(), "an object without a template has no properties");
                    obj = &scene.CreateObject(name.empty() ? label : name);
                } else {
                    if (!TemplateLibrary::Get().Exists(tmpl)) throw DataError(path, label, "type", "no template \"" + tmpl + "\"");
                    ctx.placement = label;
                    obj = &BuildFromTemplate(scene, tmpl, &props, name, nullptr, ctx);
                    ctx.placement.clear();
                }
                obj->transform.localPosition = {pos, 0};
                obj->transform.localAngle = -o.value("rotation", 0.f);
                obj->transform.localTurned = turned;
                if (!point && w > 0 && h > 0) {
                    // A drawn rectangle sizes the object's box (zones, triggers).
                    if (auto* box = obj->GetComponent<BoxCollider2D>(); box && !props.contains("size") && !props.contains("BoxCollider2D.size"))
                        box->size = {w * pxToM, h * pxToM};
                }
                if (!active) obj->SetActive(false);
            }
        } else if (type == "group" || type == "imagelayer") {
            throw DataError(path, "layer " + lname, "type", "layer groups and image layers are not supported");
        }
    }
    for (auto& f : ctx.late) f();
    scene.paths().BuildGrid(ground, W, H, topLeft, tile);
    scene.extent = {{topLeft.x, topLeft.y - static_cast<float>(H) * tile}, {topLeft.x + static_cast<float>(W) * tile, topLeft.y}, true};
}

}  // namespace vb
