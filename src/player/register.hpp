#pragma once
#include "platform/loader.hpp"

namespace vb {
// The hero's component types, by the names the level data uses.
void RegisterPlayerComponents(ComponentRegistry& r);
}  // namespace vb
