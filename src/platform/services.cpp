#include "platform/services.hpp"

namespace vb {

Services& DefaultServices() {
    static RecordingAnalytics analytics;
    static NoRewardedAds ads;
    static NoReview review;
    static FixedNetwork network(true);
    static Services s{&analytics, &ads, &review, &network};
    return s;
}

}  // namespace vb
