// The voice kernel built for AVX2 (the build compiles this file with -mavx2 only on x86-64; the
// dispatcher runs it only on processors that have AVX2).
#define KELO_LANE_ISA avx2
#include "audio/voice_kernel.h"

namespace audio {

void renderVoiceGroupAvx2(VoiceGroup& group, const LaneSettings* settings, int settingsStride,
                          int frames, GroupOutput& out) {
    avx2::renderGroup(group, settings, settingsStride, frames, out);
}

void renderSineBlockAvx2(const double* arguments, int count, float* sines) {
    avx2::sineBlock(arguments, count, sines);
}

}  // namespace audio
