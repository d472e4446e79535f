/* Measures a window run of any build of the game from outside it, the way
 * `veilbrand --frame-stats` measures itself: loaded with LD_PRELOAD, it counts the
 * frames presented (SDL_RenderPresent), the process's own processor time from the
 * first present on, the longest time between two presents and the resident memory,
 * and writes one JSON object to the file named by VB_FRAME_STATS_OUT when the process
 * ends. scripts/frame-cost uses it to put older builds, which have no --frame-stats,
 * beside the current one. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

static long frames;
static double firstNs, lastNs, slowestNs, startCpuMs, startWallNs, residentKb, peakKb;

static double NowNs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

static double CpuMs(void) {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec * 1e-3 + u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec * 1e-3;
}

static double StatusKb(const char* key) {
    FILE* f = fopen("/proc/self/status", "r");
    char line[256];
    double v = 0;
    size_t n = strlen(key);
    if (!f) return 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, n) == 0) v = strtod(line + n, NULL);
    fclose(f);
    return v;
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    double now = NowNs();
    if (frames == 0) {
        firstNs = now;
        startWallNs = now;
        startCpuMs = CpuMs();
    } else if (now - lastNs > slowestNs) {
        slowestNs = now - lastNs;
    }
    lastNs = now;
    ++frames;
    /* Once a second is enough to follow the memory without costing a frame. */
    if (frames % 60 == 1) residentKb = StatusKb("VmRSS:");
}

__attribute__((destructor)) static void Report(void) {
    const char* out = getenv("VB_FRAME_STATS_OUT");
    if (!out || frames == 0) return;
    FILE* f = fopen(out, "w");
    if (!f) return;
    double cpu = CpuMs() - startCpuMs, wall = (NowNs() - startWallNs) * 1e-9, span = (lastNs - firstNs) * 1e-9;
    peakKb = StatusKb("VmHWM:");
    /* The first present starts the measure, so the frames after it are what it covers. */
    fprintf(f,
            "{\"frames\":%ld,\"fps\":%.2f,\"cpuMsPerFrame\":%.3f,\"slowestFrameMs\":%.2f,\"corePercent\":%.1f,"
            "\"residentMiB\":%.1f,\"peakResidentMiB\":%.1f,\"startCpuMs\":%.1f}\n",
            frames, frames > 1 && span > 0 ? (frames - 1) / span : 0.0, frames > 1 ? cpu / (frames - 1) : 0.0,
            slowestNs * 1e-6, wall > 0 ? cpu / (wall * 10) : 0.0, residentKb / 1024, peakKb / 1024, startCpuMs);
    fclose(f);
}
