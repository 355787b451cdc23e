// The one place that picks a voice kernel by instruction set.
#include "audio/lane_dispatch.h"

#include <cstdlib>
#include <cstring>

namespace audio {

void renderVoiceGroupGeneric(VoiceGroup&, const LaneSettings*, int, int, GroupOutput&);
void renderSineBlockGeneric(const double*, int, float*);
#if defined(__x86_64__)
void renderVoiceGroupAvx2(VoiceGroup&, const LaneSettings*, int, int, GroupOutput&);
void renderSineBlockAvx2(const double*, int, float*);
#endif

bool laneInstructionsAvailable(LaneInstructions instructions) {
    if (instructions == LaneInstructions::Baseline) return true;
#if defined(__x86_64__)
    __builtin_cpu_init();  // in case an engine is made before the constructors have run
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

LaneInstructions preferredLaneInstructions() {
    const char* choice = std::getenv("KELO_LANES");
    if (choice != nullptr && std::strcmp(choice, "baseline") == 0) {
        return LaneInstructions::Baseline;
    }
    return laneInstructionsAvailable(LaneInstructions::Avx2) ? LaneInstructions::Avx2
                                                             : LaneInstructions::Baseline;
}

namespace {

// The AVX2 build of a kernel where asked for and available, else the baseline build.
template <typename Kernel>
Kernel chosen(LaneInstructions instructions, Kernel avx2, Kernel baseline) {
    if (instructions == LaneInstructions::Avx2 && avx2 != nullptr &&
        laneInstructionsAvailable(instructions)) {
        return avx2;
    }
    return baseline;
}

}  // namespace

VoiceGroupRenderer voiceGroupRenderer(LaneInstructions instructions) {
#if defined(__x86_64__)
    return chosen<VoiceGroupRenderer>(instructions, renderVoiceGroupAvx2, renderVoiceGroupGeneric);
#else
    return chosen<VoiceGroupRenderer>(instructions, nullptr, renderVoiceGroupGeneric);
#endif
}

SineBlockRenderer sineBlockRenderer(LaneInstructions instructions) {
#if defined(__x86_64__)
    return chosen<SineBlockRenderer>(instructions, renderSineBlockAvx2, renderSineBlockGeneric);
#else
    return chosen<SineBlockRenderer>(instructions, nullptr, renderSineBlockGeneric);
#endif
}

}  // namespace audio
