// Commands to the engine, queued while the audio thread plays and applied at once otherwise.
#include "app/core/engine_link.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "formats/patch_file.h"

namespace app {

using audio::VaParameter;
using host::EngineCommand;
using Kind = EngineCommand::Kind;

namespace {

// The builders below start here and fill in just the fields their kind uses; the rest keep the
// defaults of EngineCommand.
EngineCommand command(Kind kind) {
    EngineCommand c;
    c.kind = kind;
    return c;
}

EngineCommand parameterCommand(Kind kind, VaParameter parameter, float value = 0.0f) {
    EngineCommand c = command(kind);
    c.parameter = static_cast<std::int32_t>(parameter);
    c.value = value;
    return c;
}

EngineCommand stepCommand(Kind kind, int step, int note = 0, int velocity = 0) {
    EngineCommand c = command(kind);
    c.step = step;
    c.note = note;
    c.velocity = velocity;
    return c;
}

// A switch travels in the note field as 1 or 0.
EngineCommand flagCommand(Kind kind, bool on) {
    EngineCommand c = command(kind);
    c.note = on ? 1 : 0;
    return c;
}

EngineCommand valueCommand(Kind kind, float value) {
    EngineCommand c = command(kind);
    c.value = value;
    return c;
}

}  // namespace

// The queue holds far more than the UI thread sends between two blocks (a burst of MIDI is at most
// a few hundred messages).
EngineLink::EngineLink(audio::VirtualAnalogSynth& synth) : host(synth, 8192) {}

// Stop the audio thread before turning this off, because the pending commands are then applied on
// the calling thread. Only the change from live to not live applies them.
void EngineLink::setLive(bool on) {
    if (!on && live) host.applyPending();  // the audio thread is gone: what it left applies now
    live = on;
}

bool EngineLink::send(const EngineCommand& c) {
    if (live) {
        // A full queue means the audio thread has stalled for seconds; waiting for room keeps
        // the order of changes.
        for (int tries = 0; tries < 1000; ++tries) {
            if (host.post(c)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // After 1000 tries, each followed by a wait of at least 1 ms, the command is dropped and
        // the caller is told.
        return false;
    }
    // Without an audio thread the command takes the same queue but is applied before returning, so
    // the next view already shows it.
    const bool posted = host.post(c);
    host.applyPending();
    return posted;
}

// While the audio thread is not playing, the snapshot is published here first, so that it includes
// what was just applied.
host::EngineSnapshot EngineLink::view() const {
    if (!live) host.publish();
    return host.snapshot();
}

// Waits for the block count to rise by two, for example from 10 to 12: a block already under way
// when the last command was queued may not have picked it up. It gives up after a second without
// saying so. When not live there is nothing to wait for, since send has applied everything.
void EngineLink::settle() {
    if (!live) return;
    const std::uint64_t start = host.snapshot().block;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (host.snapshot().block < start + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// Waits up to a second for the engine to hand this performance back, matching by address. The
// returns are read before the clock is checked, so one that arrives during the last sleep still
// counts.
bool EngineLink::awaitReturn(const formats::PatchContents* lent) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        if (const formats::PatchContents* back = host.returnedPerformance()) {
            if (back == lent) return true;
            std::erase(stillLent, back);  // one that timed out before: it is free again
            continue;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The engine may still hold the pointer, so it is remembered as lent. Its owner must
            // keep the object alive until it comes back.
            stillLent.push_back(lent);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// Takes in late returns first, so a performance that has come back since its timeout can be used
// again.
bool EngineLink::isLent(const formats::PatchContents& contents) {
    while (const formats::PatchContents* back = host.returnedPerformance())
        std::erase(stillLent, back);
    return std::find(stillLent.begin(), stillLent.end(), &contents) != stillLent.end();
}

// A performance lent before and not back yet is not lent again: the audio thread may still write
// into it, and its return could not be told from the new lending's.
bool EngineLink::lend(const EngineCommand& c, const formats::PatchContents& contents) {
    if (isLent(contents)) return false;
    if (!send(c)) return false;  // never queued: the contents stay the caller's
    return awaitReturn(&contents);
}

bool EngineLink::applyPatch(const formats::PatchContents& contents, std::string& name) {
    // The name is replaced only after the performance has been applied, and only if the contents
    // carry one.
    if (!applyPerformance(contents)) return false;
    if (contents.hasName) name = contents.name;
    return true;
}

bool EngineLink::capturePatch(const std::string& name, formats::PatchContents& contents) {
    // Checked before the name is written, since the audio thread may still be using contents that
    // timed out earlier.
    if (isLent(contents)) return false;
    contents.name = name;
    contents.hasName = true;
    return capturePerformance(contents);
}

bool EngineLink::applyPerformance(const formats::PatchContents& contents) {
    EngineCommand c = command(Kind::ApplyPerformance);
    // Only the address is queued, not a copy. lend blocks until the object is back or the wait
    // runs out.
    c.performance = &contents;
    return lend(c, contents);
}

bool EngineLink::capturePerformance(formats::PatchContents& contents) {
    EngineCommand c = command(Kind::CapturePerformance);
    c.capture = &contents;
    return lend(c, contents);
}

bool EngineLink::captureOwnPerformance(formats::PatchContents& contents) {
    EngineCommand c = command(Kind::CapturePerformance);
    c.capture = &contents;
    // The same kind as capturePerformance; this flag alone tells the two requests apart.
    c.note = 1;
    return lend(c, contents);
}

bool EngineLink::restorePerformance(const formats::PatchContents& contents) {
    EngineCommand c = command(Kind::RestorePerformance);
    c.performance = &contents;
    return lend(c, contents);
}

// This call and those below it return nothing and ignore the result of send. While the audio
// plays, a change shows in view only after the audio thread has applied it; call settle to wait
// for that.
void EngineLink::setParameter(VaParameter p, float v) {
    send(parameterCommand(Kind::SetParameter, p, v));
}
void EngineLink::touch(VaParameter p) {
    send(parameterCommand(Kind::TouchParameter, p));
}
void EngineLink::release(VaParameter p) {
    send(parameterCommand(Kind::ReleaseParameter, p));
}
void EngineLink::recordMotion(VaParameter p, float v) {
    send(parameterCommand(Kind::RecordMotion, p, v));
}
// The selected step goes along with every turn, so the engine can choose where to record when it
// applies the command.
void EngineLink::recordTurn(VaParameter p, float v, int selectedStep) {
    EngineCommand c = parameterCommand(Kind::RecordTurn, p, v);
    c.step = selectedStep;
    send(c);
}
// Sends no value: note 1 marks the turn as one that records what the engine has stored.
void EngineLink::recordTurnAsStored(VaParameter p, int selectedStep) {
    EngineCommand c = parameterCommand(Kind::RecordTurn, p);
    c.step = selectedStep;
    c.note = 1;
    send(c);
}
void EngineLink::noteOn(int note, int velocity) {
    EngineCommand c = command(Kind::NoteOn);
    c.note = note;
    c.velocity = velocity;
    send(c);
}
void EngineLink::noteOff(int note) {
    EngineCommand c = command(Kind::NoteOff);
    c.note = note;
    send(c);
}
void EngineLink::allNotesOff() {
    send(command(Kind::AllNotesOff));
}
void EngineLink::sustain(bool down) {
    send(flagCommand(Kind::Sustain, down));
}
void EngineLink::pitchBend(float semitones) {
    send(valueCommand(Kind::PitchBend, semitones));
}
void EngineLink::pressure(float amount) {
    send(valueCommand(Kind::Pressure, amount));
}
void EngineLink::setTempo(float bpm) {
    send(valueCommand(Kind::SetTempo, bpm));
}
void EngineLink::setRunning(bool run) {
    send(flagCommand(Kind::SetRunning, run));
}
void EngineLink::setRecording(bool record) {
    send(flagCommand(Kind::SetRecording, record));
}
// The number of steps travels in the note field.
void EngineLink::setLength(int steps) {
    EngineCommand c = command(Kind::SetLength);
    c.note = steps;
    send(c);
}
void EngineLink::setStepNote(int step, int note, int velocity) {
    send(stepCommand(Kind::SetStepNote, step, note, velocity));
}
// The interval travels in the note field, where setStepNote puts a note number.
void EngineLink::transposeStep(int step, int semitones) {
    send(stepCommand(Kind::TransposeStep, step, semitones));
}
// Needs both a parameter with its value and a step, so the step is added to a parameter command.
void EngineLink::setStepLock(int step, VaParameter p, float v) {
    EngineCommand c = parameterCommand(Kind::SetStepLock, p, v);
    c.step = step;
    send(c);
}
void EngineLink::clearStep(int step) {
    send(stepCommand(Kind::ClearStep, step));
}
void EngineLink::clearSequence() {
    send(command(Kind::ClearSequence));
}

}  // namespace app
