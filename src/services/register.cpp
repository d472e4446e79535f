/*
 * Hands the one registry to the ads, analytics, review and cloud groups in turn, so one call
 * registers them.
 */
#include "services/register.hpp"

#include "services/ads_manager.hpp"
#include "services/analytics_manager.hpp"
#include "services/cloud_save.hpp"
#include "services/review.hpp"

namespace vb {

void RegisterServiceComponents(ComponentRegistry& r) {
    RegisterAdsComponents(r);
    RegisterAnalyticsComponents(r);
    RegisterReviewComponents(r);
    RegisterCloudComponents(r);
}

}  // namespace vb
