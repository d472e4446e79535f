/*
 * Turns JSON templates and Tiled maps into scene objects. A template is read, checked, merged over
 * its base and cached; building it creates the object tree with its components first and applies
 * the values afterwards through each component's Inspect. Loading, overriding, reading back and
 * copying all go through Inspect with different inspectors, so a field is declared once. A map
 * load builds its placed objects this way and resolves references to scene objects by name at the
 * end. A first build can be recorded and then repeated without the JSON until the template library
 * is cleared.
 */
#include "platform/loader.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <variant>

#include "platform/animator.hpp"
#include "platform/checked_json.hpp"
#include "platform/audio.hpp"
#include "platform/follow_camera.hpp"
#include "platform/log.hpp"
#include "platform/pathfinding.hpp"
#include "platform/render.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace vb {

using nlohmann::json;

// Tries the environment variable, then the folder compiled in, then "data" under the working
// directory. An empty variable counts as unset. The choice is made anew on each call.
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
    // Gives null for an unknown type; BuildObject turns that into an error that names the file and
    // the object.
    auto it = factories_.find(type);
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : factories_) out.push_back(k);
    return out;
}

// Templates can name only registered types. TileMapRenderer and ChainCollider2D are not added
// here; the map loader attaches them itself.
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
        // Set before the file is read: if reading throws, later calls return the table with
        // "Default" alone and do not try again.
        loaded = true;
        t.names = {"Default"};
        std::string path = DataDir() + "/layers.json";
        if (std::filesystem::exists(path)) t.LoadFile(path);
    }
    return t;
}

// A layer's position in the file is its index and also its bit in a LayerMask, so reordering the
// file changes what a stored number means.
void LayerTable::LoadFile(const std::string& path) {
    json doc = ParseJsonFile(path, "the layer table");
    JsonObject j(doc, {path, ""});
    std::vector<std::string> read;
    for (auto& n : j.Array("layers")) read.push_back(JsonValue(n, j.place(), "layers").Text());
    if (read.size() > 16) j.Fail("layers", "at most 16 layers");
    std::vector<std::pair<int, int>> pairs;
    for (auto& p : j.ArrayOr("ignore")) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string())
            j.Fail("ignore", "each entry is a pair of layer names, not " + p.dump());
        // Searches the list just read, since `names` still holds the old table. With layers
        // Default, Ground, Enemy the pair Ground and Enemy becomes {1, 2}.
        auto at = [&](const json& n) {
            auto it = std::find(read.begin(), read.end(), n.get<std::string>());
            if (it == read.end()) j.Fail("ignore", "unknown layer in " + p.dump());
            return static_cast<int>(it - read.begin());
        };
        pairs.push_back({at(p[0]), at(p[1])});
    }
    // Only a table read whole replaces the one in use.
    names = std::move(read);
    ignoredPairs = std::move(pairs);
}

// The first match wins. Unknown names give -1, which callers must test before using it as a shift
// or an index.
int LayerTable::Index(const std::string& name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& LayerTable::Name(int i) const {
    static const std::string none = "?";
    return i >= 0 && i < static_cast<int>(names.size()) ? names[i] : none;
}

// Unknown names are skipped without an error, unlike in a component's mask field. Layers 1 and 3
// give binary 1010, which is 10.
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

// The new generation tells each TemplateCopier that its copies are out of date. References
// returned by Find must not be kept across this call.
void TemplateLibrary::Clear() {
    ++generation_;
    cache_.clear();
    resolving_.clear();
}

namespace {
// Overlays `over` on `base`: objects merge key by key, components by type, children
// by name; anything else is replaced.
void Merge(json& base, const json& over) {
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string& k = it.key();
        // The link to the base is not copied into the result; BuildObject would refuse it as an
        // unknown key.
        if (k == "base") continue;
        if (k == "components" && base.contains(k)) {
            // Each component goes to the first one of its type in the base, so an overlay with
            // only a type and a size changes the size and keeps the rest. One added here can
            // itself be met by a later component of the same type.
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
                // Children without a name compare as equal empty names, so an unnamed child merges
                // into the first unnamed child of the base.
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
            // Lists and plain values are replaced whole: a new position does not mix with the old
            // one. Components and children also land here when the base has none.
            base[k] = *it;
        }
    }
}
}  // namespace

// Names are joined to a folder and an extension, so separators are refused, and a leading dot
// rules out "..". A dot further in, as in "a.b", is allowed.
bool IsPlainDataName(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

// A cached template counts without a look at the disk. A failing file check reads as "not there"
// because the error code version does not throw.
bool TemplateLibrary::Exists(const std::string& name) {
    if (cache_.count(name)) return true;
    if (!IsPlainDataName(name)) return false;
    std::string dir = directory.empty() ? DataDir() + "/templates" : directory;
    std::error_code ec;
    return std::filesystem::is_regular_file(dir + "/" + name + ".json", ec);
}

namespace {
// What the merging and building of templates rely on, checked on each file before it
// is merged: lists of components with a type each, lists of children that are objects
// with a text name. Everything else is checked as the objects are built.
void CheckTemplateShape(const json& def, const std::string& file, const std::string& object) {
    JsonObject d(def, {file, object});
    // Called only for the check on the value; the text itself is dropped.
    if (d.Has("name")) d.Text("name");
    if (d.Has("template")) d.Text("template");
    for (auto& c : d.ArrayOr("components")) {
        JsonObject comp = d.Element(c, "components", object);
        if (!comp.Has("type") || !c["type"].is_string()) d.Fail("components", "a component needs a \"type\"");
    }
    for (auto& ch : d.ArrayOr("children")) {
        JsonObject child = d.Element(ch, "children", object + "/?");
        // The name only builds the path shown in errors, such as "knight/arm", with "?" for a
        // child that has none.
        std::string name = child.TextOr("name", "?");
        CheckTemplateShape(ch, file, object + "/" + name);
    }
}
}  // namespace

// Returns the template already merged with its whole chain of bases. A result enters the cache
// only when it is complete, so a file that fails is read again on the next call.
const json& TemplateLibrary::Find(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return *it->second;
    std::string dir = directory.empty() ? DataDir() + "/templates" : directory;
    std::string path = dir + "/" + name + ".json";
    if (!IsPlainDataName(name)) throw DataError(path, name, "", "\"" + name + "\" is not a template name");
    if (!Exists(name)) throw DataError(path, name, "", "no template \"" + name + "\"");
    // A base chain that comes back to a template already on the way is a cycle, of
    // whatever length: named as a whole rather than followed until the stack runs out.
    if (std::find(resolving_.begin(), resolving_.end(), name) != resolving_.end()) {
        // The chain starts at the first meeting with the name: if d is based on a, a on b and b on
        // a, the message shows "a -> b -> a" without d.
        std::string chain;
        for (auto i = std::find(resolving_.begin(), resolving_.end(), name); i != resolving_.end(); ++i) chain += *i + " -> ";
        throw DataError(path, name, "base", "templates are each other's base: " + chain + name);
    }
    auto j = std::make_shared<json>(ParseJsonFile(path, "the template"));
    if (!j->is_object()) throw DataError(path, name, "", "a template is a JSON object");
    // Has to run before Merge, which asks components and children for their type or name and
    // relies on them being objects.
    CheckTemplateShape(*j, path, name);
    if (j->contains("base")) {
        std::string b = JsonValue((*j)["base"], {path, name}, "base").Text();
        if (b == name) throw DataError(path, name, "base", "a template cannot be its own base");
        // Tested here so that the error points at the "base" entry of this file and not at the
        // missing one.
        if (!IsPlainDataName(b) || !Exists(b)) throw DataError(path, name, "base", "no template \"" + b + "\"");
        // The name is taken off again on success and on failure. Left behind, it would make a
        // later load of this template look like a cycle.
        resolving_.push_back(name);
        json merged;
        try {
            // Copies the cached base, so merging into it leaves the base itself unchanged.
            merged = Find(b);
        } catch (...) {
            resolving_.pop_back();
            throw;
        }
        resolving_.pop_back();
        Merge(merged, *j);
        merged.erase("base");
        *j = merged;
    }
    (*j)["__file"] = path;
    // By now `__file` names this template's own file: it is written after the merge and so
    // replaces the value that came with the base.
    cache_[name] = j;
    return *cache_[name];
}

// --- applying values ----------------------------------------------------------------

namespace {

// The place that error messages name: the file and the object's path inside it.
struct Where {
    std::string file, object;
};

// Positions, offsets, sizes and scales of data: finite and far inside what the physics
// engine can work with (a map is at most a few thousand metres wide).
constexpr double kMaxVectorPart = 100000;
// Must say the same limit as kMaxVectorPart, since this is the text users see.
constexpr const char* kVectorRange = "finite and within -100000 .. 100000";

// NotNumbers means the shape did not fit and a caller may try another count; OutOfRange means it
// fitted but a value is too large.
enum class VecRead { Ok, NotNumbers, OutOfRange };

// Reads exactly `n` numbers, at most 4, from an array, an object with x, y, z, w, or a text. "3,
// 4.5" gives 3 and 4.5 for n = 2. `out` is written only on Ok, so a failed try leaves the caller's
// defaults.
VecRead ParseVec(const json& v, float* out, int n) {
    double d[4] = {0, 0, 0, 0};
    if (v.is_array() && static_cast<int>(v.size()) == n) {
        for (int i = 0; i < n; ++i) {
            if (!v[i].is_number()) return VecRead::NotNumbers;
            d[i] = v[i].get<double>();
        }
    } else if (v.is_object()) {
        const char* names[] = {"x", "y", "z", "w"};
        for (int i = 0; i < n; ++i) {
            // Further members are ignored: an object with x, y and z can be read as two numbers.
            if (!v.contains(names[i]) || !v[names[i]].is_number()) return VecRead::NotNumbers;
            d[i] = v[names[i]].get<double>();
        }
    } else if (v.is_string()) {
        // "x,y" as Tiled's text properties carry them.
        std::stringstream ss(v.get<std::string>());
        std::string part;
        int i = 0;
        while (std::getline(ss, part, ',')) {
            if (i >= n) return VecRead::NotNumbers;
            char* end = nullptr;
            d[i++] = std::strtod(part.c_str(), &end);
            if (part.empty() || end == part.c_str()) return VecRead::NotNumbers;
            while (*end == ' ') ++end;
            // Spaces after a number are accepted; anything else, such as the "m" in "3m", is not.
            if (*end) return VecRead::NotNumbers;
        }
        // Too few numbers: "1" or an empty text does not make a pair.
        if (i != n) return VecRead::NotNumbers;
    } else {
        return VecRead::NotNumbers;
    }
    // Also turns away "inf" and "nan", which strtod accepts in the text form.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(d[i]) || std::fabs(d[i]) > kMaxVectorPart) return VecRead::OutOfRange;
    for (int i = 0; i < n; ++i) out[i] = static_cast<float>(d[i]);
    return VecRead::Ok;
}

// Takes a hex text, four numbers, or three numbers with alpha 1. "#80ff0000" gives red 1 with
// alpha 128/255, about 0.5. Numbers are used as they stand, without being clamped to 0 .. 1.
bool ParseColor(const json& v, Color& c) {
    if (v.is_string()) {
        // Tiled writes colours as #AARRGGBB or #RRGGBB.
        std::string s = v.get<std::string>();
        // The length is tested first so that s[0] exists in the next test.
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
        unsigned long x = std::stoul(s.substr(1), nullptr, 16);
        // The short form carries no alpha, so the top byte is filled in as opaque.
        if (s.size() == 7) x |= 0xff000000ul;
        c = {((x >> 16) & 255) / 255.f, ((x >> 8) & 255) / 255.f, (x & 255) / 255.f, ((x >> 24) & 255) / 255.f};
        return true;
    }
    float f[4];
    if (ParseVec(v, f, 4) == VecRead::Ok) {
        c = {f[0], f[1], f[2], f[3]};
        return true;
    }
    if (ParseVec(v, f, 3) == VecRead::Ok) {
        c = {f[0], f[1], f[2], 1};
        return true;
    }
    return false;
}

}  // namespace

// What a build of a template did, as it did it (see TemplateCopier): the objects in the
// order they were made and, component by component in the order their values were
// applied, each value exactly as the component received it.
struct TemplateRecording {
    // A reference to an object is kept as the object while recording (GameObject* or a
    // list of them), and as places in the list of objects made (-1 for none) by a copy.
    struct Places {
        std::vector<int> at;
    };
    using Value = std::variant<float, int, bool, std::string, Vec2, Vec3, Color, LayerMask, GameObject*,
                               std::vector<GameObject*>, std::vector<std::string>, Places>;
    // The name is kept with the value so that a copy can tell which field comes next.
    struct Entry {
        std::string name;
        Value value;
    };
    // One entry for each time values were applied to a component. The pointer is borrowed, so the
    // recording has to be used while the built objects still live.
    struct Values {
        Behaviour* component;
        std::vector<Entry> entries;
    };
    std::vector<GameObject*> objects;
    // Each component added, with the type name its factory was found by.
    std::vector<std::pair<const Behaviour*, std::string>> components;
    std::vector<Values> values;
    // False once the build looked outside the template (a scene object by name, an
    // interface element): a copy could not repeat that.
    bool repeatable = true;
};

namespace {

// Writes the values of one JSON object into a component. For each field the component declares,
// Take looks up the name, the value is checked and converted, and Keep notes it if a recording
// runs. A field missing from the JSON keeps the component's own default.
class ApplyInspector : public Inspector {
public:
    ApplyInspector(const json& values, Where where, std::string component, GameObject& root, GameObject& self,
                   LoadContext& ctx, Scene& scene)
        : v_(values), w_(std::move(where)), comp_(std::move(component)), root_(root), self_(self), ctx_(ctx), scene_(scene) {}

    // Names found in the JSON. ApplyComponentValues compares the JSON's keys with this set to
    // report those that no field asked for.
    std::set<std::string> used;

    // The values a recorded build applies to this component go here.
    std::vector<TemplateRecording::Entry>* kept = nullptr;
    // Set together with `kept`; both are null when the build is not recorded.
    TemplateRecording* recording = nullptr;

    void Field(const char* n, float& f, float lo, float hi) override {
        if (auto* j = Take(n)) {
            // The FLT_MAX limits mean that the component set none; the general limit for data
            // numbers takes their place.
            f = At(*j, n).Number(lo == -FLT_MAX ? -kMaxDataNumber : lo, hi == FLT_MAX ? kMaxDataNumber : hi);
            Keep(n, f);
        }
    }
    void Field(const char* n, int& i, int lo, int hi) override {
        if (auto* j = Take(n)) {
            // INT_MIN and INT_MAX mark missing limits in the same way.
            i = At(*j, n).Int(lo == INT_MIN ? -static_cast<int>(kMaxDataNumber) : lo,
                              hi == INT_MAX ? static_cast<int>(kMaxDataNumber) : hi);
            Keep(n, i);
        }
    }
    void Field(const char* n, bool& b) override {
        if (auto* j = Take(n)) {
            b = At(*j, n).Bool();
            Keep(n, b);
        }
    }
    void Field(const char* n, std::string& s, RefKind kind) override {
        if (auto* j = Take(n)) {
            s = At(*j, n).Text();
            // An empty text means no reference at all, so it passes without the lookups below.
            if (s.empty()) return Keep(n, s);
            // Names of data files: never a path out of the data folder.
            if ((kind == RefKind::Template || kind == RefKind::Sound || kind == RefKind::Animator) && !IsPlainDataName(s))
                Fail(n, "\"" + s + "\" is not a plain name (no folders)");
            switch (kind) {
                case RefKind::Text: break;
                case RefKind::Template:
                    // Only asks whether the template exists. Mistakes inside it show when it is
                    // built.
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
                        // Loads the animator in full, so its mistakes are reported now, under the
                        // field that names it.
                        AnimatorLibrary::Get().Load(s);
                    } catch (const DataError& e) {
                        Fail(n, std::string("animator: ") + e.what());
                    }
                    break;
                case RefKind::Widget:
                    if (!scene_.ui().Find(s)) Fail(n, "names no interface element \"" + s + "\"");
                    // The scene's interface may change: each copy looks again.
                    if (recording) recording->repeatable = false;
                    break;
            }
            Keep(n, s);
        }
    }
    void Field(const char* n, Vec2& v) override {
        if (auto* j = Take(n)) {
            float f[2];
            VecRead r = ParseVec(*j, f, 2);
            if (r == VecRead::NotNumbers) Fail(n, "must be a pair of numbers");
            if (r == VecRead::OutOfRange) Fail(n, std::string("must be ") + kVectorRange);
            v = {f[0], f[1]};
            Keep(n, v);
        }
    }
    void Field(const char* n, Vec3& v) override {
        if (auto* j = Take(n)) {
            float f[3] = {0, 0, 0};
            VecRead r = ParseVec(*j, f, 3);
            // Two numbers leave z at 0. The second try is made only when the shape did not fit;
            // otherwise an object with a far too large z would pass as a pair.
            if (r == VecRead::NotNumbers) r = ParseVec(*j, f, 2);
            if (r == VecRead::NotNumbers) Fail(n, "must be two or three numbers");
            if (r == VecRead::OutOfRange) Fail(n, std::string("must be ") + kVectorRange);
            v = {f[0], f[1], f[2]};
            Keep(n, v);
        }
    }
    void Field(const char* n, Color& c) override {
        if (auto* j = Take(n)) {
            if (!ParseColor(*j, c)) Fail(n, "must be a colour");
            Keep(n, c);
        }
    }
    // A list is written either as one text with commas, as Tiled's string fields allow,
    // or as a JSON array of texts.
    std::vector<std::string> NameList(const char* n, const json& j, const char* complaint) {
        // The text form drops empty parts, so "Ground,,Enemy" gives two names. Spaces stay part of
        // a name, and an array keeps its empty texts.
        std::vector<std::string> names;
        if (j.is_string()) {
            std::stringstream ss(j.get<std::string>());
            std::string part;
            while (std::getline(ss, part, ','))
                if (!part.empty()) names.push_back(part);
        } else if (j.is_array()) {
            for (auto& e : j) {
                if (!e.is_string()) Fail(n, complaint);
                names.push_back(e.get<std::string>());
            }
        } else {
            Fail(n, complaint);
        }
        return names;
    }
    void Mask(const char* n, LayerMask& m) override {
        if (auto* j = Take(n)) {
            // The list replaces the component's default mask instead of adding to it; an empty
            // list gives 0.
            m = 0;
            for (auto& name : NameList(n, *j, "must list layer names")) {
                int i = LayerTable::Get().Index(name);
                if (i < 0) Fail(n, "names no layer \"" + name + "\"");
                m |= 1u << i;
            }
            Keep(n, m);
        }
    }
    void Object(const char* n, Ref<GameObject>& ref) override {
        if (auto* j = Take(n)) {
            if (!j->is_string()) Fail(n, "must be an object path");
            Resolve(n, j->get<std::string>(), [&ref](GameObject* o) { ref = o; });
            // For a "/Name" path the reference is not resolved yet, but such a build is already
            // marked as not repeatable, so the value noted here is not used for a copy.
            Keep(n, ref.get());
        }
    }
    void ObjectList(const char* n, std::vector<Ref<GameObject>>& refs) override {
        auto* j = Take(n);
        if (!j) return;
        std::vector<std::string> paths = NameList(n, *j, "must list object paths");
        // Makes all the slots first, since delayed lookups fill them by index; until then they
        // read as null.
        refs.assign(paths.size(), nullptr);
        for (size_t i = 0; i < paths.size(); ++i) {
            // Only the array form can bring an empty path here.
            if (paths[i].empty()) Fail(n, "lists an empty path");
            // By index, not by address: a later override may give the list new storage
            // before the scene-wide lookups run (they run in order, so the last wins).
            Resolve(n, paths[i], [list = &refs, i](GameObject* o) {
                if (i < list->size()) (*list)[i] = o;
            });
        }
        std::vector<GameObject*> got;
        for (auto& r : refs) got.push_back(r.get());
        Keep(n, std::move(got));
    }
    // A child path from the template's root, "." for the object itself, or "/Name" for
    // a scene object, looked up once the whole scene is built.
    void Resolve(const char* n, const std::string& path, std::function<void(GameObject*)> set) {
        if (path.empty()) {
            set(nullptr);
        } else if (path == ".") {
            set(&self_);
        } else if (path[0] == '/') {
            std::string name = path.substr(1);
            // Copied because the lookup runs after this inspector is gone. The component that
            // `set` writes to must still exist then.
            Where w = w_;
            std::string comp = comp_, prop = n;
            Scene* sc = &scene_;
            if (recording) recording->repeatable = false;
            ctx_.late.push_back([set, name, w, comp, prop, sc] {
                GameObject* found = nullptr;
                // The first object of that name in the scene's order wins.
                for (auto& o : sc->objects())
                    if (o->name == name) {
                        found = o.get();
                        break;
                    }
                if (!found) throw DataError(w.file, w.object, comp + "." + prop, "no scene object \"" + name + "\"");
                set(found);
            });
        } else {
            // Paths start at the template's root even for a component on a child. The root's own
            // name is accepted as a second choice.
            GameObject* found = root_.Find(path);
            if (!found && root_.name == path) found = &root_;
            if (!found) Fail(n, "no child \"" + path + "\"");
            set(found);
        }
    }
    void Choice(const char* n, int& v, std::initializer_list<const char*> names) override {
        if (auto* j = Take(n)) {
            if (!j->is_string()) Fail(n, "must be one of its names");
            std::string s = j->get<std::string>();
            int i = 0;
            for (auto* name : names) {
                if (s == name) {
                    // The position in the component's list is what gets stored: the third name
                    // gives 2. Reordering the list changes the meaning of numbers kept elsewhere.
                    v = i;
                    return Keep(n, v);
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
            // A list, or (as map properties are texts) one text of names separated by commas.
            std::vector<json> names;
            if (j->is_string()) {
                std::stringstream ss(j->get<std::string>());
                std::string part;
                while (std::getline(ss, part, ','))
                    if (!part.empty()) names.push_back(part);
            } else if (j->is_array()) {
                names.assign(j->begin(), j->end());
            } else {
                Fail(n, "must list template names");
            }
            // Cleared only once the list has a readable shape; the new names replace the defaults.
            v.clear();
            for (auto& e : names) {
                if (!e.is_string() || !TemplateLibrary::Get().Exists(e.get<std::string>()))
                    Fail(n, "names no template " + e.dump());
                v.push_back(e.get<std::string>());
            }
            Keep(n, v);
        }
    }

private:
    // The JSON and the objects are borrowed, which works because an inspector lives for a single
    // Inspect call.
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
        // Marked as soon as it is found, so ApplyComponentValues reports only keys that no field
        // asked for.
        used.insert(n);
        return &*it;
    }
    JsonValue At(const json& j, const char* n) const { return JsonValue(j, {w_.file, w_.object}, comp_ + "." + n); }
    // Gets the value after checks and conversion, so a copy can hand it out without checking
    // again.
    void Keep(const char* n, TemplateRecording::Value v) {
        if (kept) kept->push_back({n, std::move(v)});
    }
    // Never returns, which lets the callers use their values afterwards without a further test.
    // The property is named as Component.field.
    [[noreturn]] void Fail(const char* n, const std::string& why) {
        throw DataError(w_.file, w_.object, comp_ + "." + n, why);
    }
};

// Collects the field names a component declares.
class NameInspector : public Inspector {
public:
    // The values themselves are ignored, so asking a component for its names does not change it.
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
    void ObjectList(const char* n, std::vector<Ref<GameObject>>&) override { names.insert(n); }
    void Choice(const char* n, int&, std::initializer_list<const char*>) override { names.insert(n); }
    void TemplateList(const char* n, std::vector<std::string>&) override { names.insert(n); }
};

// Reads one field of a component as JSON. Objects appear by name or as null, a choice as its index
// and a mask as its number.
class ReadInspector : public Inspector {
public:
    explicit ReadInspector(std::string want) : want_(std::move(want)) {}
    // Stays null when the component has no field of the wanted name.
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
    void ObjectList(const char* n, std::vector<Ref<GameObject>>& refs) override {
        json list = json::array();
        for (auto& r : refs) list.push_back(r ? json(r->name) : json());
        Put(n, list);
    }
    void Choice(const char* n, int& v, std::initializer_list<const char*>) override { Put(n, v); }
    void TemplateList(const char* n, std::vector<std::string>& v) override { Put(n, v); }

private:
    std::string want_;
    template <class T>
    void Put(const char* n, const T& v) {
        if (want_ == n) out = v;
    }
};

// Turns of placed objects and template parts, in degrees.
constexpr double kMaxAngle = 360;
// Scales of template parts: a mirror is a negative scale; anything beyond this is a typo.
constexpr double kMaxScale = 1000;

// Any other key is an error, so a misspelt one is not silently lost. "comment" is accepted and
// ignored, and "__file" is written by the template library.
const std::set<std::string> kObjectKeys = {"name", "tag", "layer", "active", "position", "angle", "turned", "scale",
                                           "components", "children", "template", "persistent", "__file", "comment"};

// Template values are checked for unknown keys. A map override passes false, because its one field
// has already been found on the component.
void ApplyComponentValues(Behaviour& b, const json& values, const Where& w, GameObject& root, GameObject& self,
                          LoadContext& ctx, Scene& scene, bool rejectUnknown) {
    ApplyInspector in(values, w, b.TypeName(), root, self, ctx, scene);
    if (TemplateRecording* rec = ctx.recording) {
        rec->values.push_back({&b, {}});
        // Points into the last entry of `values` and would dangle after another push_back, so it
        // is used for this one Inspect only.
        in.kept = &rec->values.back().entries;
        in.recording = rec;
    }
    b.Inspect(in);
    if (!rejectUnknown) return;
    // Has to follow Inspect, which fills the set of used names.
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key() != "type" && it.key() != "comment" && !in.used.count(it.key()))
            throw DataError(w.file, w.object, std::string(b.TypeName()) + "." + it.key(), "no such property");
}

// Creates the object, its components with their default values, and then its children. The JSON
// values are only queued in `valueSteps`, which the caller runs when the whole tree stands. `root`
// is null for the outermost object.
GameObject& BuildObject(Scene& scene, const json& def, GameObject* parent, GameObject* root, const Where& where,
                        LoadContext& ctx, std::vector<std::function<void(GameObject& root)>>& valueSteps, int depth) {
    // Counts levels of children, with nested templates included, so a template that places itself
    // ends in an error and not in endless building.
    if (depth > 16) throw DataError(where.file, where.object, "children", "templates nest too deep (a template that contains itself?)");
    for (auto it = def.begin(); it != def.end(); ++it)
        if (!kObjectKeys.count(it.key())) throw DataError(where.file, where.object, it.key(), "no such object property");
    std::string name = JsonObject(def, {where.file, where.object}).TextOr("name", "Object");
    Where w = where;
    const json* src = &def;
    json nested;
    if (def.contains("template") && parent) {
        // A child that is itself a template placement.
        std::string t = JsonObject(def, {w.file, w.object}).Text("template");
        if (!TemplateLibrary::Get().Exists(t)) throw DataError(w.file, w.object, "template", "no template \"" + t + "\"");
        // A copy of the cached template; the child's own fields are laid over it and win.
        nested = TemplateLibrary::Get().Find(t);
        Merge(nested, def);
        nested.erase("template");
        src = &nested;
        // Errors in the merged object from here on name the nested template's file.
        w.file = nested.value("__file", w.file);
        // The child's own name wins if it has one, then the template's, then the name read above.
        name = nested.value("name", name);
    }
    const json& d = *src;
    JsonObject fields(d, {w.file, w.object});
    GameObject& o = scene.CreateObject(name, parent);
    // Noted before the children are built, so a parent comes before its children in the list.
    // Repeat depends on that order.
    if (ctx.recording) ctx.recording->objects.push_back(&o);
    if (!root) root = &o;
    o.tag = fields.TextOr("tag", "Untagged");
    if (d.contains("layer")) {
        std::string layerName = fields.Text("layer");
        int li = LayerTable::Get().Index(layerName);
        if (li < 0) throw DataError(w.file, w.object, "layer", "no layer \"" + layerName + "\"");
        o.layer = li;
    } else if (parent) {
        // A child without a layer of its own follows its parent, which may have inherited it in
        // turn.
        o.layer = parent->layer;
    }
    o.persistent = fields.BoolOr("persistent", false);
    auto vector = [&](const char* key, float* out, int n, const char* shape) {
        VecRead r = ParseVec(d[key], out, n);
        if (r == VecRead::NotNumbers) fields.Fail(key, std::string("must be ") + shape);
        if (r == VecRead::OutOfRange) fields.Fail(key, std::string("must be ") + kVectorRange);
    };
    if (d.contains("position")) {
        float p[3] = {0, 0, 0};
        // Three numbers are tried first, then two, with z left at 0: [2, 1] gives (2, 1, 0).
        if (ParseVec(d["position"], p, 3) != VecRead::Ok) vector("position", p, 2, "two or three numbers");
        o.transform.localPosition = {p[0], p[1], p[2]};
    }
    o.transform.localAngle = fields.NumberOr("angle", 0.f, -kMaxAngle, kMaxAngle);
    o.transform.localTurned = fields.BoolOr("turned", false);
    if (d.contains("scale")) {
        float sc[2];
        vector("scale", sc, 2, "two numbers");
        if (std::fabs(sc[0]) > kMaxScale || std::fabs(sc[1]) > kMaxScale)
            fields.Fail("scale", "must lie within -1000 .. 1000");
        o.transform.localScale = {sc[0], sc[1]};
    }
    // Switched off before the components are added; Repeat keeps the same order.
    if (!fields.BoolOr("active", true)) o.SetActive(false);
    auto& reg = Rt().components();
    for (auto& c : fields.ArrayOr("components")) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            throw DataError(w.file, w.object, "components", "a component needs a \"type\"");
        std::string type = c["type"].get<std::string>();
        auto b = reg.Create(type);
        if (!b) throw DataError(w.file, w.object, type, "no component type \"" + type + "\"");
        Behaviour& added = o.AddComponent(std::move(b));
        if (ctx.recording) ctx.recording->components.push_back({&added, type});
        // Copied, because the step runs after this call has returned and `c` may lie in the local
        // `nested`.
        json values = c;
        GameObject* self = &o;
        Scene* sc = &scene;
        // Values are applied once the whole tree exists, so paths to later children resolve.
        valueSteps.push_back([&added, values, w, self, sc, &ctx](GameObject& r) {
            // `r` is the root of the whole template, where child paths start, while `self` is the
            // object that "." stands for.
            ApplyComponentValues(added, values, w, r, *self, ctx, *sc, true);
        });
    }
    for (auto& ch : fields.ArrayOr("children")) {
        Where cw = w;
        // Extends the path for errors: the child "hand" of "knight/arm" becomes "knight/arm/hand".
        cw.object = w.object + "/" + fields.Element(ch, "children", w.object + "/?").TextOr("name", "?");
        BuildObject(scene, ch, &o, root, cw, ctx, valueSteps, depth + 1);
    }
    return o;
}

}  // namespace

// Builds the tree, runs the queued values, then lays the map's overrides on top, so an override
// wins over the template. References to scene objects are left in ctx.late for the caller to run.
GameObject& BuildFromTemplate(Scene& scene, const std::string& templateName, const json* overrides,
                              const std::string& placedName, GameObject* parent, LoadContext& ctx) {
    const json& t = TemplateLibrary::Get().Find(templateName);
    Where w{t.value("__file", templateName), placedName.empty() ? t.value("name", templateName) : placedName};
    std::vector<std::function<void(GameObject&)>> steps;
    GameObject& root = BuildObject(scene, t, parent, nullptr, w, ctx, steps, 0);
    root.templateName = templateName;
    if (!placedName.empty()) root.name = placedName;
    // Runs the values in the order the components were added, which is also the order a recording
    // keeps.
    for (auto& s : steps) s(root);
    if (overrides) {
        // Overrides live in the map: name the placement as the map shows it.
        Where ow{ctx.file, placedName.empty() && !ctx.placement.empty() ? ctx.placement : w.object};
        for (auto it = overrides->begin(); it != overrides->end(); ++it) {
            // "speed" looks through the root's components. "Arm/Hand/SpriteRenderer.color" splits
            // into the child path "Arm/Hand", the component "SpriteRenderer" and the field
            // "color".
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
                    // Without a component name the search goes on after a hit, so that a field
                    // shared by two components is reported instead of going to the first.
                    if (hit && comp.empty())
                        throw DataError(ow.file, ow.object, key, "more than one component has it; write Component." + field);
                    hit = b.get();
                    // With a component name the first match is enough.
                    if (!comp.empty()) break;
                }
            }
            if (!hit) throw DataError(ow.file, ow.object, key, "no such property on template \"" + templateName + "\"");
            // Wrapped as an object with one key so that an override passes the same checks and
            // conversions as a template's value.
            json one = json::object();
            one[field] = *it;
            ApplyComponentValues(*hit, one, ow, root, *target, ctx, scene, false);
        }
    }
    return root;
}

// --- copies of templates ------------------------------------------------------------

namespace {
// Hands a component the values a recorded build gave it, in the order its Inspect asks
// for them: the component's code runs as it did for the build, with the same values, so
// the copy comes out the same however that code treats them.
class RepeatInspector : public Inspector {
public:
    RepeatInspector(const std::vector<TemplateRecording::Entry>& entries, const std::vector<GameObject*>& made)
        : entries_(entries), made_(made) {}
    // Repeat checks this after Inspect: a value left over means the component asked for different
    // fields than in the recorded build.
    bool AllTaken() const { return next_ == entries_.size(); }

    void Field(const char* n, float& v, float, float) override { Give(n, v); }
    void Field(const char* n, int& v, int, int) override { Give(n, v); }
    void Field(const char* n, bool& v) override { Give(n, v); }
    void Field(const char* n, std::string& v, RefKind) override { Give(n, v); }
    void Field(const char* n, Vec2& v) override { Give(n, v); }
    void Field(const char* n, Vec3& v) override { Give(n, v); }
    void Field(const char* n, Color& v) override { Give(n, v); }
    void Mask(const char* n, LayerMask& v) override { Give(n, v); }
    void Choice(const char* n, int& v, std::initializer_list<const char*>) override { Give(n, v); }
    void TemplateList(const char* n, std::vector<std::string>& v) override { Give(n, v); }
    void Object(const char* n, Ref<GameObject>& ref) override {
        // Prepare writes a single reference as a list with one place, so the first element exists.
        if (const auto* p = Next<TemplateRecording::Places>(n)) ref = Made(p->at[0]);
    }
    void ObjectList(const char* n, std::vector<Ref<GameObject>>& refs) override {
        if (const auto* p = Next<TemplateRecording::Places>(n)) {
            refs.clear();
            for (int i : p->at) refs.emplace_back(Made(i));
        }
    }

private:
    const std::vector<TemplateRecording::Entry>& entries_;
    const std::vector<GameObject*>& made_;
    // The next recorded value to hand out. It moves on only when a field takes that value.
    size_t next_ = 0;
    GameObject* Made(int i) const { return i < 0 ? nullptr : made_[i]; }
    template <class T>
    const T* Next(const char* n) {
        // A field that is not next in line had no value in the JSON and keeps its default. With
        // speed and size recorded, a field asked for between them gets nothing.
        if (next_ == entries_.size() || entries_[next_].name != n) return nullptr;
        const T* v = std::get_if<T>(&entries_[next_].value);
        // The same field with another type is a mistake in the program and not in the data, hence
        // no DataError.
        if (!v) throw std::logic_error(std::string("a template copy met \"") + n + "\" as another kind of value");
        ++next_;
        return v;
    }
    template <class T>
    void Give(const char* n, T& v) {
        if (const T* kept = Next<T>(n)) v = *kept;
    }
};
}  // namespace

// What a copy repeats: the recorded objects with their placement, the types of their
// components, and the values, with references to objects of the template turned into
// places in the list of objects (-1 for none), written in the recording's own kinds
// so that one inspector hands them all out.
struct TemplateCopier::Copy {
    // One object to create; its parent is a place earlier in the same list.
    struct Object {
        int parent;  // -1 for the root
        std::string name, tag;
        int layer;
        bool persistent, active;
        Transform transform;
        // Borrowed from the component registry, in the order the components were added.
        std::vector<const ComponentRegistry::Factory*> components;
    };
    // Values for one component, found by the object's place and the component's place on that
    // object. Pointers would only fit the build that was recorded.
    struct Values {
        int object, component;
        std::vector<TemplateRecording::Entry> entries;
    };
    std::vector<Object> objects;
    std::vector<Values> values;
};

// Defined here, where Copy is complete, because destroying the copies held by pointer needs the
// full type.
TemplateCopier::TemplateCopier() = default;
TemplateCopier::~TemplateCopier() = default;

// True only if the next build can be repeated from a copy. A null entry marks a template that was
// built but cannot be repeated.
bool TemplateCopier::Prepared(const std::string& templateName) const {
    auto it = copies_.find(templateName);
    return generation_ == TemplateLibrary::Get().generation() && it != copies_.end() && it->second;
}

// The first build of a template is recorded and turned into a copy; later ones repeat it.
// Templates that cannot be repeated are built from the JSON each time.
GameObject& TemplateCopier::Build(Scene& scene, const std::string& templateName, GameObject* parent, LoadContext& ctx) {
    if (generation_ != TemplateLibrary::Get().generation()) {
        // The library was cleared since the last build, so its files may have changed and the old
        // copies no longer count.
        copies_.clear();
        generation_ = TemplateLibrary::Get().generation();
    }
    // Under a parent the root takes the parent's layer: built from the JSON each time.
    if (parent) return BuildFromTemplate(scene, templateName, nullptr, "", parent, ctx);
    auto it = copies_.find(templateName);
    if (it != copies_.end()) {
        if (it->second) return Repeat(scene, *it->second, templateName);
        // The null entry was stored by an earlier build, so no new recording is tried.
        return BuildFromTemplate(scene, templateName, nullptr, "", nullptr, ctx);
    }
    TemplateRecording rec;
    // Its destructor detaches the recording even when the build throws; otherwise `ctx` would keep
    // a pointer to the local `rec`.
    struct Recording {
        LoadContext& ctx;
        ~Recording() { ctx.recording = nullptr; }
    } recording{ctx};
    ctx.recording = &rec;
    // A broken template throws here and keeps nothing: each copy fails as the loader
    // fails it.
    GameObject& root = BuildFromTemplate(scene, templateName, nullptr, "", nullptr, ctx);
    // Taken straight after the build, before the caller can move or change the new objects. The
    // result may be null, which is remembered as well.
    copies_[templateName] = Prepare(rec);
    return root;
}

GameObject& TemplateCopier::Repeat(Scene& scene, const Copy& copy, const std::string& templateName) {
    // As BuildObject makes them: each object with its placement and its components,
    // parents before children; then the values, once every object exists.
    std::vector<GameObject*> made;
    made.reserve(copy.objects.size());
    for (auto& c : copy.objects) {
        // The parent is already in `made`, because parents come first in the recorded list.
        GameObject& o = scene.CreateObject(c.name, c.parent < 0 ? nullptr : made[c.parent]);
        o.tag = c.tag;
        o.layer = c.layer;
        o.persistent = c.persistent;
        o.transform = c.transform;
        if (!c.active) o.SetActive(false);
        // Makes the component with its default values; the recorded ones follow in the second
        // loop.
        for (auto* f : c.components) o.AddComponent((*f)());
        made.push_back(&o);
    }
    made[0]->templateName = templateName;
    // Runs after all the objects exist, since a value may refer to an object further down the
    // list.
    for (auto& v : copy.values) {
        // The place fits because the components were added in the recorded order.
        Behaviour& b = *made[v.object]->behaviours()[v.component];
        RepeatInspector in(v.entries, made);
        b.Inspect(in);
        if (!in.AllTaken())
            throw std::logic_error("a copy of template \"" + templateName + "\" did not take every value of " + b.TypeName());
    }
    return *made[0];
}

// Turns pointers of the recorded build into places that suit any later one. Returns null when a
// copy could not repeat the build, and the caller then stays with the JSON.
std::unique_ptr<TemplateCopier::Copy> TemplateCopier::Prepare(const TemplateRecording& rec) {
    if (!rec.repeatable) return nullptr;
    // -2 means an object outside the template, which rules out a copy; -1 is kept for "none".
    auto place = [&](const GameObject* o) {
        auto at = std::find(rec.objects.begin(), rec.objects.end(), o);
        return at == rec.objects.end() ? -2 : static_cast<int>(at - rec.objects.begin());
    };
    auto copy = std::make_unique<Copy>();
    auto& registry = Rt().components();
    for (GameObject* o : rec.objects) {
        int parent = o == rec.objects.front() ? -1 : place(o->parent());
        // Reads the finished object, so changes that components made to its name, tag or placement
        // while taking their values are part of the copy.
        Copy::Object c{parent, o->name, o->tag, o->layer, o->persistent, o->activeSelf(), o->transform, {}};
        if (c.parent == -2) return nullptr;
        for (auto& b : o->behaviours()) {
            auto made = std::find_if(rec.components.begin(), rec.components.end(),
                                     [&](auto& m) { return m.first == b.get(); });
            // A component that BuildObject did not add has no recorded type and so no factory
            // here; the template is then not copied.
            const ComponentRegistry::Factory* f = made == rec.components.end() ? nullptr : registry.Find(made->second);
            if (!f) return nullptr;
            c.components.push_back(f);
        }
        copy->objects.push_back(std::move(c));
    }
    for (auto& v : rec.values) {
        int object = place(&v.component->gameObject());
        if (object < 0) return nullptr;
        auto& list = v.component->gameObject().behaviours();
        int component = 0;
        while (component < static_cast<int>(list.size()) && list[component].get() != v.component) ++component;
        Copy::Values out{object, component, {}};
        for (auto& e : v.entries) {
            TemplateRecording::Entry kept = e;
            // References become places in the list; the copy's own objects fill them.
            auto places = [&](const std::vector<GameObject*>& refs) {
                TemplateRecording::Places p;
                // References to the root, to nothing and to the third object become 0, -1 and 2.
                for (GameObject* o : refs) p.at.push_back(o ? place(o) : -1);
                kept.value = p;
                return std::find(p.at.begin(), p.at.end(), -2) == p.at.end();
            };
            if (auto* one = std::get_if<GameObject*>(&e.value)) {
                if (!places({*one})) return nullptr;
            } else if (auto* many = std::get_if<std::vector<GameObject*>>(&e.value)) {
                if (!places(*many)) return nullptr;
            }
            out.entries.push_back(std::move(kept));
        }
        copy->values.push_back(std::move(out));
    }
    return copy;
}

// Gives a null JSON when the component has no such field.
json ReadField(Behaviour& b, const std::string& field) {
    ReadInspector r(field);
    b.Inspect(r);
    return r.out;
}

// --- Tiled maps ---------------------------------------------------------------------

namespace {
// Turns Tiled's list of properties into one object: an entry named "speed" with value 3 becomes
// {"speed": 3}. When a name is repeated, the later value stays.
json PropertiesToJson(const JsonObject& owner, const std::string& label) {
    json out = json::object();
    for (auto& p : owner.ArrayOr("properties")) {
        JsonObject prop = owner.Element(p, "properties", label);
        if (!prop.Has("name")) owner.Fail("properties", "a property without a name");
        std::string n = prop.Text("name");
        if (n.empty()) owner.Fail("properties", "a property with an empty name");
        if (!prop.Has("value")) throw DataError(owner.place().file, label, n, "a property without a value");
        out[n] = p["value"];
    }
    return out;
}

// Ignores the case of `s` only, so `tail` must be given in lower case. The cast is needed because
// tolower must not get a negative char.
bool EndsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

// A placed object that names a Tiled object template: the template's object with the
// placement's own fields over it, properties merged by name (the placement's win), as
// Tiled itself reads them. The path is the template file's, from the map's folder.
json WithTemplate(const json& placed, const std::string& mapPath, const std::string& label,
                  std::map<std::string, json>& cache) {
    const json& ref = placed["template"];
    if (!ref.is_string() || ref.get<std::string>().empty())
        throw DataError(mapPath, label, "template", "expected the path of a Tiled template file");
    std::string rel = ref.get<std::string>();
    if (EndsWith(rel, ".tx"))
        throw DataError(mapPath, label, "template", "templates are Tiled JSON (.tj): save \"" + rel + "\" with File > Export As in Tiled");
    // An absolute path is refused because the path is joined to the map's folder.
    if (!EndsWith(rel, ".tj") || std::filesystem::path(rel).is_absolute())
        throw DataError(mapPath, label, "template", "\"" + rel + "\" is not a Tiled JSON template (.tj) beside the map");
    // Beside the map first; a map kept elsewhere (a draft in its own folder) finds the
    // game's own templates.
    std::string file = (std::filesystem::path(mapPath).parent_path() / rel).lexically_normal().string();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        if (std::string shipped = (std::filesystem::path(DataDir()) / "scenes" / rel).lexically_normal().string();
            std::filesystem::exists(shipped, ec))
            file = shipped;
    // Stored under the resolved path, so placements sharing a template read its file once per map
    // load.
    auto it = cache.find(file);
    if (it == cache.end()) {
        json doc = ParseJsonFile(file, "the object template");
        if (!doc.is_object() || doc.value("type", "") != "template" || !doc.contains("object") || !doc["object"].is_object())
            throw DataError(file, "", "object", "not a Tiled object template");
        it = cache.emplace(file, doc["object"]).first;
    }
    // A copy, so that one placement's fields do not reach the next through the cache.
    json merged = it->second;
    for (auto& [k, v] : placed.items()) {
        // The properties are merged one by one below; copying them here would lose the ones that
        // only the template has.
        if (k == "template" || k == "properties") continue;
        merged[k] = v;
    }
    if (placed.contains("properties") && placed["properties"].is_array()) {
        json props = merged.contains("properties") && merged["properties"].is_array() ? merged["properties"] : json::array();
        for (auto& p : placed["properties"]) {
            bool replaced = false;
            // If the template has speed 2 and health 5 and the placement has speed 3, the result
            // is speed 3 and health 5.
            for (auto& q : props)
                if (p.is_object() && q.is_object() && q.contains("name") && p.contains("name") && q["name"] == p["name"]) {
                    q = p;
                    replaced = true;
                }
            // Entries without a match are added as they are, malformed ones too; PropertiesToJson
            // looks at them later.
            if (!replaced) props.push_back(p);
        }
        merged["properties"] = props;
    }
    return merged;
}

const char* kTmxAdvice =
    "maps are Tiled JSON (.tmj), and this is a Tiled XML map (.tmx): open it in Tiled and save it with "
    "File > Export As, choosing \"JSON map files (*.tmj)\"";
}  // namespace

// The order matters: map properties, then interface layouts, then the layers, then the delayed
// lookups and the path grid. An error on the way leaves the objects built so far in the scene, and
// nothing here removes them.
void LoadTiledMap(Scene& scene, const std::string& path) {
    if (EndsWith(path, ".tmx")) throw DataError(path, "", "", kTmxAdvice);
    json doc;
    try {
        doc = ParseJsonFile(path, "the map file");
    } catch (const DataError&) {
        // An XML map under another name gets the same advice as a .tmx.
        std::ifstream in(path, std::ios::binary);
        char c = 0;
        // Skips leading white space, so `c` ends as the first visible character. If it is not '<',
        // the JSON error goes on unchanged.
        while (in.get(c) && std::isspace(static_cast<unsigned char>(c))) {
        }
        if (in && c == '<') throw DataError(path, "", "", kTmxAdvice);
        throw;
    }
    if (!doc.is_object() || !doc.contains("type") || doc["type"] != "map") throw DataError(path, "", "type", "not a Tiled map");
    JsonObject m(doc, {path, ""});
    if (m.BoolOr("infinite", false)) m.Fail("infinite", "infinite maps are not supported; save with a fixed size");
    const int W = m.Int("width", 1, kMaxMapSide), H = m.Int("height", 1, kMaxMapSide);
    // Multiplied as long long, so the product cannot overflow an int before it is compared.
    if (static_cast<long long>(W) * H > kMaxMapTiles)
        m.Fail("width", "the map is too large: " + std::to_string(W) + " x " + std::to_string(H) + " tiles; at most " +
                            std::to_string(kMaxMapTiles) + " tiles (2048 x 2048) are loaded");
    const int tw = m.Int("tilewidth", 1, 1024), th = m.Int("tileheight", 1, 1024);
    // A map without its list of layers is no map, not an empty one.
    const json& layers = m.Array("layers");
    float tile = 1.f;  // one tile is one metre
    // Tiled measures in pixels: with tiles 32 pixels wide, one pixel is 1/32 of a metre.
    float pxToM = tile / static_cast<float>(tw);
    // Tiled counts y downwards from the top and the scene counts upwards, so the top edge lies at
    // y = H and the bottom edge at 0.
    Vec2 topLeft{0, H * tile};
    const double mapW = static_cast<double>(W) * tw, mapH = static_cast<double>(H) * th;
    LoadContext ctx;
    ctx.file = path;
    json mapProps = PropertiesToJson(m, "map");
    // Texts are stored without quotes and other values as their JSON text, so true becomes "true"
    // and 5 becomes "5".
    for (auto& [k, v] : mapProps.items())
        scene.properties[k] = v.is_string() ? v.get<std::string>() : v.dump();
    // Interface layouts first: objects may refer to their widgets.
    if (auto it = scene.properties.find("ui"); it != scene.properties.end()) {
        std::stringstream ss(it->second);
        std::string part;
        while (std::getline(ss, part, ',')) {
            if (part.empty()) continue;
            if (!IsPlainDataName(part)) throw DataError(path, "map", "ui", "\"" + part + "\" is not a layout name");
            scene.ui().LoadFile(DataDir() + "/ui/" + part + ".json");
        }
    }
    // The default goes through the same check against the known palettes as a name from the map.
    std::string palette = scene.properties.count("palette") ? scene.properties["palette"] : "act1";
    if (auto& names = PaletteNames(); std::find(names.begin(), names.end(), palette) == names.end()) {
        std::string all;
        for (auto& n : names) all += (all.empty() ? "" : ", ") + n;
        throw DataError(path, "map", "palette", "\"" + palette + "\" is not a palette (" + all + ")");
    }
    int order = 0;
    std::map<std::string, json> templates;  // object templates read so far, by file
    // The ground of every solid layer together: what the path finder flies around.
    std::vector<uint8_t> ground(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    for (size_t li = 0; li < layers.size(); ++li) {
        // The layer's number stands in for a missing name in errors.
        std::string lname = std::to_string(li);
        if (layers[li].is_object() && layers[li].contains("name") && layers[li]["name"].is_string())
            lname = layers[li]["name"].get<std::string>();
        JsonObject layer = m.Element(layers[li], "layers", "layer " + lname);
        std::string type = layer.Text("type");
        const std::string lobj = "layer " + lname;
        const json lpropsJson = PropertiesToJson(layer, lobj);
        JsonObject lprops(lpropsJson, {path, lobj});
        if (type == "tilelayer") {
            int lw = layer.Int("width", 0, kMaxMapSide), lh = layer.Int("height", 0, kMaxMapSide);
            if (lw != W || lh != H) throw DataError(path, lobj, "width", "a tile layer must match the map size");
            if (!layer.Has("data") || !layer.raw()["data"].is_array())
                throw DataError(path, lobj, "data", "tile data must be a plain array (CSV layer format)");
            auto& data = layer.raw()["data"];
            if (static_cast<long long>(data.size()) != static_cast<long long>(W) * H)
                throw DataError(path, lobj, "data", "has the wrong number of tiles");
            // A layer named "ground" is solid unless its property says otherwise; other layers
            // need the property to be solid.
            bool solid = lprops.BoolOr("solid", lname == "ground");
            // A layer that is not solid starts at -10 and rises by one for each tile layer before
            // it, so the third gets -8 and lies behind the solid ground at 0.
            int sortingOrder = lprops.IntOr("order", solid ? 0 : -10 + order, -100000, 100000);
            GameObject& g = scene.CreateObject(solid ? "Ground" : lname);
            g.tag = solid ? "Ground" : "Untagged";
            // Falls back to layer 0 when the table does not know the name.
            int gl = LayerTable::Get().Index(solid ? "Ground" : "Default");
            g.layer = gl < 0 ? 0 : gl;
            auto& tr = g.AddComponent<TileMapRenderer>();
            tr.width = W;
            tr.height = H;
            tr.tileSize = tile;
            tr.topLeft = topLeft;
            tr.solid = solid;
            tr.palette = palette;
            tr.sortingOrder = sortingOrder;
            tr.tiles.resize(static_cast<size_t>(W) * H);
            std::vector<uint8_t> mask(static_cast<size_t>(W) * H);
            for (size_t i = 0; i < data.size(); ++i) {
                const json& t = data[i];
                if (!t.is_number_integer() || (!t.is_number_unsigned() && t.get<long long>() < 0) ||
                    t.get<unsigned long long>() > 0xffffffffull)
                    throw DataError(path, lobj, "data", "tile " + std::to_string(i) + " is not a number from 0 to 4294967295");
                // Tiled keeps flip flags in the top bits of a tile id.
                uint32_t gid = static_cast<uint32_t>(t.get<unsigned long long>()) & 0x0fffffffu;
                // The mask keeps the low 28 bits: 0x80000005, a flipped tile, is stored as 5.
                tr.tiles[i] = static_cast<int>(gid);
                // Id 0 is an empty cell; any other tile counts as filled, whatever its picture.
                mask[i] = gid != 0;
            }
            if (solid) {
                auto& ch = g.AddComponent<ChainCollider2D>();
                // Joins the filled cells into outlines, so the collider has no edges for each
                // single tile.
                ch.chains = MergeTilesIntoChains(mask, W, H, topLeft, tile);
                // Every edge of the outline is an entry in the physics engine's pair
                // search; a ground of scattered single tiles has millions of them.
                size_t edges = 0;
                for (auto& c : ch.chains) edges += c.points.size();
                if (edges > kMaxGroundEdges)
                    throw DataError(path, lobj, "data", "the ground's outline has " + std::to_string(edges) +
                                                            " edges; at most " + std::to_string(kMaxGroundEdges) +
                                                            " are loaded (join scattered tiles into larger pieces)");
                // Combined by "or", so a cell is blocked if at least one solid layer fills it.
                for (size_t i = 0; i < ground.size(); ++i) ground[i] |= mask[i];
            }
            // Counts tile layers only; object layers in between do not shift the drawing order.
            ++order;
        } else if (type == "objectgroup") {
            for (auto& placed : layer.ArrayOr("objects")) {
                JsonObject o = layer.Element(placed, "objects", lobj);
                int id = o.IntOr("id", 0, 0, INT_MAX);
                // An object without a name appears in errors by its Tiled id, such as "#12".
                std::string label = o.TextOr("name").empty() ? "#" + std::to_string(id) : o.TextOr("name");
                const json raw = o.Has("template") ? WithTemplate(placed, path, label, templates) : placed;
                std::string name = raw.contains("name") && raw["name"].is_string() ? raw["name"].get<std::string>() : "";
                // The name may come from the Tiled template, so the label is set again after the
                // merge.
                if (!name.empty()) label = name;
                JsonObject obj(raw, {path, label});
                // The game's template is named by the object's "type", or by "class" when there is
                // no "type".
                std::string tmpl = obj.Has("type") ? obj.Text("type") : obj.TextOr("class");
                // Placed inside the map: a typo of a coordinate must not throw an object
                // (and its body) to the far end of the number range.
                float x = obj.NumberOr("x", 0.f, 0, mapW), y = obj.NumberOr("y", 0.f, 0, mapH);
                // A tile object (a picture, as the object templates give) stands on its
                // point: the object tileset aligns its pictures on their centre.
                bool tileObject = obj.Has("gid");
                // Limited to what is left of the map to the right of x, so the far edge stays
                // inside too.
                float w = tileObject ? 0.f : obj.NumberOr("width", 0.f, 0, mapW - x);
                float h = tileObject ? 0.f : obj.NumberOr("height", 0.f, 0, mapH - y);
                bool point = tileObject || obj.BoolOr("point", false);
                float rotation = obj.NumberOr("rotation", 0.f, -kMaxAngle, kMaxAngle);
                // Moves from Tiled's top left corner to the centre. In a map 10 tiles high with 32
                // pixel tiles, a box at (64, 32) of size 32 x 64 is centred at x = 80/32 = 2.5 and
                // y = 10 - 64/32 = 8.
                Vec2 pos{(x + (point ? 0 : w * 0.5f)) * pxToM, topLeft.y - (y + (point ? 0 : h * 0.5f)) * pxToM};
                json props = PropertiesToJson(obj, label);
                JsonObject flags(props, {path, label});
                bool turned = flags.BoolOr("turned", false);
                bool active = flags.BoolOr("active", true);
                // These two belong to the object itself. Left in, they would be taken for
                // component fields and refused as unknown.
                props.erase("turned");
                props.erase("active");
                GameObject* made;
                // Without a template the object is a bare marker with a name and a place.
                if (tmpl.empty()) {
                    if (!props.empty()) throw DataError(path, label, props.begin().key(), "an object without a template has no properties");
                    made = &scene.CreateObject(name.empty() ? label : name);
                } else {
                    if (!TemplateLibrary::Get().Exists(tmpl)) throw DataError(path, label, "type", "no template \"" + tmpl + "\"");
                    // Gives override errors a label for objects without a name; cleared afterwards
                    // so that it does not stick to a later build.
                    ctx.placement = label;
                    made = &BuildFromTemplate(scene, tmpl, &props, name, nullptr, ctx);
                    ctx.placement.clear();
                }
                // The map's placement replaces the position, angle and turn that the template gave
                // its root.
                made->transform.localPosition = {pos, 0};
                // Tiled turns clockwise in degrees; with y pointing up the sign changes.
                made->transform.localAngle = -rotation;
                made->transform.localTurned = turned;
                // Points and empty shapes keep the template's box. A size set in the map's
                // properties also wins over the drawn rectangle.
                if (!point && w > 0 && h > 0) {
                    // A drawn rectangle sizes the object's box (zones, triggers).
                    if (auto* box = made->GetComponent<BoxCollider2D>(); box && !props.contains("size") && !props.contains("BoxCollider2D.size"))
                        box->size = {w * pxToM, h * pxToM};
                }
                // Only ever switches off: active = true in the map does not wake a template that
                // is inactive by itself.
                if (!active) made->SetActive(false);
            }
        } else if (type == "group" || type == "imagelayer") {
            throw DataError(path, lobj, "type", "layer groups and image layers are not supported");
        } else {
            throw DataError(path, lobj, "type", "must be tilelayer or objectgroup, not \"" + type + "\"");
        }
    }
    // Runs after all the layers, so an object may name another that is placed later in the map.
    for (auto& f : ctx.late) f();
    // Needs the finished `ground`, so it comes after the last solid layer.
    scene.paths().BuildGrid(ground, W, H, topLeft, tile);
    // The lower left and upper right corners in metres: a map of 10 x 5 tiles covers (0, 0) to
    // (10, 5).
    scene.extent = {{topLeft.x, topLeft.y - static_cast<float>(H) * tile}, {topLeft.x + static_cast<float>(W) * tile, topLeft.y}, true};
}

}  // namespace vb
