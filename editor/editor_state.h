// What the editor shows, as the plugin last told it: each parameter's value (0..1, by parameter
// id) as its format tells what plays, the sequencer's controls and, from the
// plugin's reports, the pattern and where it plays.
#pragma once

#include <cstdint>

#include "audio/va_parameter.h"

namespace editor {

struct EditorState {
    float values[audio::kParameterCount] = {};
    bool running = false;    // whether the pattern plays, as the plugin reports it
    bool runSwitch = false;  // the Sequencer Run control itself
    int pattern = 0;         // the Pattern port's mode
    int playingStep = -1;    // −1 when none plays
    int sequenceLength = 16;
    int recordStep = -1;   // where step recording puts the next note; −1 when not recording
    float tempo = 120.0f;  // beats per minute, as the pattern plays
    int motionLanes = 0;
    std::int32_t locks[audio::kSequenceStepCount] = {};  // the parameters each step locks
    std::int32_t notes[audio::kSequenceStepCount] = {};  // −1 for a rest
    int sampleRate = 48000;                              // the host's, when it tells it

    EditorState() {
        for (int p = 0; p < audio::kParameterCount; ++p)
            values[p] = audio::kParameterDefaults[p];
        for (std::int32_t& note : notes)
            note = -1;
    }
};

}  // namespace editor
