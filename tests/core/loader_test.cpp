// Loading maps and templates: placed objects with their overrides, and the messages
// of broken data naming the file, the object and the property.
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/core/core_fixture.hpp"

namespace vb::coretest {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

class Tuned : public Behaviour {
public:
    VB_COMPONENT(Tuned)
    float speed = 1;
    int count = 0;
    bool flag = false;
    std::string label;
    Ref<GameObject> target;
    LayerMask mask = 0;
    // Declares the names that templates and map overrides may set. The two numbers given for speed
    // and count are their limits: the error cases set speed to 500 and to -1 and expect "out of
    // range". A name not declared here is reported as "no such property".
    void Inspect(Inspector& in) override {
        in.Field("speed", speed, 0.f, 100.f);
        in.Field("count", count, 0, 10);
        in.Field("flag", flag);
        in.Field("label", label);
        in.Object("target", target);
        in.Mask("mask", mask);
    }
};

// Shares the property name speed with Tuned on purpose. On a "Thing", which has both components, a
// bare "speed" is ambiguous and must be written "Other.speed" or "Tuned.speed", while "depth"
// belongs to this one alone.
class Other : public Behaviour {
public:
    VB_COMPONENT(Other)
    float speed = 0;
    int depth = 0;
    void Inspect(Inspector& in) override {
        in.Field("speed", speed);
        in.Field("depth", depth);
    }
};

// Count, flag, label and Other's speed are left out, so they keep the defaults of their classes.
// "Eye" in target is a path to the object's own child, and Eye names no layer, so it has to take
// its parent's.
const char* kThing = R"({
  "name": "Thing", "tag": "Enemy", "layer": "Enemy",
  "components": [{"type": "Tuned", "speed": 3, "target": "Eye", "mask": ["Ground", "Player"]},
                 {"type": "Other", "depth": 2}],
  "children": [{"name": "Eye", "position": [1, 0]}]})";

// A placed point object of a Tiled map.
json Placed(int id, const std::string& type, const std::string& name, json props = json::array(), float x = 64,
            float y = 32) {
    // The default place, 64 by 32 pixels, comes out at (2, 4) in the scene: 64 / 32 is 2 across,
    // and the map is 5 * 32 = 160 pixels high, so (160 - 32) / 32 is 4 up.
    return {{"id", id}, {"name", name}, {"type", type}, {"point", true}, {"x", x}, {"y", y},
            {"width", 0}, {"height", 0}, {"rotation", 0}, {"properties", props}};
}

// The declared type is "string" whatever the value. Tests pass numbers and booleans through it
// too, so what a property accepts depends on the JSON value and not on this label.
json Prop(const std::string& name, json value) { return {{"name", name}, {"type", "string"}, {"value", value}}; }

// A 10 x 5 map of 32-pixel tiles with a floor row and the given objects.
json Map(json objects) {
    json ground = json::array();
    // Tiles run row by row from the top, ten to a row, so indices 40 to 49 are the bottom row.
    // That is the floor.
    for (int i = 0; i < 50; ++i) ground.push_back(i >= 40 ? 1 : 0);
    return {{"type", "map"}, {"width", 10}, {"height", 5}, {"tilewidth", 32}, {"tileheight", 32}, {"infinite", false},
            {"layers", json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5}, {"data", ground}},
                                    {{"name", "objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
}

class LoaderTest : public CoreFixture {
protected:
    // The template scope needs the folder's path, so dir must stay declared before templates:
    // members are built in the order of their declaration, not in that of this list.
    LoaderTest() : dir("loader"), templates(dir.path()) {
        // Templates name components by type, so both types are registered before a test can load
        // one.
        rt.components().Add<Tuned>();
        rt.components().Add<Other>();
        dir.Write("Thing.json", kThing);
    }
    TempDir dir;
    TemplateDirScope templates;
};

TEST_F(LoaderTest, PlacedObjectTakesTemplateValuesAndItsOverrides) {
    // Mixes full and bare names. "count" and "label" belong to Tuned alone and need no prefix;
    // speed is declared by both components, so it is written out for each.
    json props = json::array({Prop("Tuned.speed", 7), Prop("count", 4), Prop("label", "big"), Prop("Other.speed", 2.5)});
    dir.Write("WithEye.json", R"({"name": "WithEye", "components": [{"type": "Other"}],
      "children": [{"name": "Eye", "components": [{"type": "Tuned"}]}]})");
    // The first placement has overrides, the second has no name and no overrides, and the third
    // reaches a component on a child through the path "Eye/Tuned.flag".
    json objects = json::array({Placed(1, "Thing", "boss", props), Placed(2, "Thing", ""),
                                Placed(3, "WithEye", "seer", json::array({Prop("Eye/Tuned.flag", true)}))});
    std::string path = dir.Write("level.tmj", Map(objects).dump());
    rt.LoadSceneFileNow(path);

    GameObject* boss = scene().FindByName("boss");
    ASSERT_NE(boss, nullptr);
    auto* t = boss->GetComponent<Tuned>();
    auto* o = boss->GetComponent<Other>();
    EXPECT_FLOAT_EQ(t->speed, 7);
    EXPECT_EQ(t->count, 4);
    EXPECT_EQ(t->label, "big");
    EXPECT_FLOAT_EQ(o->speed, 2.5f);
    EXPECT_EQ(o->depth, 2);
    // The path in the template must lead to this copy's own Eye. The unnamed copy is checked for
    // the same further down, so one shared target could not pass both.
    EXPECT_EQ(t->target.get(), boss->Find("Eye"));
    EXPECT_EQ(t->mask, LayerTable::Get().MaskOf({"Ground", "Player"}));
    EXPECT_EQ(boss->tag, "Enemy");
    EXPECT_EQ(boss->layer, LayerTable::Get().Index("Enemy"));
    // Eye's template entry sets no layer, so this value has come down from the parent.
    EXPECT_EQ(boss->Find("Eye")->layer, boss->layer);
    EXPECT_EQ(boss->templateName, "Thing");
    // Pixels to metres, y up from the bottom of the map.
    EXPECT_FLOAT_EQ(boss->position().x, 2);
    EXPECT_FLOAT_EQ(boss->position().y, 4);
    // Eye stands 1 to the right of its parent: 2 + 1.
    EXPECT_FLOAT_EQ(boss->Find("Eye")->position().x, 3);

    // The unnamed copy keeps the template's values, and its own objects.
    GameObject* plain = nullptr;
    // Walks the whole scene for the template's own name. The boss was renamed by its placement, so
    // the unnamed copy is the one that still carries "Thing".
    for (auto& obj : scene().objects())
        if (obj->name == "Thing") plain = obj.get();
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->GetComponent<Tuned>()->speed, 3);
    EXPECT_EQ(plain->GetComponent<Tuned>()->target.get(), plain->Find("Eye"));

    GameObject* seer = scene().FindByName("seer");
    ASSERT_NE(seer, nullptr);
    EXPECT_TRUE(seer->Find("Eye")->GetComponent<Tuned>()->flag);

    // The floor became merged ground.
    GameObject* ground = scene().FindByName("Ground");
    ASSERT_NE(ground, nullptr);
    auto* chain = ground->GetComponent<ChainCollider2D>();
    ASSERT_NE(chain, nullptr);
    // Ten solid tiles in a row become one closed outline with the four corners of a rectangle.
    // Left apart, they would give ten outlines and forty points.
    EXPECT_EQ(chain->chains.size(), 1u);
    EXPECT_EQ(chain->chains[0].points.size(), 4u);
}

TEST_F(LoaderTest, AnObjectPlacedThroughATiledTemplateIsThatTemplatesObject) {
    // As Tiled writes them: the template holds the type, the picture and a default
    // property; the placement holds where, and what it changes.
    dir.Write("templates/Thing.tj", json{{"type", "template"},
                                         {"tileset", {{"firstgid", 1}, {"source", "../objects.tsj"}}},
                                         {"object", {{"gid", 1}, {"width", 40}, {"height", 64}, {"type", "Thing"}, {"name", "thing"},
                                                     {"properties", json::array({Prop("Tuned.count", 2), Prop("label", "kept")})}}}}
                                            .dump());
    // The first placement gives just an id, a place and the template, so its type, name and
    // properties must all come from the .tj file. The second changes the name and one property.
    json objects = json::array({{{"id", 1}, {"template", "templates/Thing.tj"}, {"x", 64}, {"y", 96}},
                                {{"id", 2}, {"template", "templates/Thing.tj"}, {"x", 160}, {"y", 32}, {"name", "boss"},
                                 {"properties", json::array({Prop("Tuned.count", 9)})}}});
    rt.LoadSceneFileNow(dir.Write("level.tmj", Map(objects).dump()));
    GameObject* plain = scene().FindByName("thing");
    GameObject* boss = scene().FindByName("boss");
    ASSERT_TRUE(plain && boss);
    EXPECT_EQ(plain->templateName, "Thing");
    // Properties are merged one by one. The boss replaces count and still keeps the label, which a
    // placement that replaced the whole list would have lost.
    EXPECT_EQ(plain->GetComponent<Tuned>()->count, 2);
    EXPECT_EQ(boss->GetComponent<Tuned>()->count, 9) << "the placement's value wins";
    EXPECT_EQ(boss->GetComponent<Tuned>()->label, "kept") << "the template's other values stay";
    // A picture stands on its point (its centre), whatever its size.
    EXPECT_FLOAT_EQ(plain->position().x, 2);
    EXPECT_FLOAT_EQ(plain->position().y, 2);
    EXPECT_FLOAT_EQ(boss->position().x, 5);
    EXPECT_FLOAT_EQ(boss->position().y, 4);
    // A map kept outside the game's folders finds the game's own Tiled templates.
    dir.Write("Hero.json", R"({"name": "Hero", "components": [{"type": "Other"}]})");
    // This folder holds the map and no templates folder beside it, so the reference cannot be
    // resolved next to the map.
    TempDir away("loader-away");
    rt.LoadSceneFileNow(away.Write("draft.tmj", Map(json::array({{{"id", 1}, {"template", "templates/Hero.tj"}, {"x", 64}, {"y", 96}}})).dump()));
    // Neither Hero.json nor the map gives the name "Player". Finding it shows that the game's own
    // templates/Hero.tj was read.
    EXPECT_NE(scene().FindByName("Player"), nullptr);
}

TEST_F(LoaderTest, ABrokenTemplateReferenceNamesTheMapTheObjectAndTheFile) {
    dir.Write("templates/NotOne.tj", R"({"type": "map"})");
    // Four ways for the reference to go wrong: no such file, a JSON file of another kind, the XML
    // form of a template, and a number in place of text. The last case looks for "#4", the id by
    // which a placement without a name is reported.
    struct Case {
        json placed;
        const char* message;
    } cases[] = {
        {{{"id", 4}, {"template", "templates/Missing.tj"}, {"x", 64}, {"y", 96}}, "Missing.tj"},
        {{{"id", 4}, {"template", "templates/NotOne.tj"}, {"x", 64}, {"y", 96}}, "not a Tiled object template"},
        {{{"id", 4}, {"template", "templates/Thing.tx"}, {"x", 64}, {"y", 96}}, "templates are Tiled JSON (.tj)"},
        {{{"id", 4}, {"template", 7}, {"x", 64}, {"y", 96}}, "#4"},
    };
    for (auto& c : cases) {
        std::string path = dir.Write("broken.tmj", Map(json::array({c.placed})).dump());
        try {
            rt.LoadSceneFileNow(path);
            // Reached just when the load returned normally, which is the failure here. It does not
            // stop the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded: " << c.placed.dump();
        } catch (const DataError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.placed.dump();
        }
    }
}

TEST_F(LoaderTest, InstantiateBuildsATemplateAtAPlace) {
    // The last argument asks for a turned object, one that faces the other way.
    GameObject& o = scene().Instantiate("Thing", {5, 6, 0}, 0, true);
    EXPECT_EQ(o.name, "Thing");
    EXPECT_TRUE(o.turned());
    // The child's offset is mirrored with its parent: Eye sits at 5 - 1 = 4, where an unturned
    // copy would have it at 6.
    EXPECT_FLOAT_EQ(o.Find("Eye")->position().x, 4);
    // The components are already awake when Instantiate returns, so the caller can use them
    // without waiting for a frame.
    EXPECT_TRUE(o.GetComponent<Tuned>()->awoken());
}

TEST_F(LoaderTest, CopiesOfATemplateAreEachTheirOwnAndFollowItsFile) {
    GameObject& first = scene().Instantiate("Thing", {0, 0, 0});
    GameObject& second = scene().Instantiate("Thing", {2, 0, 0});
    // Later copies are made from a prepared form of the template. This makes sure it is in use
    // before the second copy is examined, since the checks below are about what copying could get
    // wrong.
    ASSERT_TRUE(scene().templateCopies().Prepared("Thing"));
    auto* tuned = second.GetComponent<Tuned>();
    // Copying a resolved reference as it stands would leave the second object pointing at the
    // first one's child. It has to be led to the matching child of the new copy.
    EXPECT_EQ(tuned->target.get(), second.Find("Eye")) << "its own child, not the first copy's";
    EXPECT_NE(tuned->target.get(), first.Find("Eye"));
    EXPECT_FLOAT_EQ(tuned->speed, 3);
    EXPECT_EQ(second.layer, LayerTable::Get().Index("Enemy"));
    EXPECT_EQ(second.templateName, "Thing");
    // A template read again (the library cleared) is copied as it now stands.
    dir.Write("Thing.json", R"({"name": "Thing", "components": [{"type": "Tuned", "speed": 7}]})");
    // Clearing the library has to make the prepared copy stale as well. Speed 7 and the missing
    // Eye show that the third object comes from the new text and not from the copy prepared
    // before.
    TemplateLibrary::Get().Clear();
    GameObject& third = scene().Instantiate("Thing", {0, 0, 0});
    EXPECT_FLOAT_EQ(third.GetComponent<Tuned>()->speed, 7);
    EXPECT_EQ(third.Find("Eye"), nullptr);
}

TEST_F(LoaderTest, ACopyLooksForTheSceneObjectsItNamesAnew) {
    // The leading slash makes the path name an object of the scene and not a child of the copy.
    dir.Write("Pointer.json", R"({"name": "Pointer", "components": [{"type": "Tuned", "target": "/Anchor"}]})");
    GameObject& a = scene().CreateObject("Anchor");
    EXPECT_EQ(scene().Instantiate("Pointer", {0, 0, 0}).GetComponent<Tuned>()->target.get(), &a);
    // The first Anchor lives on under another name, so a target remembered from the first copy
    // would still be valid and would pass unnoticed. Comparing with the second Anchor tells the
    // two apart.
    a.name = "Gone";
    GameObject& b = scene().CreateObject("Anchor");
    EXPECT_EQ(scene().Instantiate("Pointer", {0, 0, 0}).GetComponent<Tuned>()->target.get(), &b);
}

TEST_F(LoaderTest, ABrokenTemplateFailsEveryCopyWithTheLoadersMessage) {
    struct Case {
        const char* text;
        const char* object;
        const char* property;
        const char* problem;
    } cases[] = {
        {R"({"name": "Broken", "components": [{"type": "Tuned", "speed": "fast"}]})", "Broken", "Tuned.speed", "number"},
        {R"({"name": "Broken", "components": [{"type": "Tuned", "sped": 2}]})", "Broken", "Tuned.sped", "no such property"},
        {R"({"name": "Broken", "children": [{"name": "Arm", "components": [{"type": "Tuned", "target": "Hand"}]}]})",
         "Broken/Arm", "Tuned.target", "no child \"Hand\""},
        {R"({"name": "Broken", "components": [{"type": "Nothing"}]})", "Broken", "Nothing", "no component type"},
    };
    for (auto& c : cases) {
        dir.Write("Broken.json", c.text);
        // Each case writes the same file again, so the library is cleared to have the new text
        // read.
        TemplateLibrary::Get().Clear();
        // The second attempt must fail with the same file, object and property as the first. A
        // template that failed halfway must not be left behind as something a later call can copy.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                scene().Instantiate("Broken", {0, 0, 0});
                ADD_FAILURE() << c.text << ": built";
            } catch (const DataError& e) {
                EXPECT_THAT(e.file(), HasSubstr("Broken.json")) << c.text;
                // The object is reported as a path from the template's root, so a fault in a child
                // reads "Broken/Arm".
                EXPECT_EQ(e.object(), c.object) << c.text;
                EXPECT_EQ(e.property(), c.property) << c.text;
                EXPECT_THAT(e.what(), HasSubstr(c.problem)) << c.text;
            }
        }
        // No prepared copy may remain after a failure, or the next Instantiate could hand out a
        // half-built object.
        EXPECT_FALSE(scene().templateCopies().Prepared("Broken")) << c.text;
    }
}

TEST_F(LoaderTest, PlacedInactiveObjectWaitsToWake) {
    rt.components().Add<Probe>();
    dir.Write("Sleeper.json", R"({"name": "Sleeper", "components": [{"type": "Probe"}]})");
    // "active" is a property of the object and not of a component. It has to be applied before the
    // loader wakes the scene, or the Probe would wake and write to the journal.
    json objects = json::array({Placed(1, "Sleeper", "sleeper", json::array({Prop("active", false)}))});
    rt.LoadSceneFileNow(dir.Write("sleep.tmj", Map(objects).dump()));
    Step(2);
    EXPECT_TRUE(lines().empty());
    GameObject* s = nullptr;
    // FindByName skips inactive objects, so the test goes through the scene's own list to reach
    // this one.
    for (auto& obj : scene().objects())
        if (obj->name == "sleeper") s = obj.get();
    ASSERT_NE(s, nullptr);
    s->SetActive(true);
    Step();
    EXPECT_EQ(TheJournal().Count("sleeper:Awake"), 1);
    EXPECT_EQ(TheJournal().Count("sleeper:Start"), 1);
}

// One broken input and what its message must say. The map comes from makeMap if set, else from
// rawMap, else it is built from objects. Fields without a default come first, so most cases can
// stop after problem.
struct ErrorCase {
    const char* what;
    const char* templateFile;  // written as Broken.json when set
    json objects;              // placed objects of the map
    const char* file;          // the file the message names (its last part)
    const char* object;
    const char* property;
    const char* problem;
    const char* rawMap = nullptr;  // the map's text instead of a built one
    const char* loopTemplate = nullptr;  // written as Loop.json when set
    const char* mapName = "level.tmj";
    // A function and not a string, so the large text is built when its one case runs and not at
    // the start of every process that links these tests.
    std::string (*makeMap)() = nullptr;  // a map too large to build for every test process
};

class LoaderErrors : public LoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoaderErrors, NameTheFileTheObjectAndTheProperty) {
    const auto& c = GetParam();
    if (c.templateFile) dir.Write("Broken.json", c.templateFile);
    if (c.loopTemplate) dir.Write("Loop.json", c.loopTemplate);
    std::string path =
        dir.Write(c.mapName, c.makeMap ? c.makeMap() : c.rawMap ? std::string(c.rawMap) : Map(c.objects).dump());
    // The map is loaded into a scene of the test's own and not into the runtime's, so a load that
    // stops halfway cannot leave objects in the fixture's scene.
    Scene target("broken", -1);
    try {
        LoadTiledMap(target, path);
        FAIL() << c.what << ": loaded";
    } catch (const DataError& e) {
        std::string file = e.file();
        // The slash makes the comparison cover the whole last part of the path, so "mylevel.tmj"
        // would not pass for "level.tmj". The length is checked first because the subtraction is
        // unsigned and would wrap on a shorter name.
        std::string want = std::string("/") + c.file;
        EXPECT_TRUE(file.size() >= want.size() && file.compare(file.size() - want.size(), want.size(), want) == 0)
            << c.what << ": names " << file;
        // The fields are compared exactly, and the text below is searched for the same parts: code
        // can read them one by one, and a person who sees just the message still learns all of
        // them.
        EXPECT_EQ(e.object(), c.object) << c.what;
        EXPECT_EQ(e.property(), c.property) << c.what;
        std::string msg = e.what();
        EXPECT_THAT(msg, HasSubstr(c.file)) << c.what;
        EXPECT_THAT(msg, HasSubstr(c.object)) << c.what;
        EXPECT_THAT(msg, HasSubstr(c.property)) << c.what;
        EXPECT_THAT(msg, HasSubstr(c.problem)) << c.what;
    } catch (const std::exception& e) {
        // Any other exception counts as a failure, such as a type error thrown by the JSON library
        // itself, because it would not say which file or object is at fault.
        FAIL() << c.what << ": not a DataError: " << e.what();
    }
}

// The id is 7 throughout, so a placement without a name is reported as "#7" and a named one by its
// name.
json One(const std::string& type, const std::string& name, json props = json::array()) {
    return json::array({Placed(7, type, name, props)});
}

// One placed "Thing" with one of its keys replaced.
json Odd(const std::string& key, json value) {
    // Left without a name, so the cases that replace one of its keys expect "#7" as the object.
    json o = Placed(7, "Thing", "");
    o[key] = std::move(value);
    return json::array({o});
}

// A built map with one top-level key replaced (or removed, for null).
std::string MapWith(const std::string& key, json value) {
    json m = Map(json::array());
    // Null stands for removal here, so this helper cannot make a map whose key holds a null.
    if (value.is_null()) m.erase(key);
    else m[key] = std::move(value);
    return m.dump();
}

json BrokenLayer(json layer) {
    json m = Map(json::array());
    // Entry 0 is the ground layer. The object layer stays as it was, so the fault found is the one
    // put in here.
    m["layers"][0] = layer;
    return m;
}

// Three tiles where a layer of 10 by 5 needs 50. The cases keep bare pointers into this string and
// the ones after it, so they must live at namespace scope for the whole run.
const std::string kShortData = BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5},
                                            {"data", json::array({0, 1, 0})}})
                                   .dump();
const std::string kBase64Data = BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5},
                                             {"encoding", "base64"}, {"data", "AAAAAQAAAA=="}})
                                    .dump();
// The data list is empty as well, yet the case expects the width to be named. The layer's size
// must therefore be checked against the map before its tiles are counted.
const std::string kWrongSize =
    BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 9}, {"height", 5}, {"data", json::array()}}).dump();
const std::string kTextTile = [] {
    json data = json::array();
    // The one bad entry is at index 3, and the message is expected to say "tile 3", so tiles are
    // counted from 0.
    for (int i = 0; i < 50; ++i) data.push_back(i == 3 ? json("x") : json(0));
    return BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5}, {"data", data}}).dump();
}();

// The text holds the right number. The case is about its type: a value in quotes is refused and
// not converted.
const std::string kWidthText = MapWith("width", "10");
const std::string kLayersText = MapWith("layers", "ground");
const std::string kLayersObject = MapWith("layers", json::object({{"ground", 1}}));
const std::string kNoLayers = MapWith("layers", nullptr);
// The ground layer still says 10 by 5, so this map has two faults. The case expects "too large",
// which means the limit is checked before the layers are compared with the map.
const std::string kTooLarge = [] {
    json m = Map(json::array());
    m["width"] = 3000;
    m["height"] = 3000;
    return m.dump();
}();
// A layer that is a bare number has no name to report, so the message uses its place in the list,
// "layer 0".
const std::string kLayerNumber = MapWith("layers", json::array({5}));
const std::string kBadPalette = MapWith("properties", json::array({{{"name", "palette"}, {"type", "string"}, {"value", "cavern"}}}));
const std::string kLayerKind = BrokenLayer({{"name", "sky"}, {"type", "skylayer"}}).dump();
const std::string kNegativeTile = [] {
    json data = json::array();
    // -1 fits the type, being a whole number, and has to be refused for its value.
    for (int i = 0; i < 50; ++i) data.push_back(i == 3 ? -1 : 0);
    return BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5}, {"data", data}}).dump();
}();

// A checkerboard of 720 x 720: every solid tile an outline of its own, 1036800 edges.
std::string ScatteredMap() {
    // Half of the 720 * 720 = 518400 tiles are solid, that is 259200. Solid tiles touch at their
    // corners and share no side, so none of the four edges of a tile can be merged away: 259200 *
    // 4 = 1036800.
    const int n = 720;
    json data = json::array();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) data.push_back((r + c) % 2);
    json m = Map(json::array());
    m["width"] = n;
    m["height"] = n;
    m["layers"] = json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", n}, {"height", n}, {"data", data}}});
    return m.dump();
}

// A hundred lists inside each other, all properly closed. The text is valid JSON, so it must be
// refused for its depth and not for its syntax.
const std::string kDeep = std::string(100, '[') + std::string(100, ']');
// Used under two names. As level.tmx the message must point to the .tmj format. As level.tmj the
// ending looks right, so the XML has to be recognised by its content.
const char* kTmx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" width=\"10\" height=\"5\"/>\n";

// Hostile values: each once crashed the game or reached the physics engine.
INSTANTIATE_TEST_SUITE_P(HostileData, LoaderErrors,
    ::testing::Values(
        ErrorCase{"map width as text", nullptr, {}, "level.tmj", "", "width", "must be a whole number", kWidthText.c_str()},
        ErrorCase{"layers as text", nullptr, {}, "level.tmj", "", "layers", "must be a list", kLayersText.c_str()},
        ErrorCase{"layers as an object", nullptr, {}, "level.tmj", "", "layers", "must be a list", kLayersObject.c_str()},
        ErrorCase{"no layers at all", nullptr, {}, "level.tmj", "", "layers", "missing", kNoLayers.c_str()},
        ErrorCase{"a palette no map has", nullptr, {}, "level.tmj", "map", "palette", "\"cavern\" is not a palette (act1, cave",
                  kBadPalette.c_str()},
        ErrorCase{"a layer that is a number", nullptr, {}, "level.tmj", "layer 0", "layers", "must be an object", kLayerNumber.c_str()},
        ErrorCase{"a layer of no known type", nullptr, {}, "level.tmj", "layer sky", "type", "tilelayer or objectgroup", kLayerKind.c_str()},
        ErrorCase{"a negative tile", nullptr, {}, "level.tmj", "layer ground", "data", "tile 3", kNegativeTile.c_str()},
        ErrorCase{"a map above the size limit", nullptr, {}, "level.tmj", "", "width", "too large", kTooLarge.c_str()},
        ErrorCase{"a ground of a million edges", nullptr, {}, "level.tmj", "layer ground", "data", "1036800 edges", nullptr,
                  nullptr, "level.tmj", ScatteredMap},
        ErrorCase{"a map nested too deep", nullptr, {}, "level.tmj", "", "", "nested more than", kDeep.c_str()},
        ErrorCase{"a Tiled XML map", nullptr, {}, "level.tmx", "", "", "Tiled JSON (.tmj)", kTmx, nullptr, "level.tmx"},
        ErrorCase{"a Tiled XML map named .tmj", nullptr, {}, "level.tmj", "", "", "Export As", kTmx},
        ErrorCase{"object x as text", nullptr, Odd("x", "nan"), "level.tmj", "#7", "x", "must be a number"},
        ErrorCase{"object x far outside the map", nullptr, Odd("x", 1e39), "level.tmj", "#7", "x", "out of range"},
        ErrorCase{"object below the map", nullptr, Odd("y", 5000), "level.tmj", "#7", "y", "out of range"},
        ErrorCase{"rotation as text", nullptr, Odd("rotation", "left"), "level.tmj", "#7", "rotation", "must be a number"},
        ErrorCase{"rotation far out of range", nullptr, Odd("rotation", 1e39), "level.tmj", "#7", "rotation", "out of range"},
        ErrorCase{"a property named by a number", nullptr, Odd("properties", json::array({{{"name", 5}, {"value", 1}}})),
                  "level.tmj", "#7", "name", "must be text"},
        ErrorCase{"properties as text", nullptr, Odd("properties", "speed=3"), "level.tmj", "#7", "properties", "must be a list"},
        ErrorCase{"an object type that is a number", nullptr, Odd("type", 7), "level.tmj", "#7", "type", "must be text"},
        ErrorCase{"point as a number", nullptr, Odd("point", 0), "level.tmj", "#7", "point", "must be true or false"},
        ErrorCase{"turned as text", nullptr, One("Thing", "", json::array({Prop("turned", "yes")})), "level.tmj", "#7",
                  "turned", "must be true or false"},
        ErrorCase{"a template base that is a number", R"({"base": 5})", One("Broken", "b"), "Broken.json", "Broken", "base",
                  "must be text"},
        ErrorCase{"template children as text", R"({"children": "Eye"})", One("Broken", "b"), "Broken.json", "Broken",
                  "children", "must be a list"},
        ErrorCase{"a template child that is a number", R"({"children": [3]})", One("Broken", "b"), "Broken.json",
                  "Broken/?", "children", "must be an object"},
        ErrorCase{"a cycle of two template bases", R"({"base": "Loop"})", One("Broken", "b"), "Broken.json", "Broken", "base",
                  "Broken -> Loop -> Broken", nullptr, R"({"base": "Broken"})"},
        ErrorCase{"a template child at nan", R"({"children": [{"name": "Hat", "position": "nan,nan"}]})", One("Broken", "b"),
                  "Broken.json", "b/Hat", "position", "finite"},
        ErrorCase{"a template child far away", R"({"children": [{"name": "Hat", "position": [1e39, 0]}]})", One("Broken", "b"),
                  "Broken.json", "b/Hat", "position", "finite"},
        ErrorCase{"a scale of nan", R"({"scale": "nan,1"})", One("Broken", "b"), "Broken.json", "b", "scale", "finite"},
        ErrorCase{"an angle far out of range", R"({"angle": 1e39})", One("Broken", "b"), "Broken.json", "b", "angle", "out of range"},
        ErrorCase{"a collider size of nan", R"({"components": [{"type": "BoxCollider2D", "size": "nan,nan"}]})",
                  One("Broken", "b"), "Broken.json", "b", "BoxCollider2D.size", "finite"},
        ErrorCase{"a collider size override of nan", R"({"components": [{"type": "BoxCollider2D"}]})",
                  One("Broken", "b", json::array({Prop("size", "nan,nan")})), "level.tmj", "b", "BoxCollider2D.size", "finite"},
        ErrorCase{"a number too large for a float", R"({"components": [{"type": "Tuned", "speed": 1e39}]})", One("Broken", "b"),
                  "Broken.json", "b", "Tuned.speed", "out of range"},
        ErrorCase{"a template name with a folder", nullptr, One("../Thing", "b"), "level.tmj", "b", "type", "no template"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "b/Hat" would
        // become "b_Hat". Two descriptions in one suite must not turn into the same name. The cast
        // matters because isalnum is undefined for negative char values.
        std::string s = info.param.what;
        for (auto& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// These cases run the same test body as the suite above. A fault in a template's text names
// Broken.json, and one in a placement names level.tmj. Once an override has been matched to a
// component it is reported in full, so "count" becomes "Tuned.count", while an ambiguous "speed"
// stays as written.
INSTANTIATE_TEST_SUITE_P(LoaderData, LoaderErrors,
    ::testing::Values(
        ErrorCase{"unknown template", nullptr, One("Nope", ""), "level.tmj", "#7", "type", "no template \"Nope\""},
        ErrorCase{"unknown component type", R"({"name": "Broken", "components": [{"type": "Gizmo"}]})", One("Broken", "b"),
                  "Broken.json", "b", "Gizmo", "no component type"},
        ErrorCase{"unknown property", R"({"components": [{"type": "Tuned", "sped": 3}]})", One("Broken", "b"),
                  "Broken.json", "b", "Tuned.sped", "no such property"},
        ErrorCase{"wrong value type", R"({"components": [{"type": "Tuned", "speed": "fast"}]})", One("Broken", "b"),
                  "Broken.json", "b", "Tuned.speed", "must be a number"},
        ErrorCase{"whole number expected", R"({"components": [{"type": "Tuned", "count": 1.5}]})", One("Broken", "b"),
                  "Broken.json", "b", "Tuned.count", "whole number"},
        ErrorCase{"out of range", R"({"components": [{"type": "Tuned", "speed": 500}]})", One("Broken", "b"),
                  "Broken.json", "b", "Tuned.speed", "out of range"},
        ErrorCase{"bad object path", R"({"components": [{"type": "Tuned", "target": "Ear"}], "children": [{"name": "Eye"}]})",
                  One("Broken", "b"), "Broken.json", "b", "Tuned.target", "no child \"Ear\""},
        ErrorCase{"missing scene object", R"({"components": [{"type": "Tuned", "target": "/Door"}]})", One("Broken", "b"),
                  "Broken.json", "b", "Tuned.target", "no scene object \"Door\""},
        ErrorCase{"unknown layer in a mask", R"({"components": [{"type": "Tuned", "mask": ["Lava"]}]})", One("Broken", "b"),
                  "Broken.json", "b", "Tuned.mask", "no layer \"Lava\""},
        ErrorCase{"unknown object key", R"({"components": [], "colour": "red"})", One("Broken", "b"), "Broken.json", "b",
                  "colour", "no such object property"},
        ErrorCase{"unknown layer", R"({"layer": "Lava"})", One("Broken", "b"), "Broken.json", "b", "layer", "no layer"},
        ErrorCase{"layer of the wrong type", R"({"layer": 3})", One("Broken", "b"), "Broken.json", "b", "layer", "must be"},
        ErrorCase{"tag of the wrong type", R"({"tag": true})", One("Broken", "b"), "Broken.json", "b", "tag", "must be"},
        ErrorCase{"child of an unknown template", R"({"children": [{"name": "Hat", "template": "Nope"}]})",
                  One("Broken", "b"), "Broken.json", "b/Hat", "template", "no template \"Nope\""},
        ErrorCase{"error in a child", R"({"children": [{"name": "Hat", "components": [{"type": "Tuned", "speed": -1}]}]})",
                  One("Broken", "b"), "Broken.json", "b/Hat", "Tuned.speed", "out of range"},
        ErrorCase{"override out of range", nullptr, One("Thing", "boss", json::array({Prop("Tuned.speed", -1)})),
                  "level.tmj", "boss", "Tuned.speed", "out of range"},
        ErrorCase{"override on an unnamed placement", nullptr, One("Thing", "", json::array({Prop("Tuned.speed", -1)})),
                  "level.tmj", "#7", "Tuned.speed", "out of range"},
        ErrorCase{"override of the wrong type", nullptr, One("Thing", "boss", json::array({Prop("count", "many")})),
                  "level.tmj", "boss", "Tuned.count", "whole number"},
        ErrorCase{"override of no property", nullptr, One("Thing", "boss", json::array({Prop("Tuned.colour", 1)})),
                  "level.tmj", "boss", "Tuned.colour", "no such property"},
        ErrorCase{"override that two components have", nullptr, One("Thing", "boss", json::array({Prop("speed", 1)})),
                  "level.tmj", "boss", "speed", "more than one component"},
        ErrorCase{"override on no child", nullptr, One("Thing", "boss", json::array({Prop("Ear/Tuned.flag", true)})),
                  "level.tmj", "boss", "Ear/Tuned.flag", "no child"},
        ErrorCase{"properties on an object without template", nullptr, One("", "marker", json::array({Prop("speed", 1)})),
                  "level.tmj", "marker", "speed", "without a template"},
        ErrorCase{"a map that is not JSON", nullptr, {}, "level.tmj", "", "", "not valid JSON", "{\"type\": \"map\", "},
        ErrorCase{"a JSON file that is not a map", nullptr, {}, "level.tmj", "", "type", "not a Tiled map", "[1, 2]"},
        ErrorCase{"tile layer with too few tiles", nullptr, {}, "level.tmj", "layer ground", "data", "wrong number of tiles",
                  kShortData.c_str()},
        ErrorCase{"tile layer in base64", nullptr, {}, "level.tmj", "layer ground", "data", "plain array", kBase64Data.c_str()},
        ErrorCase{"tile layer of another size", nullptr, {}, "level.tmj", "layer ground", "width", "match the map size",
                  kWrongSize.c_str()},
        ErrorCase{"tile that is not a number", nullptr, {}, "level.tmj", "layer ground", "data", "tile 3", kTextTile.c_str()}),
    [](const auto& info) {
        // The same naming rule as in the suite above. Each suite has a prefix of its own, so a
        // description needs to be unique just within its own list.
        std::string s = info.param.what;
        for (auto& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

// The layer table and the scene table are read by everything: each broken entry names
// itself and leaves the table in use as it was.
TEST_F(LoaderTest, SharedTablesNameTheirBrokenEntry) {
    // There is no object column: the entries of these tables belong to no scene object, so the
    // file, the property and the problem are what the message must give.
    struct Case {
        const char* what;
        const char* file;  // layers.json or scenes.json
        const char* text;
        const char* property;
        const char* problem;
    } cases[] = {
        {"no layers list", "layers.json", R"({"ignore": []})", "layers", "missing"},
        {"layers as text", "layers.json", R"({"layers": "Default"})", "layers", "must be a list"},
        {"a layer name that is a number", "layers.json", R"({"layers": ["Default", 3]})", "layers", "must be text"},
        {"an ignored pair of one", "layers.json", R"({"layers": ["Default", "Ground"], "ignore": [["Ground"]]})", "ignore",
         "pair of layer names"},
        {"an ignored pair of an unknown layer", "layers.json", R"({"layers": ["Default"], "ignore": [["Default", "Lava"]]})",
         "ignore", "unknown layer"},
        {"a scene mapped to a number", "scenes.json", R"({"scenes": {"0": "menu.tmj", "1": 7}})", "1", "must be text"},
        {"scenes as a list", "scenes.json", R"({"scenes": ["menu.tmj"]})", "scenes", "must be an object"},
        {"a scene index that is no number", "scenes.json", R"({"scenes": {"first": "menu.tmj"}})", "first", "scene index"},
        {"a scene file in another folder", "scenes.json", R"({"scenes": {"1": "../../secret.tmj"}})", "1", "not a map file name"},
        {"no scene table at all", "scenes.json", R"({"comment": "none"})", "scenes", "missing"},
    };
    const auto layersBefore = LayerTable::Get().names;
    const char* dataBefore = std::getenv("VEILBRAND_DATA");
    // Copied into a string at once, because the pointer from getenv may stop being valid when
    // setenv changes the variable.
    std::string savedData = dataBefore ? dataBefore : "";
    int serial = 0;
    for (auto& c : cases) {
        TempDir data("tables");
        std::string path = data.Write(c.file, c.text);
        try {
            if (std::string(c.file) == "layers.json") {
                // The load is tried on a copy of the table in use. The comparison after the loop
                // then shows that a failed load did not reach the shared one either.
                LayerTable table = LayerTable::Get();
                table.LoadFile(path);
            } else {
                // A folder of its own each time: the table is read once per folder.
                std::string folder = data.path() + "/d" + std::to_string(++serial);
                std::filesystem::create_directories(folder);
                // The file was first written outside the new folder, so it is moved in before the
                // variable points there.
                std::filesystem::rename(path, folder + "/scenes.json");
                setenv("VEILBRAND_DATA", folder.c_str(), 1);
                // Asking for any scene makes the runtime read the table. The cases that break
                // entry "1" are hit by this index, and the others fail on the table as a whole.
                rt.SceneFile(1);
            }
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DataError& e) {
            EXPECT_THAT(e.file(), HasSubstr(c.file)) << c.what;
            EXPECT_EQ(e.property(), c.property) << c.what << ": " << e.what();
            EXPECT_THAT(e.what(), HasSubstr(c.problem)) << c.what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": not a DataError: " << e.what();
        }
        // Put back after each case, whether it threw or not, since the catch blocks above end
        // here. Otherwise later tests would look for their data in a temporary folder. A variable
        // that was empty ends up unset.
        if (savedData.empty()) unsetenv("VEILBRAND_DATA");
        else setenv("VEILBRAND_DATA", savedData.c_str(), 1);
    }
    EXPECT_EQ(LayerTable::Get().names, layersBefore);
}

TEST_F(LoaderTest, BrokenMapLeavesTheRunningSceneInPlace) {
    Probe& p = Spawn("survivor");
    std::string path = dir.Write("bad.tmj", "not json");
    // The error has to surface before the running scene is given up. The two checks that follow
    // compare addresses, so a new scene with an object of the same name would not pass.
    EXPECT_THROW(rt.LoadSceneFileNow(path), DataError);
    EXPECT_EQ(&scene(), &p.gameObject().scene());
    EXPECT_EQ(scene().FindByName("survivor"), &p.gameObject());
}

TEST_F(LoaderTest, ReadFieldReportsADeclaredValue) {
    GameObject& o = scene().Instantiate("Thing", {0, 0, 0});
    auto* t = o.GetComponent<Tuned>();
    EXPECT_EQ(ReadField(*t, "speed"), json(3.0f));
    // A reference reads back as the path that leads to it from its owner, the same form the
    // template uses, and not as an address.
    EXPECT_EQ(ReadField(*t, "target"), json("Eye"));
    // Asking for a name that Inspect does not declare gives a null value and does not throw,
    // unlike setting such a name from a template or a map.
    EXPECT_TRUE(ReadField(*t, "nothing").is_null());
}

}  // namespace
}  // namespace vb::coretest
