#pragma once
// What a run in the window costs this machine, measured by the process itself:
// frames presented and their rate, the process's own processor time per frame, the
// slowest frame, and the memory it holds. `veilbrand --frame-stats` prints it.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace vb {

// The process's own processor time so far (user and system, all its threads), in
// milliseconds.
double ProcessCpuMs();
// The process's resident memory now and at its peak, in MiB; 0 where the system does
// not tell.
double ResidentMiB();
double PeakResidentMiB();

class FrameStats {
public:
    // Just before the first frame: what came before (starting up, opening the map) is
    // reported apart from the frames.
    void Start();
    // After each present.
    void Presented();
    long frames() const { return frames_; }

    // `frames`, `fps`, `cpuMsPerFrame` (processor time since Start over the frames
    // presented), `slowestFrameMs` (the longest time between two presents), and
    // `corePercent`, `seconds`, `startCpuMs`, `residentMiB`, `peakResidentMiB`, with
    // what drew the frames.
    nlohmann::json Report(const std::string& renderer, bool vsync, int targetFps) const;

private:
    double startCpu_ = 0;
    int64_t startNs_ = 0, firstNs_ = 0, lastNs_ = 0, slowestNs_ = 0;
    long frames_ = 0;
};

}  // namespace vb
