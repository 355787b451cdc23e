// One change a front end asks of the engine, as a plain value that crosses to the audio thread
// through a lock-free queue and is applied at the start of the next block.
#pragma once

#include <cstdint>

namespace formats {
struct PatchContents;
}

namespace host {

struct EngineCommand {
    enum class Kind : std::uint8_t {
        SetParameter,      // parameter, value: the performance's own setting
        TouchParameter,    // parameter: held by the user from now on
        ReleaseParameter,  // parameter
        RecordMotion,      // parameter, value: a turn recorded into the motion lane
        // parameter, value, step: while recording, a turn into the motion lane when the pattern
        // plays, else a lock on the playing step or, stopped, on this one; with note 1 the value
        // is read back from the engine, so quantised parameters record their stored position
        RecordTurn,
        NoteOn,              // note, velocity
        NoteOff,             // note
        AllNotesOff,         //
        Sustain,             // flag
        PitchBend,           // value in semitones
        Pressure,            // value 0..1
        SetTempo,            // value in beats per minute
        SetRunning,          // flag
        SetRecording,        // flag
        SetLength,           // count in steps
        SetStepNote,         // step, note (−1 a rest), velocity
        TransposeStep,       // step, count in semitones
        SetStepLock,         // step, parameter, value
        ClearStep,           // step
        ClearSequence,       //
        ApplyPerformance,    // performance: replaces every setting, the sequence and the motion
        CapturePerformance,  // capture: filled with the engine's whole performance (not the name);
                             // with note 1 the parameters are the performance's own settings
                             // (not what locks and motion play)
        // performance: as ApplyPerformance, while the sequencer goes on where it is (an undo)
        RestorePerformance,
    };

    Kind kind = Kind::AllNotesOff;
    std::int32_t parameter = 0;
    std::int32_t note = 0;  // also a step, a count or a flag, as the kind says
    std::int32_t velocity = 0;
    std::int32_t step = 0;
    float value = 0.0f;
    // Lent to the audio thread until they come back through EngineHost::returnedPerformance.
    const formats::PatchContents* performance = nullptr;
    formats::PatchContents* capture = nullptr;
};

}  // namespace host
