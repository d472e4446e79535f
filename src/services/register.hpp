#pragma once
// The components of the outside-service code: rewarded videos, analytics and social
// start-up, sign-in and the cloud saved game, review and links.
#include "platform/loader.hpp"

namespace vb {

void RegisterServiceComponents(ComponentRegistry& r);

}  // namespace vb
