// What a front end shows of the engine, as the audio thread last published it: whole values of one
// moment, never a mix of two blocks.
#pragma once

#include <cstdint>

#include "audio/va_parameter.h"

namespace host {

struct EngineSnapshot {
    std::uint64_t block = 0;  // counts the publications: 1 for the engine as the host found it
    float parameters[audio::kParameterCount] = {};     // what plays
    float ownParameters[audio::kParameterCount] = {};  // the performance's own settings
    float tempo = 120.0f;
    bool running = false;
    bool recording = false;
    std::int32_t sequenceLength = 16;
    std::int32_t currentStep = -1;
    std::int32_t motionLanes = 0;
    audio::VaSequenceStep steps[audio::kSequenceStepCount] = {};
};

}  // namespace host
