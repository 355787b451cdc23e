// What one command does to the engine, the same for every front end: the program's queue applies
// it at the start of a block, and a plugin applies its editor's commands the same way. Real-time:
// allocates, locks and waits for nothing.
#pragma once

#include "audio/virtual_analog_synth.h"
#include "host/engine_command.h"

namespace host {

// Applies the command to the engine. Returns the performance an ApplyPerformance or
// CapturePerformance command lent, now done with, for the caller to hand back; null otherwise.
// Parameter ids out of range and non-finite bends or pressures change nothing.
const formats::PatchContents* applyCommand(audio::VirtualAnalogSynth& synth,
                                           const EngineCommand& command);

}  // namespace host
