// Loading maps and templates: placed objects with their overrides, and the messages
// of broken data naming the file, the object and the property.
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
    void Inspect(Inspector& in) override {
        in.Field("speed", speed, 0.f, 100.f);
        in.Field("count", count, 0, 10);
        in.Field("flag", flag);
        in.Field("label", label);
        in.Object("target", target);
        in.Mask("mask", mask);
    }
};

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

const char* kThing = R"({
  "name": "Thing", "tag": "Enemy", "layer": "Enemy",
  "components": [{"type": "Tuned", "speed": 3, "target": "Eye", "mask": ["Ground", "Player"]},
                 {"type": "Other", "depth": 2}],
  "children": [{"name": "Eye", "position": [1, 0]}]})";

// A placed point object of a Tiled map.
json Placed(int id, const std::string& type, const std::string& name, json props = json::array(), float x = 64,
            float y = 32) {
    return {{"id", id}, {"name", name}, {"type", type}, {"point", true}, {"x", x}, {"y", y},
            {"width", 0}, {"height", 0}, {"rotation", 0}, {"properties", props}};
}

json Prop(const std::string& name, json value) { return {{"name", name}, {"type", "string"}, {"value", value}}; }

// A 10 x 5 map of 32-pixel tiles with a floor row and the given objects.
json Map(json objects) {
    json ground = json::array();
    for (int i = 0; i < 50; ++i) ground.push_back(i >= 40 ? 1 : 0);
    return {{"type", "map"}, {"width", 10}, {"height", 5}, {"tilewidth", 32}, {"tileheight", 32}, {"infinite", false},
            {"layers", json::array({{{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5}, {"data", ground}},
                                    {{"name", "objects"}, {"type", "objectgroup"}, {"objects", objects}}})}};
}

class LoaderTest : public CoreFixture {
protected:
    LoaderTest() : dir("loader"), templates(dir.path()) {
        rt.components().Add<Tuned>();
        rt.components().Add<Other>();
        dir.Write("Thing.json", kThing);
    }
    TempDir dir;
    TemplateDirScope templates;
};

TEST_F(LoaderTest, PlacedObjectTakesTemplateValuesAndItsOverrides) {
    json props = json::array({Prop("Tuned.speed", 7), Prop("count", 4), Prop("label", "big"), Prop("Other.speed", 2.5)});
    dir.Write("WithEye.json", R"({"name": "WithEye", "components": [{"type": "Other"}],
      "children": [{"name": "Eye", "components": [{"type": "Tuned"}]}]})");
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
    EXPECT_EQ(t->target.get(), boss->Find("Eye"));
    EXPECT_EQ(t->mask, LayerTable::Get().MaskOf({"Ground", "Player"}));
    EXPECT_EQ(boss->tag, "Enemy");
    EXPECT_EQ(boss->layer, LayerTable::Get().Index("Enemy"));
    EXPECT_EQ(boss->Find("Eye")->layer, boss->layer);
    EXPECT_EQ(boss->templateName, "Thing");
    // Pixels to metres, y up from the bottom of the map.
    EXPECT_FLOAT_EQ(boss->position().x, 2);
    EXPECT_FLOAT_EQ(boss->position().y, 4);
    EXPECT_FLOAT_EQ(boss->Find("Eye")->position().x, 3);

    // The unnamed copy keeps the template's values, and its own objects.
    GameObject* plain = nullptr;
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
    EXPECT_EQ(chain->chains.size(), 1u);
    EXPECT_EQ(chain->chains[0].points.size(), 4u);
}

TEST_F(LoaderTest, InstantiateBuildsATemplateAtAPlace) {
    GameObject& o = scene().Instantiate("Thing", {5, 6, 0}, 0, true);
    EXPECT_EQ(o.name, "Thing");
    EXPECT_TRUE(o.turned());
    EXPECT_FLOAT_EQ(o.Find("Eye")->position().x, 4);
    EXPECT_TRUE(o.GetComponent<Tuned>()->awoken());
}

TEST_F(LoaderTest, PlacedInactiveObjectWaitsToWake) {
    rt.components().Add<Probe>();
    dir.Write("Sleeper.json", R"({"name": "Sleeper", "components": [{"type": "Probe"}]})");
    json objects = json::array({Placed(1, "Sleeper", "sleeper", json::array({Prop("active", false)}))});
    rt.LoadSceneFileNow(dir.Write("sleep.tmj", Map(objects).dump()));
    Step(2);
    EXPECT_TRUE(lines().empty());
    GameObject* s = nullptr;
    for (auto& obj : scene().objects())
        if (obj->name == "sleeper") s = obj.get();
    ASSERT_NE(s, nullptr);
    s->SetActive(true);
    Step();
    EXPECT_EQ(TheJournal().Count("sleeper:Awake"), 1);
    EXPECT_EQ(TheJournal().Count("sleeper:Start"), 1);
}

struct ErrorCase {
    const char* what;
    const char* templateFile;  // written as Broken.json when set
    json objects;              // placed objects of the map
    const char* file;          // the file the message names (its last part)
    const char* object;
    const char* property;
    const char* problem;
    const char* rawMap = nullptr;  // the map's text instead of a built one
};

class LoaderErrors : public LoaderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LoaderErrors, NameTheFileTheObjectAndTheProperty) {
    const auto& c = GetParam();
    if (c.templateFile) dir.Write("Broken.json", c.templateFile);
    std::string path = dir.Write("level.tmj", c.rawMap ? std::string(c.rawMap) : Map(c.objects).dump());
    Scene target("broken", -1);
    try {
        LoadTiledMap(target, path);
        FAIL() << c.what << ": loaded";
    } catch (const DataError& e) {
        std::string file = e.file();
        std::string want = std::string("/") + c.file;
        EXPECT_TRUE(file.size() >= want.size() && file.compare(file.size() - want.size(), want.size(), want) == 0)
            << c.what << ": names " << file;
        EXPECT_EQ(e.object(), c.object) << c.what;
        EXPECT_EQ(e.property(), c.property) << c.what;
        std::string msg = e.what();
        EXPECT_THAT(msg, HasSubstr(c.file)) << c.what;
        EXPECT_THAT(msg, HasSubstr(c.object)) << c.what;
        EXPECT_THAT(msg, HasSubstr(c.property)) << c.what;
        EXPECT_THAT(msg, HasSubstr(c.problem)) << c.what;
    } catch (const std::exception& e) {
        FAIL() << c.what << ": not a DataError: " << e.what();
    }
}

json One(const std::string& type, const std::string& name, json props = json::array()) {
    return json::array({Placed(7, type, name, props)});
}

json BrokenLayer(json layer) {
    json m = Map(json::array());
    m["layers"][0] = layer;
    return m;
}

const std::string kShortData = BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5},
                                            {"data", json::array({0, 1, 0})}})
                                   .dump();
const std::string kBase64Data = BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5},
                                             {"encoding", "base64"}, {"data", "AAAAAQAAAA=="}})
                                    .dump();
const std::string kWrongSize =
    BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 9}, {"height", 5}, {"data", json::array()}}).dump();
const std::string kTextTile = [] {
    json data = json::array();
    for (int i = 0; i < 50; ++i) data.push_back(i == 3 ? json("x") : json(0));
    return BrokenLayer({{"name", "ground"}, {"type", "tilelayer"}, {"width", 10}, {"height", 5}, {"data", data}}).dump();
}();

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
        std::string s = info.param.what;
        for (auto& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return s;
    });

TEST_F(LoaderTest, BrokenMapLeavesTheRunningSceneInPlace) {
    Probe& p = Spawn("survivor");
    std::string path = dir.Write("bad.tmj", "not json");
    EXPECT_THROW(rt.LoadSceneFileNow(path), DataError);
    EXPECT_EQ(&scene(), &p.gameObject().scene());
    EXPECT_EQ(scene().FindByName("survivor"), &p.gameObject());
}

TEST_F(LoaderTest, ReadFieldReportsADeclaredValue) {
    GameObject& o = scene().Instantiate("Thing", {0, 0, 0});
    auto* t = o.GetComponent<Tuned>();
    EXPECT_EQ(ReadField(*t, "speed"), json(3.0f));
    EXPECT_EQ(ReadField(*t, "target"), json("Eye"));
    EXPECT_TRUE(ReadField(*t, "nothing").is_null());
}

}  // namespace
}  // namespace vb::coretest
