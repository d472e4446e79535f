#pragma once
// The registry of every key the game persists. Code reaches the store only through
// these typed keys, so a misspelt key is a compile error rather than a silent zero.
//
// The stored names, their suffix patterns and their types are a persisted format:
// saved progress and the progress snapshot depend on them, so a row here is never
// renamed or retyped once shipped.
//
// Fixed keys are constants named after the stored key (keys::MyGold, keys::armorId).
// Patterned keys are families called like functions (keys::ItemBuyWeapon(3),
// keys::YourChestCount(2, 5), keys::IsGiftSpinTavern(4)); a family refuses an index,
// tavern, treasure or map it does not have by throwing std::out_of_range, because
// such a call is a programming error that must not quietly read a zero.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store.hpp"

namespace vb::keys {

struct IntKey {
    std::string name;
    int32_t absent = 0;
};
struct FloatKey {
    std::string name;
    float absent = 0.f;
};
struct TextKey {
    std::string name;
    std::string absent;
};

inline int32_t Get(SettingsStore& s, const IntKey& k) { return s.GetInt(k.name, k.absent); }
inline int32_t Get(SettingsStore& s, const IntKey& k, int32_t def) { return s.GetInt(k.name, def); }
inline float Get(SettingsStore& s, const FloatKey& k) { return s.GetFloat(k.name, k.absent); }
inline std::string Get(SettingsStore& s, const TextKey& k) { return s.GetString(k.name, k.absent); }
inline void Set(SettingsStore& s, const IntKey& k, int32_t v) { s.SetInt(k.name, v); }

// A stored int that is used as an index or a count is checked where it is read: a
// value outside lo..hi (a hand-edited or damaged save) reads `def` instead, and the
// first such read of each key and value writes one log line.
int32_t GetInRange(SettingsStore& s, const IntKey& k, int32_t def, int32_t lo, int32_t hi);
inline void Set(SettingsStore& s, const FloatKey& k, float v) { s.SetFloat(k.name, v); }
inline void Set(SettingsStore& s, const TextKey& k, const std::string& v) { s.SetString(k.name, v); }

// ---------------------------------------------------------------------------------
// The table. Fixed keys: X(Type, identifier, "stored name", absent, "meaning").
// A flag is an int that is 1 for yes and 0 (or absent) for no; a counter only grows.
#define VB_FIXED_KEYS(X)                                                                                   \
    /* wallet, cloud and first run */                                                                      \
    X(Int, MyGold, "MyGold", 0, "the wallet: gold owned")                                                  \
    X(Int, saveGold, "saveGold", 0, "the wallet when the last progress snapshot was built")                 \
    X(Int, isLoading, "isLoading", 0, "flag: a won map was left since the last sign-in, so upload next")    \
    X(Text, Veilbrand_Save, "Veilbrand_Save", "", "description of the saved game last sent to the cloud")   \
    X(Int, FirstTime, "FirstTime", 0, "flag: the game has been started before")                             \
    X(Text, cloudUrl, "cloudUrl", "", "setting: address of the cloud saved-game server, \"\" for none")         \
    X(Text, cloudAccount, "cloudAccount", "", "setting: the account name of the cloud saved game")          \
    X(Text, cloudToken, "cloudToken", "", "setting: the secret token of the cloud account (never shown)")   \
    X(Int, cloudRevision, "cloudRevision", 0, "the cloud copy's revision the local progress last matched")  \
    X(Text, cloudSynced, "cloudSynced", "", "the progress snapshot as it last matched the cloud copy")      \
    X(Int, playSeconds, "playSeconds", 0, "counter: seconds the game has been played (the cloud's play time)") \
    X(Int, adVideosOff, "adVideosOff", 0, "setting flag: no rewarded video is ever available")              \
    X(Text, storePageUrl, "storePageUrl", "https://veilbrand.example/store", "setting: the game's store page (https)") \
    X(Text, privacyPolicyUrl, "privacyPolicyUrl", "https://veilbrand.example/privacy", "setting: the privacy-policy page (https)") \
    /* map progress */                                                                                     \
    X(Int, lvlAt, "lvlAt", 0, "highest map number unlocked (selection, shops and ads read it with default 1)") \
    /* equipment ownership and equipping */                                                                \
    X(Int, GiftBroneSword, "GiftBroneSword", 0, "flag: weapon 1 was given by treasure 1 and is owned")      \
    X(Int, GiftRune, "GiftRune", 0, "flag: rune 2 was given by treasure 2 and is owned")                    \
    X(Int, putOnWeapon, "putOnWeapon", 0, "index of the equipped weapon")                                   \
    X(Int, putOnArmor, "putOnArmor", 0, "index of the equipped armor (the hero's look)")                    \
    X(Int, maxPutOnTrue, "maxPutOnTrue", 0, "number of runes equipped, 0 to 3")                             \
    /* derived stats written by the shops from the equipped items */                                       \
    X(Int, minDmgWepons, "minDmgWepons", 0, "melee damage minimum of the equipped weapon")                  \
    X(Int, maxDmgWepons, "maxDmgWepons", 0, "melee damage maximum of the equipped weapon")                  \
    X(Float, CritChanceWeapons, "CritChanceWeapons", 0, "critical chance of the equipped weapon (fraction)") \
    X(Float, DmgCritWepons, "DmgCritWepons", 0, "critical damage factor of the equipped weapon")            \
    X(Int, armorId, "armorId", 0, "id of the equipped armor: the hero's look and arrow")                    \
    X(Float, healthArmor, "healthArmor", 0, "extra maximum health of the equipped armor")                   \
    X(Int, minDmgRangeArmor, "minDmgRangeArmor", 0, "bow damage minimum of the equipped armor")             \
    X(Int, maxDmgRangeArmor, "maxDmgRangeArmor", 0, "bow damage maximum of the equipped armor")             \
    X(Float, critChanceArmor, "critChanceArmor", 0, "critical chance of the equipped armor (fraction)")     \
    X(Float, DmgCritArmor, "DmgCritArmor", 0, "critical damage factor of the equipped armor")               \
    X(Float, healthRunes, "healthRunes", 0, "equipped runes: share of the armor's health added again")      \
    X(Float, meleeDmgRunes, "meleeDmgRunes", 0, "equipped runes: share of the weapon's damage added")       \
    X(Float, rangeDmgRunes, "rangeDmgRunes", 0, "equipped runes: share of the bow damage added")            \
    X(Float, critChanceRunes, "critChanceRunes", 0, "equipped runes: sum of critical chances")              \
    X(Float, DmgCritRunes, "DmgCritRunes", 0, "equipped runes: sum of critical damage factors")             \
    X(Int, QuiverySlotsRunes, "QuiverySlotsRunes", 0, "equipped runes: extra arrows")                       \
    /* boosts for the next map */                                                                          \
    X(Int, BoostHealth, "BoostHealth", 0, "extra maximum health for the hero's next life")                  \
    X(Float, BoostElixirCritChange, "BoostElixirCritChange", 0, "critical chance added by the elixir")      \
    X(Float, BoostElixirCritDmg, "BoostElixirCritDmg", 0, "critical damage factor added by the elixir")     \
    X(Int, BoostQuivers, "BoostQuivers", 0, "extra arrows for the next map")                                \
    X(Int, BoostHealthIcon, "BoostHealthIcon", 0, "flag: show the health boost icon in the next map")       \
    X(Int, BoostElixirIcon, "BoostElixirIcon", 0, "flag: show the elixir boost icon in the next map")       \
    X(Int, BoostQuiversIcon, "BoostQuiversIcon", 0, "flag: show the quiver boost icon in the next map")     \
    /* achievement counters */                                                                             \
    X(Int, killSlimes, "killSlimes", 0, "counter: enemies counted as slimes killed")                        \
    X(Int, killBats, "killBats", 0, "counter: bats killed")                                                 \
    X(Int, killFrogs, "killFrogs", 0, "counter: frogs killed")                                              \
    X(Int, diePlayerMonster, "diePlayerMonster", 0, "counter: hero deaths by enemy damage")                 \
    X(Int, diePlayerTrap, "diePlayerTrap", 0, "counter: hero deaths by trap damage")                        \
    X(Int, killFirstBoss, "killFirstBoss", 0, "counter: defeats of the act 1 boss")                         \
    X(Int, killSecondBoss, "killSecondBoss", 0, "counter: defeats of the act 2 boss")                       \
    X(Int, killThirdBoss, "killThirdBoss", 0, "counter: defeats of the act 3 boss")                         \
    X(Int, collectEndGame, "collectEndGame", 0, "counter: defeats of the last boss (the end of the game)")   \
    X(Int, collectGoldChest, "collectGoldChest", 0, "counter: chests opened")                               \
    X(Int, collectSecrets, "collectSecrets", 0, "counter: secrets found")                                   \
    X(Int, collectSpins, "collectSpins", 0, "counter: fortune-wheel spins")                                 \
    X(Int, collectGoldLvl, "collectGoldLvl", 0, "counter: gold collected in won maps")                      \
    X(Int, collectAllWeapon, "collectAllWeapon", 0, "counter: weapons obtained")                            \
    X(Int, collectAllArmor, "collectAllArmor", 0, "counter: armors obtained")                               \
    X(Int, collectAllRunes, "collectAllRunes", 0, "counter: runes obtained")                                \
    /* achievement claims: flag, set by that achievement's claim */                                        \
    X(Int, ClaimedAchievBats10, "ClaimedAchievBats10", 0, "flag: achievement claimed")                      \
    X(Int, ClaimedAchievBats50, "ClaimedAchievBats50", 0, "flag: achievement claimed")                      \
    X(Int, ClaimedAchievBats100, "ClaimedAchievBats100", 0, "flag: achievement claimed")                    \
    X(Int, ClaimedAchievFrogs10, "ClaimedAchievFrogs10", 0, "flag: achievement claimed")                    \
    X(Int, ClaimedAchievFrogs50, "ClaimedAchievFrogs50", 0, "flag: achievement claimed")                    \
    X(Int, ClaimedAchievFrogs100, "ClaimedAchievFrogs100", 0, "flag: achievement claimed")                  \
    X(Int, ClaimedAchievSlime10, "ClaimedAchievSlime10", 0, "flag: achievement claimed")                    \
    X(Int, ClaimedAchievSlime50, "ClaimedAchievSlime50", 0, "flag: achievement claimed")                    \
    X(Int, ClaimedAchievSlime100, "ClaimedAchievSlime100", 0, "flag: achievement claimed")                  \
    X(Int, ClaimedAchievDiePlayerMonster5, "ClaimedAchievDiePlayerMonster5", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievDiePlayerMonster25, "ClaimedAchievDiePlayerMonster25", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievDiePlayerMonster50, "ClaimedAchievDiePlayerMonster50", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievDiePlayerTrap5, "ClaimedAchievDiePlayerTrap5", 0, "flag: achievement claimed")      \
    X(Int, ClaimedAchievDiePlayerTrap25, "ClaimedAchievDiePlayerTrap25", 0, "flag: achievement claimed")    \
    X(Int, ClaimedAchievDiePlayerTrap50, "ClaimedAchievDiePlayerTrap50", 0, "flag: achievement claimed")    \
    X(Int, ClaimedAchievKillFirstBoss, "ClaimedAchievKillFirstBoss", 0, "flag: achievement claimed")        \
    X(Int, ClaimedAchievKillFirstBoss5, "ClaimedAchievKillFirstBoss5", 0, "flag: achievement claimed")      \
    X(Int, ClaimedAchievKillSecondBoss, "ClaimedAchievKillSecondBoss", 0, "flag: achievement claimed")      \
    X(Int, ClaimedAchievKillSecondBoss5, "ClaimedAchievKillSecondBoss5", 0, "flag: achievement claimed")    \
    X(Int, ClaimedAchievKillThirdBoss, "ClaimedAchievKillThirdBoss", 0, "flag: achievement claimed")        \
    X(Int, ClaimedAchievKillThirdBoss5, "ClaimedAchievKillThirdBoss5", 0, "flag: achievement claimed")      \
    X(Int, ClaimedAchievcollectGoldChest10, "ClaimedAchievcollectGoldChest10", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievcollectGoldChest20, "ClaimedAchievcollectGoldChest20", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievcollectGoldChest30, "ClaimedAchievcollectGoldChest30", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievcollectGoldLvl1000, "ClaimedAchievcollectGoldLvl1000", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievcollectGoldLvl2500, "ClaimedAchievcollectGoldLvl2500", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievcollectGoldLvl5000, "ClaimedAchievcollectGoldLvl5000", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievcollectSecrets10, "ClaimedAchievcollectSecrets10", 0, "flag: achievement claimed")  \
    X(Int, ClaimedAchievcollectSecrets20, "ClaimedAchievcollectSecrets20", 0, "flag: achievement claimed")  \
    X(Int, ClaimedAchievcollectSecrets30, "ClaimedAchievcollectSecrets30", 0, "flag: achievement claimed")  \
    X(Int, ClaimedAchievcollectSpins3, "ClaimedAchievcollectSpins3", 0, "flag: achievement claimed")        \
    X(Int, ClaimedAchievcollectSpins6, "ClaimedAchievcollectSpins6", 0, "flag: achievement claimed")        \
    X(Int, ClaimedAchievcollectSpins12, "ClaimedAchievcollectSpins12", 0, "flag: achievement claimed")      \
    X(Int, ClaimedAchievcollectFirstWeapon, "ClaimedAchievcollectFirstWeapon", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievcollectAllWeapon, "ClaimedAchievcollectAllWeapon", 0, "flag: achievement claimed")  \
    X(Int, ClaimedAchievcollectFirstArmor, "ClaimedAchievcollectFirstArmor", 0, "flag: achievement claimed") \
    X(Int, ClaimedAchievcollectAllArmor, "ClaimedAchievcollectAllArmor", 0, "flag: achievement claimed")    \
    X(Int, ClaimedAchievcollectFirstRune, "ClaimedAchievcollectFirstRune", 0, "flag: achievement claimed")  \
    X(Int, ClaimedAchievcollectAllRunes, "ClaimedAchievcollectAllRunes", 0, "flag: achievement claimed")    \
    X(Int, ClaimedAchievcollectEndGame, "ClaimedAchievcollectEndGame", 0, "flag: achievement claimed")      \
    /* daily gift */                                                                                       \
    X(Text, giftTimer, "_timer", "", "daily gift: \"\" before the first claim, \"Standby\", then the server time hh:mm:ss of the claim") \
    X(Int, giftDate, "_date", 0, "daily gift: the server date of the claim, its parts joined as one integer") \
    X(Text, timeUrl, "timeUrl", "http://127.0.0.1:8088/getdate.php", "daily gift: the time server's address (http or https)") \
    /* taverns */                                                                                          \
    X(Int, spinAds, "spinAds", 0, "flag: an ad spin has been granted and not yet spun")                     \
    /* menu */                                                                                             \
    X(Int, blockGiftAtLvl, "blockGiftAtLvl", 0, "flag: the gift screen was already opened automatically")   \
    X(Int, redIconStartWeapon, "redIconStartWeapon", 0, "menu entries before the equipment section was opened, 0 to 3") \
    X(Int, redIconStartAchiv, "redIconStartAchiv", 0, "menu entries before the achievement section was opened, 0 to 3") \
    X(Int, redIconStartGift, "redIconStartGift", 0, "menu entries before the gift section was opened, 0 to 3") \
    X(Int, redIconWeapon, "redIconWeapon", 0, "flag: a weapon came from a treasure and was not looked at")  \
    X(Int, redIconRune, "redIconRune", 0, "flag: a rune came from a treasure and was not looked at")        \
    /* options */                                                                                          \
    X(Int, musicBit, "musicBit", 1, "flag: music is on (absent: on, as a fresh game plays it)")             \
    X(Int, sfxBit, "sfxBit", 1, "flag: sound effects are on (absent: on)")                                  \
    X(Int, joysticBit, "joysticBit", 0, "flag: the on-screen joystick scheme is selected")                  \
    X(Int, classicBit, "classicBit", 0, "flag: the classic button scheme is selected")                      \
    X(Int, musicValidation, "musicValidation", 0, "flag: the music button was pressed at least once")       \
    X(Int, sfxValidation, "sfxValidation", 0, "flag: the sound button was pressed at least once")           \
    X(Int, classicValidation, "classicValidation", 0, "flag: 1 while the classic scheme is chosen")         \
    X(Int, joysticValidation, "joysticValidation", 0, "flag: 1 while the classic scheme is chosen")     \
    X(Text, keyBindings, "keyBindings", "", "keyboard controls: \"action=key,key;...\", \"\" for the defaults")

// Families: X(Type, identifier, "prefix", Shape, first, last, absent, "meaning").
//   Indexed: prefix + i + "]"            for i in first..last
//   Numbered: prefix + n                 for n in first..last
//   BareFirst: prefix for n == first, prefix + n above it
//   OrdinaryMap: prefix + act + "_" + map for the 33 maps without a boss
//   BossMap: prefix + act + "_" + map     for the three boss maps (1_14, 2_14, 3_8)
#define VB_KEY_FAMILIES(X)                                                                                  \
    X(Int, YourChestCount, "yourChestCount", OrdinaryMap, 0, 0, 0, "best number of chests opened in one won run") \
    X(Int, ChestCountOld, "chestCountOld", OrdinaryMap, 0, 0, 0, "copy of the chest record: the count the next won run must beat") \
    X(Int, YourSecretCount, "yourSecretCount", OrdinaryMap, 0, 0, 0, "best number of secrets found in one won run") \
    X(Int, SecretCountOld, "secretCountOld", OrdinaryMap, 0, 0, 0, "copy of the secret record: the count to beat") \
    X(Int, YourDeadthBossCount, "yourDeadthBossCount", BossMap, 0, 0, 0, "boss record: boss chests opened in the won run") \
    X(Int, DeadthBossCountOld, "deadthBossCountOld", BossMap, 0, 0, 0, "copy of the boss record: the count to beat") \
    X(Int, ItemBuyWeapon, "itemBuyWeapon[", Indexed, 0, 6, 0, "weapon i is owned (holds i)")               \
    X(Int, ItemBuyArmor, "itemBuyArmor[", Indexed, 0, 7, 0, "armor i is owned (holds i)")                  \
    X(Int, ItemBuyRune, "itemBuyRune[", Indexed, 0, 11, 0, "rune i was bought (holds i)")                  \
    X(Int, ItemBuyRuneTrue, "itemBuyRuneTrue[", Indexed, 0, 11, 0, "flag: rune i is owned")                \
    X(Int, PutOn, "putOn[", Indexed, 0, 11, 0, "flag: rune i is equipped")                                 \
    X(Int, PutOnRune, "putOnRune[", Indexed, 0, 11, 0, "the rune whose equipped state putOn[i] restores (holds i)") \
    X(Int, IsGiftSpinTavern, "isGiftSpinTavern_", Numbered, 1, 6, 0, "flag: the free spin of tavern n was used") \
    X(Int, IsGiftSpinAdsTavern, "isGiftSpinAdsTavern_", Numbered, 1, 6, 0, "flag: the ad spin of tavern n was used") \
    X(Int, SpinsBlock, "spinsBlock", BareFirst, 1, 6, 0, "flag: both spins of tavern n are used up")        \
    X(Int, TavernPrize, "tavernPrize_", Numbered, 1, 6, 0, "gold drawn on tavern n's wheel and not collected yet (0: none)") \
    X(Int, ClosedChestTreasure, "closedChestTreasure_", Numbered, 1, 5, 0, "flag: treasure n was opened and is empty")

// ---------------------------------------------------------------------------------

enum class KeyType { Int, Float, Text };
enum class Shape { Fixed, Indexed, Numbered, BareFirst, OrdinaryMap, BossMap };

std::string_view TypeName(KeyType t);  // "int", "float", "text"

// What the registry knows about one concrete key (a fixed key or one family member).
struct KeyInfo {
    std::string name;
    KeyType type = KeyType::Int;
    StoreValue absent;
    std::string_view meaning;
};

// Looks a stored name up, family members included ("itemBuyWeapon[3]", "spinsBlock4",
// "yourChestCount2_13"); empty for a name the game does not use.
std::optional<KeyInfo> Find(std::string_view name);
// Every key the game can persist, family members expanded, sorted by name.
std::vector<KeyInfo> AllKeys();

// Writes a line about stored progress once per run, however often it is found again;
// lines of one `id` count as one (a value read with two defaults is one fault).
void LogOnce(const std::string& line, const std::string& id = "");
// Forgets what was written (a test starting over with a store of its own).
void ForgetLoggedOnce();

// Maps: the play-order number 1..36 and its place in its act.
inline constexpr int kMapCount = 36;
int ActOfMap(int mapNumber);         // 1..3
int MapInAct(int mapNumber);         // 1..14 (act 3: 1..8)
bool IsBossMap(int mapNumber);       // 14, 28, 36
std::string MapId(int mapNumber);    // "1-3", "2-1", "3-8"
bool HasMap(int act, int mapInAct);  // the act has that map

namespace detail {
[[noreturn]] void Refuse(std::string_view prefix, const std::string& what);
bool InShape(Shape shape, int first, int last, int a, int b);
std::string MemberName(std::string_view prefix, Shape shape, int first, int a, int b);
}  // namespace detail

template <class K, Shape S>
struct Family {
    std::string_view prefix;
    int first = 0;
    int last = 0;
    decltype(K::absent) absent{};

    K operator()(int n) const
        requires(S == Shape::Indexed || S == Shape::Numbered || S == Shape::BareFirst)
    {
        if (!detail::InShape(S, first, last, n, 0)) detail::Refuse(prefix, std::to_string(n));
        return K{detail::MemberName(prefix, S, first, n, 0), absent};
    }
    K operator()(int act, int mapInAct) const
        requires(S == Shape::OrdinaryMap || S == Shape::BossMap)
    {
        if (!detail::InShape(S, 0, 0, act, mapInAct))
            detail::Refuse(prefix, std::to_string(act) + "_" + std::to_string(mapInAct));
        return K{detail::MemberName(prefix, S, 0, act, mapInAct), absent};
    }
    // The same key from a play-order map number (1..36).
    K ForMap(int mapNumber) const
        requires(S == Shape::OrdinaryMap || S == Shape::BossMap)
    {
        if (mapNumber < 1 || mapNumber > kMapCount) detail::Refuse(prefix, "map " + std::to_string(mapNumber));
        return (*this)(ActOfMap(mapNumber), MapInAct(mapNumber));
    }
};

#define VB_KEY_CONSTANT(T, id, name, absent, meaning) inline const T##Key id{name, absent};
#define VB_KEY_FAMILY(T, id, prefix, shape, first, last, absent, meaning) \
    inline constexpr Family<T##Key, Shape::shape> id{prefix, first, last, absent};
VB_FIXED_KEYS(VB_KEY_CONSTANT)
VB_KEY_FAMILIES(VB_KEY_FAMILY)
#undef VB_KEY_CONSTANT
#undef VB_KEY_FAMILY

// The one rule of the wallet, for every writer of "MyGold" (the wallet keeper, the map's
// end, a snapshot, `veilbrand save set`): never below 0, and a sum that would not fit
// stays at the largest wallet rather than wrapping round to a negative one.
inline constexpr int32_t kWalletMin = 0;
inline int32_t WalletGold(long long gold) {
    if (gold < kWalletMin) return kWalletMin;
    if (gold > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(gold);
}
inline void SetWallet(SettingsStore& s, long long gold) { Set(s, MyGold, WalletGold(gold)); }

// "lvlAt" read with its default (0, or 1 where map 1-1 must stay open): a value below
// the default would lock what a fresh game has open, one above kMapCount names no map.
inline int32_t LvlAt(SettingsStore& s, int32_t def) { return GetInRange(s, lvlAt, def, def, kMapCount); }

// Catalogue sizes that the indexed families and the progress snapshot are built on.
inline constexpr int kWeaponCount = 7;
inline constexpr int kArmorCount = 8;
inline constexpr int kRuneCount = 12;

}  // namespace vb::keys
