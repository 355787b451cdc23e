// Measures what the editor costs a host: the CPU time of this process (the editor and its test
// host) while the host calls its idle 60 times a second for 10 s with nothing changing, and the
// time one changed frame takes to draw and show. Run on a display (scripts/measure-editor-idle.sh
// starts a virtual one).
// Usage: editor_idle_cost [SECONDS]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "lv2/port_numbers.h"
#include "tests/editor/editor_host.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr) {
        std::fprintf(stderr, "%s: no DISPLAY\n", argv[0]);
        return 2;
    }
    editor_test::EditorHost host(KELO_LV2_BUNDLE "/kelo_va_ui.so", display);
    if (!host.ready() || !host.error().empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], host.error().c_str());
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1000000 / 60);
    for (int i = 0; i < 30; ++i) {  // the first frame and the window's first events
        host.idle();
        std::this_thread::sleep_for(period);
    }

    const int ticks = int(seconds * 60.0);
    const double idleStart = cpuSeconds();
    auto next = Clock::now();
    for (int i = 0; i < ticks; ++i) {
        host.idle();
        next += period;
        std::this_thread::sleep_until(next);
    }
    const double idleCpu = cpuSeconds() - idleStart;

    // A knob moving every call: each call draws and shows a whole frame.
    const int frames = 120;
    const double drawStart = cpuSeconds();
    const auto wallStart = Clock::now();
    for (int i = 0; i < frames; ++i) {
        host.setControl(lv2::kFirstControlPort + 20, float(i % 100) / 100.0f);
        host.idle();
    }
    const double drawCpu = cpuSeconds() - drawStart;
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();

    std::printf("idle: %.3f s of CPU in %.1f s at 60 calls/s = %.2f %% of a core\n", idleCpu,
                seconds, 100.0 * idleCpu / seconds);
    std::printf("changed frame (1152 x 648): %.2f ms of CPU, %.2f ms wall each\n",
                1000.0 * drawCpu / frames, 1000.0 * wall / frames);
    return 0;
}
