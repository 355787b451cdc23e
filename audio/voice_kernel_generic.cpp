// The voice kernel for the baseline instruction set: SSE2 on x86-64, and the portable build of the
// same source on every other architecture.
#include "audio/baseline_lanes.h"

namespace audio {

void renderVoiceGroupGeneric(VoiceGroup& group, const LaneSettings* settings, int settingsStride,
                             int frames, GroupOutput& out) {
    generic::renderGroup(group, settings, settingsStride, frames, out);
}

void renderSineBlockGeneric(const double* arguments, int count, float* sines) {
    generic::sineBlock(arguments, count, sines);
}

}  // namespace audio
