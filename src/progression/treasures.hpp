#pragma once
// Treasures: five chests on the selection screen that open one after another as the
// player advances, each emptied for good by its one prize. The first gives weapon 1, the
// second rune 2 (gold instead when the player already owns that item), the others gold.
//
// Treasure_1 .. Treasure_5 are one design told by the row of kTreasures. Collecting
// pays the prize and empties the chest in one store transaction, so the prize is taken
// once whatever happens between the two.
#include <array>
#include <string>

#include "platform/loader.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"
#include "progression/keys.hpp"

namespace vb {

inline constexpr int kTreasureCount = 5;

struct TreasureRow {
    const char* className;
    int gold;
    // The item prize, when the chest has one: "owned" is read on opening; the gift key
    // and the counter are written when it is collected; the red dot marks it new.
    keys::IntKey (*owned)();
    const keys::IntKey* giftKey;
    const keys::IntKey* counter;
    const keys::IntKey* redDot;
};

extern const std::array<TreasureRow, kTreasureCount> kTreasures;

class Treasure : public Behaviour {
public:
    static constexpr const char* kTypeName = "Treasure";
    const char* TypeName() const override { return kNames[number_ - 1]; }
    static constexpr std::array<const char*, kTreasureCount> kNames{"Treasure_1", "Treasure_2", "Treasure_3", "Treasure_4",
                                                                    "Treasure_5"};
    explicit Treasure(int number = 1) : number_(number) {}
    static Treasure* Of(int number);
    void Inspect(Inspector&) override;
    void Start() override;

    void openTreasure();
    void Claim();
    void Collect();
    void OkEmptyTreasure();

    const TreasureRow& row() const { return kTreasures[static_cast<size_t>(number_ - 1)]; }
    int number() const { return number_; }
    // The prize is gold (always for chests 3 to 5; for 1 and 2 when the item is owned).
    bool goldPrize() const;

    WidgetRef opener, treasureToOpen, giftWindowTreasure, giftWindowTreasureGold, emptyTreasure, backManager;
    WidgetRef claim, collectItem, collectGold, okEmpty;
    Ref<GameObject> buttonSound, buttonBack, collectSound, winGoldSound, winItemSound;
    int isOpenTreasure = 0, isGiftWindowTreasure = 0, closedChest = 0, checkIsOpenTreasure = 0;
    // bronzeSwordIsBuy for chest 1, runeIsBuy for chest 2.
    int itemIsBuy = 0;

private:
    int number_;
};

template <int N>
struct TreasureOf : Treasure {
    static constexpr const char* kTypeName = Treasure::kNames[N - 1];
    TreasureOf() : Treasure(N) {}
};

void RegisterTreasureComponents(ComponentRegistry& r);

}  // namespace vb
