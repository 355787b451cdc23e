// Renders a few seconds of one benchmark sound, for counting instructions under callgrind, where
// wall time on a shared machine is too noisy to compare. Usage: render_cost
// default|worst|sequencer|held|idle [seconds], "held" the sequencer's sound
// held still and "idle" a new instance that plays nothing.
// scripts/engine_instructions.sh runs it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_patches.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s default|worst|sequencer|held|idle [seconds]\n", argv[0]);
        return 2;
    }
    auto synth = std::make_unique<bench::VirtualAnalogSynth>(bench::kRate);
    if (std::strcmp(argv[1], "default") == 0) {
        bench::defaultPatch(*synth);
    } else if (std::strcmp(argv[1], "worst") == 0) {
        bench::worstCasePatch(*synth);
    } else if (std::strcmp(argv[1], "sequencer") == 0) {
        bench::sequencerPattern(*synth);
    } else if (std::strcmp(argv[1], "held") == 0) {
        bench::sequencerPatternHeld(*synth);
    } else if (std::strcmp(argv[1], "idle") != 0) {
        std::fprintf(stderr, "unknown sound %s\n", argv[1]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 2;
    std::vector<float> buffer(2 * bench::kBlock);
    double sum = 0.0;
    for (int done = 0; done < seconds * bench::kRate; done += bench::kBlock) {
        synth->render(buffer.data(), bench::kBlock);
        sum += buffer[0];
    }
    std::printf("%s: %d s rendered (first-sample sum %g)\n", argv[1], seconds, sum);
    return 0;
}
