/*
 * Appends events as JSON lines to a file that is opened on first use and rotated by size. LogEvent
 * opens the file if needed, rotates when the next line would not fit, then writes and flushes. The
 * first failure to open or write sets failed_, and from then on events are dropped without further
 * log lines.
 */
#include "platform/desktop/analytics_file.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/log.hpp"

namespace vb {

namespace fs = std::filesystem;

namespace {

std::string UtcNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The game's texts are ASCII, but a value is cut short and kept valid whatever comes.
std::string Bounded(const std::string& s) { return s.size() > 256 ? s.substr(0, 256) : s; }

}  // namespace

FileAnalytics::FileAnalytics(std::string dataDir, size_t maxFileBytes, int keptFiles)
    : dir_(std::move(dataDir)), max_(std::max<size_t>(maxFileBytes, 256)), kept_(std::max(keptFiles, 0)) {}

bool FileAnalytics::Open() {
    if (out_.is_open()) return true;
    if (failed_) return false;
    std::error_code ec;
    fs::create_directories(dir_, ec);
    out_.open(path(), std::ios::binary | std::ios::app);
    if (!out_) {
        failed_ = true;
        LogLine("analytics: cannot write " + path() + "; events of this run are not kept");
        return false;
    }
    // The file may hold lines of earlier runs, so the count starts from its real size.
    size_ = static_cast<size_t>(fs::file_size(path(), ec));
    if (ec) size_ = 0;
    return true;
}

void FileAnalytics::Rotate() {
    out_.close();
    std::error_code ec;
    if (kept_ == 0) {
        fs::remove(path(), ec);
    } else {
        fs::remove(rotatedPath(kept_), ec);
        // From the oldest down, so no rename lands on a file still to be moved. With kept_ 3: 3 is
        // removed, 2 becomes 3, 1 becomes 2.
        for (int k = kept_ - 1; k >= 1; --k)
            if (fs::exists(rotatedPath(k), ec)) fs::rename(rotatedPath(k), rotatedPath(k + 1), ec);
        fs::rename(path(), rotatedPath(1), ec);
    }
    size_ = 0;
}

void FileAnalytics::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
    if (!Open()) return;
    nlohmann::json j = {{"seq", seq_ + 1}, {"time", UtcNow()}, {"event", Bounded(name)},
                        {"parameter", Bounded(parameter)}, {"value", Bounded(value)}};
    // Bounded can cut a multi-byte character in half; replace mode substitutes it where dump would
    // otherwise throw.
    std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // An empty file takes a line of whatever length, as rotating would gain no room.
    if (size_ > 0 && size_ + line.size() > max_) {
        Rotate();
        if (!Open()) return;
    }
    out_ << line;
    out_.flush();
    if (!out_) {
        failed_ = true;
        // Open tests is_open before failed_, so the stream must be closed for the failure to last.
        out_.close();
        LogLine("analytics: writing " + path() + " failed; events of this run are not kept");
        return;
    }
    size_ += line.size();
    // Counted only after a good write, so a failed line uses up no number.
    ++seq_;
}

void FileAnalytics::CheckAndFixDependencies(MainLoopQueue& loop, std::function<void(AnalyticsStatus)> done) {
    AnalyticsStatus status = Open() ? AnalyticsStatus::Available : AnalyticsStatus::UnavailableMissing;
    loop.Post([done = std::move(done), status] { done(status); });
}

}  // namespace vb
