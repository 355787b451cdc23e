// The program's way to the engine. While an audio device plays, the engine belongs to the audio
// thread: every change goes to it as a command, applied at the start of its next block, and what
// the panel shows comes from the snapshot it publishes after each block, so the audio callback
// never takes a lock the UI thread holds. Before the audio starts and after it stops, the UI
// thread owns the engine and the same commands apply at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/virtual_analog_synth.h"
#include "host/engine_host.h"

namespace formats {
struct PatchContents;
}

namespace app {

class EngineLink {
public:
    explicit EngineLink(audio::VirtualAnalogSynth& synth);
    EngineLink(const EngineLink&) = delete;
    EngineLink& operator=(const EngineLink&) = delete;

    // The audio thread starts or has stopped rendering; UI thread only.
    void setLive(bool live);
    bool isLive() const { return live; }

    // Changes, from the UI thread.
    void apply(const host::EngineCommand& command) { send(command); }
    void setParameter(audio::VaParameter parameter, float value);
    void touch(audio::VaParameter parameter);
    void release(audio::VaParameter parameter);
    void recordMotion(audio::VaParameter parameter, float value);
    // While recording: the turn as motion or as a lock (see EngineCommand::RecordTurn).
    void recordTurn(audio::VaParameter parameter, float value, int selectedStep);
    void recordTurnAsStored(audio::VaParameter parameter, int selectedStep);
    void noteOn(int note, int velocity);
    void noteOff(int note);
    void allNotesOff();
    void sustain(bool down);
    void pitchBend(float semitones);
    void pressure(float amount);
    void setTempo(float beatsPerMinute);
    void setRunning(bool run);
    void setRecording(bool record);
    void setLength(int steps);
    void setStepNote(int step, int note, int velocity);
    void transposeStep(int step, int semitones);
    void setStepLock(int step, audio::VaParameter parameter, float value);
    void clearStep(int step);
    void clearSequence();
    // A whole performance, applied before this returns (the audio thread is waited for); false
    // when the audio thread did not take it within a second, and the contents then stay lent
    // (isLent) until the audio thread has taken them; false at once for contents still lent.
    bool applyPerformance(const formats::PatchContents& contents);
    // The engine's whole performance (without the name) into contents, the same way.
    bool capturePerformance(formats::PatchContents& contents);
    // The same with the parameters as the performance's own settings, not as locks and motion
    // play them; and such a performance taken back while the sequencer goes on (an undo).
    bool captureOwnPerformance(formats::PatchContents& contents);
    bool restorePerformance(const formats::PatchContents& contents);
    // Whether contents lent before are still the audio thread's: they must not be written or read.
    bool isLent(const formats::PatchContents& contents);
    // As the patch file's own apply and capture, with the name kept by the front end.
    bool applyPatch(const formats::PatchContents& contents, std::string& name);
    bool capturePatch(const std::string& name, formats::PatchContents& contents);

    // Waits until the audio thread has finished the block it may be in and applied what was sent
    // (at most a second); at once when not live.
    void settle();

    // What the engine shows now: after the latest block while live, else the engine itself. A
    // copy, so that it stays whole however long it is kept.
    host::EngineSnapshot view() const;

    // The audio thread, around its render of a block.
    void beforeRender() { host.applyPending(); }
    void afterRender() { host.publish(); }

private:
    // False when the command could not be queued (the audio thread stalled for a second).
    bool send(const host::EngineCommand& command);
    bool lend(const host::EngineCommand& command, const formats::PatchContents& contents);
    // Waits for a lent performance to come back; false after a second without it.
    bool awaitReturn(const formats::PatchContents* lent);

    mutable host::EngineHost host;
    std::vector<const formats::PatchContents*> stillLent;  // timed out, not back yet
    bool live = false;
};

}  // namespace app
