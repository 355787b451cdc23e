// Renders a few seconds of one benchmark sound, for counting instructions under callgrind, where
// wall time on a shared machine is too noisy to compare. Usage: render_cost
// default|worst|heaviest|sequencer|held|one|four|idle [seconds] [frames per call], "held" the
// sequencer's sound held still, "one" and "four" the default sound with that many voices, and
// "idle" a new instance that plays nothing. scripts/engine_instructions.sh runs it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_patches.h"

namespace {

struct Sound {
    const char* name;
    void (*play)(bench::VirtualAnalogSynth&);
};

void nothing(bench::VirtualAnalogSynth&) {}

constexpr Sound kSounds[] = {
    {"default", bench::defaultPatch},      {"worst", bench::worstCasePatch},
    {"heaviest", bench::heaviestPatch},    {"sequencer", bench::sequencerPattern},
    {"held", bench::sequencerPatternHeld}, {"one", bench::oneVoice},
    {"four", bench::fourVoices},           {"idle", nothing},
};

}  // namespace

int main(int argc, char** argv) {
    const Sound* sound = nullptr;
    for (const Sound& candidate : kSounds) {
        if (argc >= 2 && std::strcmp(argv[1], candidate.name) == 0) sound = &candidate;
    }
    if (sound == nullptr) {
        std::fprintf(stderr,
                     "usage: %s default|worst|heaviest|sequencer|held|one|four|idle [seconds] "
                     "[frames per call]\n",
                     argv[0]);
        return 2;
    }
    auto synth = std::make_unique<bench::VirtualAnalogSynth>(bench::kRate);
    sound->play(*synth);
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 2;
    const int block = argc > 3 ? std::atoi(argv[3]) : bench::kBlock;
    if (seconds < 1 || block < 1) return 2;
    std::vector<float> buffer(2 * static_cast<std::size_t>(block));
    double sum = 0.0;
    for (int done = 0; done < seconds * bench::kRate; done += block) {
        synth->render(buffer.data(), static_cast<std::uint64_t>(block));
        sum += buffer[0];
    }
    std::printf("%s: %d s rendered in calls of %d frames (first-sample sum %g)\n", sound->name,
                seconds, block, sum);
    return 0;
}
