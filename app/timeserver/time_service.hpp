#pragma once
// What the time server says: the date and the time of day of a moment, in the form the
// game's daily gift reads ("2024-05-01/10:00:00", UTC). Kept apart from the server's
// sockets so the game's tests can check that the two agree.
#include <cstdint>
#include <string>

namespace vb::timeserver {

// Seconds since 1970-01-01 00:00:00 UTC to "YYYY-MM-DD/HH:MM:SS".
std::string TimeReply(int64_t unixSeconds);

}  // namespace vb::timeserver
