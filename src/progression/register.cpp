#include "progression/register.hpp"

#include "platform/runtime.hpp"
#include "progression/achievements.hpp"
#include "progression/daily_gift.hpp"
#include "progression/reward_entrances.hpp"
#include "progression/taverns.hpp"
#include "progression/treasures.hpp"

namespace vb {

void RegisterProgressionComponents(ComponentRegistry& r) {
    RegisterAchievementComponents(r);
    RegisterDailyGiftComponents(r);
    RegisterTavernComponents(r);
    RegisterTreasureComponents(r);
    r.Add<RewardEntrances>();
}

void AddProgressionReport(nlohmann::json& report) {
    auto* gift = DailyReward::MyInstance();
    auto* achiev = AchievementManager::MyInstance();
    if (!gift && !achiev) return;
    AchievementTally t = CountAchievements(Rt().store());
    report["achievements"] = {{"earned", t.earned}, {"claimed", t.claimed}};
    if (gift) report["gift"] = gift->ReportState();
}

}  // namespace vb
