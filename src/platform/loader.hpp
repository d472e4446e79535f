#pragma once
// Loading scenes and templates from data.
//
// Scenes are Tiled maps (.tmj, JSON as the Tiled editor saves it): tile layers for
// ground and decoration, object layers for placed objects. A placed object's type
// (Tiled's "class") names a template under data/templates; its custom properties
// override the template's tuning values, as "Component.field" or plain "field" when
// only one component of the object has it.
//
// Templates are JSON: {"name", "tag", "layer", "active", "components": [{"type": ..,
// field: value, ...}], "children": [{"name", "position": [x, y], "template"?, ...}]}.
//
// Components expose their tuning values through Inspect(); the loader checks every
// value against what the component declares, so an unknown template, property or
// component, a value of the wrong type or out of range stops the load with the file,
// the object and the property named (DataError).
#include <cfloat>
#include <climits>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/errors.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"

namespace vb {

enum class RefKind { Text, Template, Sound, Sprite, Animator, Widget };

// A number a component declares without a range of its own is read within
// -1000000 .. 1000000 from data: no tuning value comes near, and a typo's 1e30 would
// otherwise reach the physics engine or size a pool.
inline constexpr double kMaxDataNumber = 1000000;

// The visitor through which a component declares its tuning values.
class Inspector {
public:
    virtual ~Inspector() = default;
    virtual void Field(const char* name, float& v, float lo = -FLT_MAX, float hi = FLT_MAX) = 0;
    virtual void Field(const char* name, int& v, int lo = INT_MIN, int hi = INT_MAX) = 0;
    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, std::string& v, RefKind kind = RefKind::Text) = 0;
    virtual void Field(const char* name, Vec2& v) = 0;
    virtual void Field(const char* name, Vec3& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    // A layer mask, written in data as a list of layer names.
    virtual void Mask(const char* name, LayerMask& m) = 0;
    // Another object: a path of child names from the template's root ("GroundCheck",
    // "Alive/WallCheck"), or "/Name" for a scene object found by name.
    virtual void Object(const char* name, Ref<GameObject>& ref) = 0;
    // One of a fixed set of names, stored as its index.
    virtual void Choice(const char* name, int& v, std::initializer_list<const char*> names) = 0;
    // A list of template names (in data a list, or one text of names separated by commas).
    virtual void TemplateList(const char* name, std::vector<std::string>& v) = 0;
    // A list of other objects, each as in Object(); in data a list of paths or one text
    // of paths separated by commas ("/SpawnA,/SpawnB"), since map properties are texts.
    virtual void ObjectList(const char* name, std::vector<Ref<GameObject>>& refs) { (void)name, (void)refs; }
};

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Behaviour>()>;
    template <class T>
    void Add() {
        factories_[T::kTypeName] = [] { return std::unique_ptr<Behaviour>(new T()); };
    }
    std::unique_ptr<Behaviour> Create(const std::string& type) const;
    bool Has(const std::string& type) const { return factories_.count(type) != 0; }
    // The factory of a type, or null; it stays valid as long as the registry does.
    const Factory* Find(const std::string& type) const {
        auto it = factories_.find(type);
        return it == factories_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Factory> factories_;
};

// The runtime's own components (bodies, colliders, sprites, audio, animator, camera).
void RegisterPlatformComponents(ComponentRegistry& r);

// Physics layers by name (data/layers.json).
class LayerTable {
public:
    static LayerTable& Get();
    void LoadFile(const std::string& path);
    int Index(const std::string& name) const;  // -1 when unknown
    const std::string& Name(int index) const;
    LayerMask MaskOf(std::initializer_list<const char*> names) const;
    std::vector<std::pair<int, int>> ignoredPairs;
    std::vector<std::string> names;
};

class TemplateLibrary {
public:
    static TemplateLibrary& Get();
    std::string directory;
    // The parsed template with its base merged in; throws DataError when missing, not
    // JSON, malformed or in a cycle of bases.
    const nlohmann::json& Find(const std::string& name);
    bool Exists(const std::string& name);
    void Clear();
    // Changes with every Clear: what was made from the templates read before is stale.
    unsigned long generation() const { return generation_; }

private:
    std::map<std::string, std::shared_ptr<nlohmann::json>> cache_;
    std::vector<std::string> resolving_;  // the base chain being read, to find cycles
    unsigned long generation_ = 0;
};

// A name that data files use for another data file (a template, a layout, an
// animator): a plain file name without folders, so a map cannot reach outside the
// data folder.
bool IsPlainDataName(const std::string& name);

class Scene;
struct TemplateRecording;

struct LoadContext {
    std::string file;  // for messages
    // How messages name the placement being built when it has no name of its own
    // (Tiled's "#id"); empty outside a map.
    std::string placement;
    // Object references waiting for the whole scene ("/Name").
    std::vector<std::function<void()>> late;
    // Set while a build is recorded for copies (see TemplateCopier).
    TemplateRecording* recording = nullptr;
};

// Builds an object (and its children) from a template with per-placement overrides.
// Awake is not run here. Throws DataError.
GameObject& BuildFromTemplate(Scene& scene, const std::string& templateName, const nlohmann::json* overrides,
                              const std::string& placedName, GameObject* parent, LoadContext& ctx);

// Copies of templates that code places (spawners, bursts, shots) in one scene. The
// first copy of a template is built from its JSON, as BuildFromTemplate builds it; what
// that build did is kept (the objects in the order they were made, each one's name,
// tag, layer and placement, its components, and every value each component took, read
// and checked), and later copies repeat it without reading the JSON again, so that a
// copy costs a copy rather than a parse. A copy is made of the same objects, components
// and values in the same order as a build, so nothing can tell the two apart. A
// template that fails is built (and fails) from its JSON every time; one whose build
// looks outside itself (a "/Name" reference to a scene object, an interface element)
// or that goes under a parent (its root takes the parent's layer) is always built.
// Names of files a value gives (sounds, sprites, templates) are checked at the first
// build only: the data folder does not change under a running game.
class TemplateCopier {
public:
    TemplateCopier();
    ~TemplateCopier();
    // As BuildFromTemplate without overrides: Awake is not run. Throws DataError.
    GameObject& Build(Scene& scene, const std::string& templateName, GameObject* parent, LoadContext& ctx);
    // Whether copies of the template repeat a recorded build.
    bool Prepared(const std::string& templateName) const;

private:
    struct Copy;
    std::map<std::string, std::unique_ptr<Copy>> copies_;  // null: always built
    unsigned long generation_ = 0;
    static std::unique_ptr<Copy> Prepare(const TemplateRecording& rec);
    static GameObject& Repeat(Scene& scene, const Copy& copy, const std::string& templateName);
};

// The largest map loaded: at most 4096 tiles a side and 2048 x 2048 tiles in all.
// Larger maps are refused (their ground alone would take minutes and gigabytes).
inline constexpr int kMaxMapSide = 4096;
inline constexpr long long kMaxMapTiles = 2048LL * 2048LL;
// And the outline of a map's solid ground has at most this many edges (a drawn level of
// the largest size has some tens of thousands; a quarter of its tiles scattered alone,
// four million, whose first physics step alone takes many seconds).
inline constexpr size_t kMaxGroundEdges = 1000000;

// Loads a Tiled map into an empty scene. Throws DataError.
void LoadTiledMap(Scene& scene, const std::string& path);

// Reads a value of a component (for tools and tests): runs its Inspect and returns
// the named field as JSON, or null.
nlohmann::json ReadField(Behaviour& b, const std::string& field);

// Where the data lives (VB_DATA_DIR at build time, or VEILBRAND_DATA at run time).
std::string DataDir();

}  // namespace vb
