// The cloud saved game: the server's rules, and devices that sign in to a real
// veilbrand-cloud through `veilbrand cloud` and the game itself. Whatever the server
// does, a device's progress is never lowered or lost by it.
#include <fcntl.h>

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_api.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"
#include "tests/services/cloud_fixture.hpp"

namespace vb::test {
namespace {

using nlohmann::json;

std::string Snapshot(int gold, int weapon = 0) {
    MemoryStore s;
    s.SetInt("MyGold", gold);
    if (weapon) s.SetInt("itemBuyWeapon[" + std::to_string(weapon) + "]", weapon);
    return FormatSnapshot(SnapshotFromStore(s));
}

TEST(CloudServer, EachRequestIsCheckedAndAWriteGoesOnlyOverItsRevision) {
    fs::path dir = FreshDir("api");
    cloud::Db db((dir / "c.db").string());
    ASSERT_TRUE(db.ok()) << db.error();
    cloud::Api api(db);
    const std::string ann = "Bearer ann-secret-1", save = "/v1/accounts/ann/saves/Veilbrand_Save";
    auto put = [](int base, const std::string& body, int played = 10) {
        return json{{"baseRevision", base}, {"playedSeconds", played}, {"description", "d"}, {"body", body}}.dump();
    };
    struct Case {
        const char* what;
        cloud::Request req;
        int status;
    } cases[] = {
        {"status", {"GET", "/v1/status", "", ""}, 200},
        {"first sign-in makes the account", {"POST", "/v1/accounts/ann/signin", ann, "{}"}, 201},
        {"again", {"POST", "/v1/accounts/ann/signin", ann, "{}"}, 200},
        {"wrong token", {"POST", "/v1/accounts/ann/signin", "Bearer not-anns-token", "{}"}, 401},
        {"no token", {"GET", save, "", ""}, 401},
        {"short token", {"POST", "/v1/accounts/bob/signin", "Bearer short", "{}"}, 401},
        {"other account's data", {"GET", "/v1/accounts/bob/saves/Veilbrand_Save", ann, ""}, 401},
        {"no saved game yet", {"GET", save, ann, ""}, 404},
        {"bad name", {"POST", "/v1/accounts/a%20b/signin", ann, "{}"}, 404},
        {"path climbing", {"GET", "/v1/accounts/../saves/Veilbrand_Save", ann, ""}, 404},
        {"another saved game", {"GET", "/v1/accounts/ann/saves/Other", ann, ""}, 404},
        {"wrong method", {"PATCH", save, ann, ""}, 405},
        {"not JSON", {"PUT", save, ann, "nonsense"}, 400},
        {"not a snapshot", {"PUT", save, ann, put(0, "1|2|3|")}, 400},
        {"not ASCII", {"PUT", save, ann, put(0, Snapshot(5).replace(0, 1, "\xc3\xa9"))}, 400},
        {"first write", {"PUT", save, ann, put(0, Snapshot(50))}, 200},
        {"over a stale revision", {"PUT", save, ann, put(0, Snapshot(60))}, 409},
        {"over the current one", {"PUT", save, ann, put(1, Snapshot(70))}, 200},
        {"read", {"GET", save, ann, ""}, 200},
        {"too large", {"PUT", save, ann, std::string(5000, ' ')}, 413},
    };
    for (auto& c : cases) EXPECT_EQ(api.Handle(c.req, 1000).status, c.status) << c.what;
    json got = json::parse(api.Handle({"GET", save, ann, ""}, 1000).body);
    EXPECT_EQ(got["revision"], 2);
    EXPECT_EQ(got["body"], Snapshot(70)) << "the refused writes changed nothing";
    // The token is kept only as a salted hash.
    EXPECT_EQ(Slurp(dir / "c.db").find("ann-secret-1"), std::string::npos);
}

TEST(CloudServer, TheRequestParserRefusesWhatItDoesNotKnow) {
    struct Case {
        const char* method;
        const char* path;
        bool ok;
    } cases[] = {{"GET", "/v1/status", true},
                 {"POST", "/v1/accounts/a.b-c_D9/signin", true},
                 {"GET", "/v1/accounts/x/saves", true},
                 {"GET", "", false},
                 {"GET", "v1/status", false},
                 {"GET", "/v1/accounts//signin", false},
                 {"GET", "/v1/accounts/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/saves", false},
                 {"GET", "/v1/accounts/x/saves/Veilbrand_Save/extra", false},
                 {"DELETE", "/v1/accounts/x/saves", false},
                 {"POST", "/v1/accounts/x/signin?x=1", false}};
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(cloud::ParseRoute(c.method, c.path, error).has_value(), c.ok) << c.method << " " << c.path << ": " << error;
    }
}

// A second server on a port in use must stop, not share the port and answer half the
// requests with another file's saved games.
TEST(CloudServerProgram, RefusesBadOptionsAndABusyPort) {
    fs::path dir = FreshDir("options");
    for (const char* args : {"--port", "--port 70000", "--port x", "--db", "--bogus"})
        EXPECT_EQ(Sh(std::string(VB_CLOUD_BINARY) + " " + args + " >/dev/null 2>&1"), 2) << args;
    CloudServer first(dir);
    ASSERT_TRUE(first.up());
    // Bounded, so a server that wrongly stays up fails the test instead of holding it.
    EXPECT_EQ(Sh("timeout 20 " + std::string(VB_CLOUD_BINARY) + " --port " + std::to_string(first.port()) + " --db " +
                 (dir / "other.db").string() + " >/dev/null 2>&1"),
              1);
}

struct CloudWorld {
    fs::path root;
    CloudServer server;
    explicit CloudWorld(const std::string& name) : root(FreshDir(name)), server(root) {}
};

TEST(CloudDevices, FirstSignInOfflinePlaySecondDeviceAndAConflict) {
    CloudWorld w("devices");
    ASSERT_TRUE(w.server.up()) << w.server.log();
    Device a(w.root, "a"), b(w.root, "b");
    a.SignUp(w.server.url(), "ann", "token-of-ann");
    b.SignUp(w.server.url(), "ann", "token-of-ann");

    // First sign-in: no cloud copy yet, so this device's progress goes up.
    a.Set("MyGold", "50");
    a.Set("itemBuyWeapon[2]", "2");
    ASSERT_EQ(a.Run("cloud push"), 0) << a.lastErr;
    EXPECT_NE(a.lastOut.find("uploaded (revision 1)"), std::string::npos) << a.lastOut;

    // Offline play: gold earned, then some spent. The next sign-in sends the lower
    // wallet; the cloud does not refund what was spent.
    a.Set("MyGold", "90");
    a.Set("MyGold", "30");
    ASSERT_EQ(a.Run("cloud pull"), 0) << a.lastErr;
    EXPECT_EQ(a.Gold(), 30) << "a pull never takes an older cloud copy over local changes";
    ASSERT_EQ(a.Run("cloud push"), 0) << a.lastErr;
    EXPECT_NE(a.lastOut.find("revision 2"), std::string::npos) << a.lastOut;

    // A second device, fresh: it takes the cloud's progress.
    ASSERT_EQ(b.Run("cloud pull"), 0) << b.lastErr;
    EXPECT_EQ(b.Gold(), 30);
    EXPECT_EQ(b.Get("itemBuyWeapon[2]"), "2");
    ASSERT_EQ(b.Run("cloud status"), 0);
    EXPECT_NE(b.lastOut.find("the same as this device"), std::string::npos) << b.lastOut;

    // Both play apart. A, played longer, uploads first; B's upload finds the cloud
    // moved: the longer-played copy keeps its wallet, B's items join, B's copy is kept.
    a.Set("MyGold", "100");
    a.Set("playSeconds", "500");
    b.Set("MyGold", "10");
    b.Set("playSeconds", "100");
    b.Set("itemBuyArmor[3]", "3");
    ASSERT_EQ(a.Run("cloud push"), 0) << a.lastErr;
    ASSERT_EQ(b.Run("cloud push"), 0) << b.lastErr;
    EXPECT_EQ(b.Gold(), 100) << b.lastErr;
    EXPECT_EQ(b.Get("itemBuyArmor[3]"), "3");
    bool backup = false;
    for (auto& f : fs::directory_iterator(b.dir))
        if (f.path().filename().string().rfind("cloud-backup-", 0) == 0) {
            backup = true;
            EXPECT_NE(Slurp(f.path()).find("10|1|"), std::string::npos) << "B's own copy is kept whole";
        }
    EXPECT_TRUE(backup);
    // The union went up: A now gets B's armor and keeps its wallet.
    ASSERT_EQ(a.Run("cloud pull"), 0) << a.lastErr;
    EXPECT_EQ(a.Gold(), 100);
    EXPECT_EQ(a.Get("itemBuyArmor[3]"), "3");
    // The token is never shown: not by the commands, not by the server's log.
    for (Device* d : {&a, &b}) {
        d->Run("save show");
        EXPECT_NE(d->lastOut.find("cloudToken = (hidden)"), std::string::npos);
        EXPECT_EQ(d->lastOut.find("token-of-ann"), std::string::npos);
        EXPECT_EQ(d->Get("cloudToken"), "(hidden)");
    }
    EXPECT_EQ(w.server.log().find("token-of-ann"), std::string::npos);
}

TEST(CloudDevices, AWrongTokenOrNoSetUpChangesNothing) {
    CloudWorld w("token");
    ASSERT_TRUE(w.server.up());
    Device a(w.root, "a"), thief(w.root, "t"), bare(w.root, "n");
    a.SignUp(w.server.url(), "ann", "token-of-ann");
    a.Set("MyGold", "40");
    ASSERT_EQ(a.Run("cloud push"), 0) << a.lastErr;
    thief.SignUp(w.server.url(), "ann", "guessed-token");
    thief.Set("MyGold", "7");
    EXPECT_EQ(thief.Run("cloud pull"), 1);
    EXPECT_NE(thief.lastErr.find("InvalidCredentials"), std::string::npos) << thief.lastErr;
    EXPECT_EQ(thief.Gold(), 7);
    EXPECT_EQ(thief.Run("cloud push"), 1);
    ASSERT_EQ(a.Run("cloud status"), 0);
    EXPECT_NE(a.lastOut.find("gold 40"), std::string::npos) << a.lastOut;
    EXPECT_EQ(bare.Run("cloud status"), 1);
    EXPECT_NE(bare.lastErr.find("not set up"), std::string::npos);
    EXPECT_EQ(bare.Run("cloud sideways"), 2);
}

// The game itself: the sign-in at a scene's start merges, offline play waits, and the
// next sign-in with the server up sends it.
TEST(CloudDevices, TheGameSignsInAtTheStartOfAScene) {
    CloudWorld w("game");
    ASSERT_TRUE(w.server.up());
    Device a(w.root, "a"), b(w.root, "b");
    a.SignUp(w.server.url(), "ann", "token-of-ann");
    a.Set("MyGold", "64");
    ASSERT_EQ(a.Run("cloud push"), 0) << a.lastErr;
    b.SignUp(w.server.url(), "ann", "token-of-ann");
    ASSERT_EQ(b.Run("--headless --scene 1 --seconds 1"), 0) << b.lastErr;
    EXPECT_EQ(b.Gold(), 64) << b.lastErr;
    // Offline: the server is gone. Play goes on; nothing is lost or lowered.
    w.server.Stop();
    b.Set("MyGold", "80");
    ASSERT_EQ(b.Run("--headless --scene 1 --seconds 1"), 0) << b.lastErr;
    EXPECT_NE(b.lastErr.find("Login Unsuccessful: NetworkError"), std::string::npos) << b.lastErr;
    EXPECT_EQ(b.Gold(), 80);
    EXPECT_EQ(b.Run("cloud push"), 1);
    EXPECT_EQ(b.Gold(), 80);
}

}  // namespace
}  // namespace vb::test
