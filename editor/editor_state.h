// What the editor shows, as the plugin last told it: each parameter's value (0..1, by parameter
// id) as its format tells what plays, the sequencer's controls and the pattern as it plays.
#pragma once

#include <cstdint>

#include "audio/va_parameter.h"
#include "instrument/play_state.h"

namespace editor {

struct EditorState {
    float values[audio::kParameterCount] = {};
    bool runSwitch = false;      // the Sequencer Run control itself
    int pattern = 0;             // the pattern's mode, as its control stands
    instrument::PlayState play;  // the pattern as the plugin reports it plays
    int sampleRate = 0;          // the host's, when it tells it; 0 while not known
    // How many notes and other MIDI messages the plugin has heard, as its shell tells it: the
    // status screen's input light shows each new one.
    std::uint32_t notesHeard = 0;
    std::uint32_t midiHeard = 0;

    EditorState() {
        for (int p = 0; p < audio::kParameterCount; ++p)
            values[p] = audio::kParameterDefaults[p];
    }
};

}  // namespace editor
