#pragma once
// Analytics on the desktop: every event as one JSON line in the player's data folder
// ("analytics.jsonl"), with its number in the run and the UTC time, and nothing else:
// no account, no address, no device name. A file that reaches its size is moved to
// "analytics.1.jsonl" (older ones shift up to the last kept, which is dropped), so the
// record never grows past (kept + 1) x the size. A folder that cannot be written loses
// the events with one log line; play goes on.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/services.hpp"

namespace vb {

class FileAnalytics : public Analytics {
public:
    explicit FileAnalytics(std::string dataDir, size_t maxFileBytes = 256 * 1024, int keptFiles = 3);
    void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override;
    void CheckAndFixDependencies(MainLoopQueue& loop, std::function<void(AnalyticsStatus)> done) override;
    std::string path() const { return dir_ + "/analytics.jsonl"; }
    std::string rotatedPath(int k) const { return dir_ + "/analytics." + std::to_string(k) + ".jsonl"; }
    uint64_t written() const { return seq_; }

private:
    std::string dir_;
    size_t max_;
    int kept_;
    std::ofstream out_;
    size_t size_ = 0;
    uint64_t seq_ = 0;
    bool failed_ = false;
    bool Open();
    void Rotate();
};

}  // namespace vb
