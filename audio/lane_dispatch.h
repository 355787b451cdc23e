// The choice of voice kernel: the baseline build, or the AVX2 build where the processor has it.
// Both give bit-identical output; the choice is made once, outside rendering.
#pragma once

#include "audio/voice_lanes.h"

namespace audio {

enum class LaneInstructions { Baseline, Avx2 };

// Whether this processor can run the kernel built for the instruction set.
bool laneInstructionsAvailable(LaneInstructions instructions);

// AVX2 where available, unless the environment variable KELO_LANES is "baseline".
LaneInstructions preferredLaneInstructions();

// The kernel for the instruction set; the baseline kernel if the processor lacks it.
VoiceGroupRenderer voiceGroupRenderer(LaneInstructions instructions);
SineBlockRenderer sineBlockRenderer(LaneInstructions instructions);

}  // namespace audio
