/*
 * Measures a run of frames for a JSON report. Start records the CPU time and clock, Presented is
 * called once for each frame and tracks the longest gap, and Report relates the totals to the time
 * since Start. It uses the steady clock, so changes to the system time do not distort the
 * intervals.
 */
#include "app/frame_stats.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <sys/resource.h>

namespace vb {

namespace {
int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The colon in the key keeps a longer field name from matching. The file gives kB, so "VmRSS:
// 51200 kB" returns 50; a missing field returns 0.
double StatusMiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
    return 0;
}

// To `places` decimals, divided rather than multiplied back so that the JSON reads as
// the short decimal it is.
double Round(double v, int places) {
    double k = std::pow(10.0, places);
    return std::round(v * k) / k;
}
}  // namespace

double ProcessCpuMs() {
    rusage u{};
    if (getrusage(RUSAGE_SELF, &u) != 0) return 0;
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec * 1e-3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double ResidentMiB() { return StatusMiB("VmRSS"); }
double PeakResidentMiB() { return StatusMiB("VmHWM"); }

void FrameStats::Start() {
    startCpu_ = ProcessCpuMs();
    startNs_ = NowNs();
    frames_ = 0;
    slowestNs_ = 0;
}

void FrameStats::Presented() {
    int64_t now = NowNs();
    // The first frame has no predecessor, so it only sets the start of the span.
    if (frames_ == 0) firstNs_ = now;
    else slowestNs_ = std::max(slowestNs_, now - lastNs_);
    lastNs_ = now;
    ++frames_;
}

nlohmann::json FrameStats::Report(const std::string& renderer, bool vsync, int targetFps) const {
    double cpu = ProcessCpuMs() - startCpu_;
    double wall = static_cast<double>(NowNs() - startNs_) * 1e-9;
    double span = static_cast<double>(lastNs_ - firstNs_) * 1e-9;
    // N frames enclose N - 1 intervals: 61 frames spanning one second are 60 fps. One frame or
    // none gives 0.
    double fps = frames_ > 1 && span > 0 ? (frames_ - 1) / span : 0;
    // `cpu` is in milliseconds and `wall` in seconds, so dividing by wall * 10 gives percent of
    // one core: 500 ms over 2 s is 25. Several busy threads can exceed 100.
    return nlohmann::json{{"frames", frames_},
                          {"fps", Round(fps, 2)},
                          {"cpuMsPerFrame", frames_ > 0 ? Round(cpu / frames_, 3) : 0.0},
                          {"slowestFrameMs", Round(slowestNs_ * 1e-6, 2)},
                          {"corePercent", wall > 0 ? Round(cpu / (wall * 10), 1) : 0.0},
                          {"seconds", Round(wall, 3)},
                          {"startCpuMs", Round(startCpu_, 1)},
                          {"residentMiB", Round(ResidentMiB(), 1)},
                          {"peakResidentMiB", Round(PeakResidentMiB(), 1)},
                          {"renderer", renderer},
                          {"vsync", vsync},
                          {"targetFps", targetFps}};
}

}  // namespace vb
