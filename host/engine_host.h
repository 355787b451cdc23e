// The engine between a front end's thread and the audio thread, without a lock: the front end posts
// commands into a preallocated queue, which the audio thread applies at the start of each block,
// and reads what it shows from the snapshot the audio thread publishes after each block. A whole
// performance to load is parsed by the front end and lent to the audio thread, which hands it back
// once applied, so that nothing is allocated or freed on the audio thread. An MTS-ESP master's
// tuning, where the library is installed, is followed at the start of each block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/virtual_analog_synth.h"
#include "host/engine_command.h"
#include "host/engine_snapshot.h"
#include "host/mts_esp_client.h"
#include "rt/spsc_ring.h"
#include "rt/triple_buffer.h"

namespace host {

class EngineHost {
public:
    // Room for commandCapacity commands between two blocks.
    explicit EngineHost(audio::VirtualAnalogSynth& synth, std::size_t commandCapacity = 4096);
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    // The front end's thread. False when the queue is full (the command is dropped: a front end
    // posts far fewer than the queue holds between two blocks).
    bool post(const EngineCommand& command);
    // The newest published snapshot, taken in when there is one.
    const EngineSnapshot& snapshot();
    // A performance the audio thread applied or filled and no longer touches, or null.
    const formats::PatchContents* returnedPerformance();

    // The audio thread: applies what was posted and follows a tuning master, renders, publishes.
    // Allocates, locks and waits for nothing.
    void render(float* out, std::uint64_t frames);
    // The two halves of render, for a caller that renders the block itself in pieces.
    void applyPending();
    void publish();

    std::uint64_t droppedCommands() const { return dropped; }

private:
    audio::VirtualAnalogSynth& synth;
    rt::SpscRing<EngineCommand> commands;
    rt::SpscRing<const formats::PatchContents*> returned;
    rt::TripleBuffer<EngineSnapshot> published;
    MtsEspClient tuningMaster;
    std::uint64_t blocks = 0;
    std::uint64_t dropped = 0;  // the front end's alone
};

}  // namespace host
