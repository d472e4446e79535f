// The wallet keeper and the snapshot keeper together in a headless menu scene.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio.hpp"
#include "platform/runtime.hpp"
#include "platform/ui.hpp"
#include "progression/coins_manager.hpp"
#include "progression/keys.hpp"
#include "progression/save_game_data.hpp"

namespace vb {
namespace {

class Wallet : public ::testing::Test {
protected:
    void SetUp() override {
        // The gold is stored and flushed before the components wake, so the 250 is there for them
        // to find and the later Dirty() check is not tripped by this write.
        keys::Set(store, keys::MyGold, 250);
        ASSERT_TRUE(store.Flush());
        for (const char* name : {"GoldMenu", "GoldQuick"}) {
            auto w = std::make_unique<Widget>();
            w->name = name;
            w->kind = WidgetKind::Label;
            rt.scene().ui().root().Add(std::move(w));
        }
        GameObject& obj = rt.scene().CreateObject("Managers");
        coins = &obj.AddComponent<CoinsManager>();
        coins->textGold.SetName("GoldMenu");
        coins->textGoldQuicMenu.SetName("GoldQuick");
        save = &obj.AddComponent<SaveGameData>();
        // Waking comes last, once both components are on the object and the two label names are
        // set.
        rt.scene().Awaken(obj);
    }
    // Find's result is used without a null check, so ask only for the two labels that SetUp adds.
    std::string Label(const char* name) { return rt.scene().ui().Find(name)->text; }
    void Frame() { rt.Frame(1.f / 60); }

    // The runtime is built on this store and audio, so both are declared before it and destroyed
    // after it.
    MemoryStore store;
    SilentAudio audio{""};
    Runtime rt{store, audio};
    CoinsManager* coins = nullptr;
    SaveGameData* save = nullptr;
};

TEST_F(Wallet, ShowsTheStoredGoldAndWritesChangesBackAtOnce) {
    Frame();
    EXPECT_EQ(coins->scoreGold, 250);
    EXPECT_EQ(Label("GoldMenu"), "250");
    EXPECT_EQ(Label("GoldQuick"), "250");

    // Only the field changes here, 250 to 150; the next frame has to carry it to the labels and
    // the store.
    coins->scoreGold -= 100;  // a purchase
    Frame();
    EXPECT_EQ(Label("GoldMenu"), "150");
    EXPECT_EQ(keys::Get(store, keys::MyGold), 150);
    EXPECT_FALSE(store.Dirty()) << "flushed in the same frame";
}

TEST_F(Wallet, AnAppliedSnapshotIsNotOverwrittenByTheOldWallet) {
    Frame();
    ASSERT_TRUE(SaveGameData::MyInstance()->onLoadData(FormatSnapshot(SnapshotFields{40, 1})));
    // Checked before another frame runs, so loading itself must have changed the wallet.
    EXPECT_EQ(CoinsManager::MyInstance()->scoreGold, 40);
    Frame();
    EXPECT_EQ(keys::Get(store, keys::MyGold), 40);
    EXPECT_EQ(Label("GoldQuick"), "40");
    EXPECT_EQ(save->OnSaveGame().substr(0, 5), "40|1|");
    EXPECT_EQ(keys::Get(store, keys::saveGold), 40);
}

}  // namespace
}  // namespace vb
