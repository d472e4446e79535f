#pragma once
// `veilbrand cloud status|push|pull [--data-dir DIR]`: signs in to the server the
// settings name ("cloudUrl", "cloudAccount", "cloudToken") and shows, uploads or
// downloads the cloud saved game with the game's own merge, so the local progress is
// never lowered by a failure. Exit codes: 0 done, 1 the cloud could not be used
// (not set up, wrong token, server down, slow or answering garbage), 2 bad usage,
// 3 the cloud copy is damaged and was left alone.
#include <ostream>
#include <string>
#include <vector>

namespace vb {

int RunCloudCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vb
