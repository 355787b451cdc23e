// The instrument between a host's events: blocks rendered in chunks, the sequencer steered by the
// host's transport or the run switch, and the performance saved and restored as patch text.
#include "plugin/instrument_core.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "host/apply_command.h"
#include "instrument/midi_rules.h"
#include "plugin/saved_performance.h"

namespace plugin {

namespace {

constexpr const char* kNewPerformanceName = "INIT VA";
// Where the engine stands before the host names its rate.
constexpr double kProvisionalRate = 48000.0;
// The engine keeps its delay lines for the rate it was made for; rates beyond this are no audio
// hardware's.
constexpr double kHighestRate = 768000.0;

bool valid(audio::VaParameter parameter) {
    return audio::parameterIndex(parameter) >= 0;
}

// The engine's interleaved frames into a host's two channels. Counted in size_t, whose doubling
// cannot wrap, so the compiler sees a stride of two and the copy vectorises.
void splitChannels(const float* frames, float* left, float* right, std::uint32_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        left[i] = frames[2 * i];
        right[i] = frames[2 * i + 1];
    }
}

}  // namespace

bool InstrumentCore::supportsRate(double sampleRate) {
    return std::isfinite(sampleRate) &&
           sampleRate >= audio::VirtualAnalogSynth::kMinimumSampleRate &&
           sampleRate <= kHighestRate;
}

InstrumentCore::InstrumentCore() : InstrumentCore(kProvisionalRate) {}

InstrumentCore::InstrumentCore(double sampleRate)
    : synth(std::make_unique<audio::VirtualAnalogSynth>(static_cast<int>(std::lround(sampleRate)))),
      performance(std::make_unique<formats::PatchContents>()),
      staged(std::make_unique<formats::PatchContents>()),
      ownTempo(synth->tempo),
      rate(sampleRate),
      touches(sampleRate),
      transport(sampleRate) {
    formats::capturePatch(*synth, kNewPerformanceName, *performance);
    // Room for the longest name a patch file holds, so that a load on the playing thread never
    // allocates.
    name.reserve(formats::kMaxPatchNameBytes);
    name = kNewPerformanceName;
    snapshot.publish(*synth);
    publishPattern();
    tuningMaster.follow(*synth);
}

bool InstrumentCore::activate(double sampleRate) {
    if (!supportsRate(sampleRate)) return false;
    const int whole = static_cast<int>(std::lround(sampleRate));
    if (whole != synth->outputSampleRate()) {
        auto made = std::make_unique<audio::VirtualAnalogSynth>(whole);
        carryOver(*made);
        synth = std::move(made);
        touches = ControllerTouches(sampleRate);
        transport = audio::TransportFollower(sampleRate);
    }
    rate = sampleRate;
    resetSound();
    snapshot.publish(*synth);
    tuningMaster.follow(*synth);  // a new engine plays the master's tuning from its first block
    return true;
}

// The performance as saved, with the parameters as they stand, in an engine at another rate.
void InstrumentCore::carryOver(audio::VirtualAnalogSynth& into) const {
    auto contents = std::make_unique<formats::PatchContents>(*performance);
    for (int p = 0; p < audio::kParameterCount; ++p) {
        contents->parameters[p] = synth->ownParameterValue(static_cast<audio::VaParameter>(p));
        contents->hasParameter[p] = true;
    }
    // The pattern as edited since, from the engine itself: nothing renders now.
    auto pattern = std::make_unique<PatternCopy>();
    pattern->capture(*synth, ownTempo, name);
    pattern->copyInto(*contents);
    std::string ignored;
    into.setSequenceTempo(ownTempo);
    formats::applyPatch(*contents, into, ignored);
}

void InstrumentCore::resetSound() {
    synth->setSequencerRunning(false);
    synth->allNotesOff();
    synth->pitchBend = 0.0f;
    synth->pressure = 0.0f;
    synth->resetDelay();
    touches.clear(*synth);
}

void InstrumentCore::noteOn(int key, int velocity) {
    if (key < 0 || key > 127 || velocity < 1 || velocity > 127) return;
    synth->noteOn(key, velocity);
    if (synth->recording) recordNote(key, velocity);
}

void InstrumentCore::noteOff(int key) {
    if (key < 0 || key > 127) return;
    synth->noteOff(key);
}

void InstrumentCore::releaseAllNotes() {
    for (int key = 0; key < 128; ++key)
        synth->noteOff(key);
}

void InstrumentCore::silenceAllNotes() {
    synth->allNotesOff();
}

// The instrument's MIDI rule (instrument/midi_rules.h) played on the engine: a controller is a
// touch while it moves, and notes and turns are recorded while the pattern records.
struct InstrumentCore::MidiPlayer {
    InstrumentCore& core;
    void noteOn(int note, int velocity) { core.noteOn(note, velocity); }
    void noteOff(int note) { core.noteOff(note); }
    void silenceAll() { core.silenceAllNotes(); }
    void releaseAll() { core.releaseAllNotes(); }
    void sustain(bool down) { core.synth->setSustain(down); }
    void pitchBend(float semitones) { core.synth->pitchBend = semitones; }
    void pressure(float level) { core.synth->pressure = level; }
    bool learned(int, int) { return false; }
    void turn(audio::VaParameter parameter, float value) {
        core.touches.move(*core.synth, parameter, value);
        if (core.synth->recording) core.recordMove(parameter, value);
    }
};

void InstrumentCore::playMidi(const std::uint8_t* bytes, std::uint32_t size) {
    midi::MidiInputEvent event;
    if (!midi::decodeChannelMessage(bytes, size, event)) return;
    MidiPlayer player{*this};
    instrument::playChannelMessage(event, player);
}

void InstrumentCore::moveParameter(audio::VaParameter parameter, float value) {
    if (!valid(parameter) || !std::isfinite(value)) return;
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    touches.move(*synth, parameter, clamped);
    if (synth->recording) recordMove(parameter, clamped);
}

void InstrumentCore::recordNote(int key, int velocity) {
    const bool playing = synth->running && synth->currentStep >= 0;
    const int next =
        synth->recordSequenceNote(playing ? synth->currentStep : recordStep, key, velocity);
    if (!playing) recordStep = next;
    markEdited();
}

void InstrumentCore::recordMove(audio::VaParameter parameter, float value) {
    host::EngineCommand turn;
    turn.kind = host::EngineCommand::Kind::RecordTurn;
    turn.parameter = audio::parameterIndex(parameter);
    turn.value = value;
    turn.step = recordStep;
    host::applyCommand(*synth, turn);
    markEdited();
}

void InstrumentCore::takeTransport(const audio::TransportReport& report) {
    transport.take(report, ownTempo);
}

void InstrumentCore::render(float* left, float* right, std::uint32_t from, std::uint32_t to) {
    while (from < to) {
        const bool wasRunning = synth->running;
        const std::uint32_t count = steerSequencer(std::min(to - from, kChunkFrames));
        if (synth->running != wasRunning) touches.holdAgain(*synth);
        synth->render(interleaved, count);
        splitChannels(interleaved, left + from, right + from, count);
        transport.advance(count);
        from += count;
    }
}

void InstrumentCore::endBlock(std::uint32_t frames) {
    touches.elapse(*synth, frames);
    tuningMaster.follow(*synth);
    snapshot.publish(*synth);
    sequencerSnapshot.publish(*synth, recordStep, patternCounts);
    if (patternChanged) publishPattern();
    if (edited) {
        edited = false;
        noteChangeByPlayer();
    }
}

// One rule for every format, the program's with JACK's transport: following the host, the song
// runs the sequencer while it rolls, and while it stands (or where the host has no transport)
// the run switch plays the pattern at the performance's own tempo; running free, the run switch
// alone does; off, nothing does.
std::uint32_t InstrumentCore::steerSequencer(std::uint32_t wanted) {
    const PatternMode mode = patternMode();
    if (mode == PatternMode::FollowHost && transport.rolling()) {
        return transport.steer(*synth, wanted);
    }
    synth->setSequenceTempo(ownTempo);  // the host's tempo no longer counts
    const bool on = mode != PatternMode::Off && sequencerRunOn();
    if (on != synth->running) synth->setSequencerRunning(on);
    return wanted;
}

float InstrumentCore::ownValue(audio::VaParameter parameter) const {
    return valid(parameter) ? synth->ownParameterValue(parameter) : 0.0f;
}

float InstrumentCore::playingValue(audio::VaParameter parameter) const {
    return valid(parameter) ? synth->parameterValue(parameter) : 0.0f;
}

float InstrumentCore::publishedValue(audio::VaParameter parameter) const {
    if (!valid(parameter)) return 0.0f;
    float values[audio::kParameterCount];
    snapshot.read(values);
    return values[audio::parameterIndex(parameter)];
}

void InstrumentCore::savePerformance(formats::PatchContents& into) const {
    const std::lock_guard<std::mutex> lock(saving);
    into = *performance;
    patternForSaving.refresh();
    patternForSaving.front().copyInto(into);
    float values[audio::kParameterCount];
    snapshot.read(values);
    for (int p = 0; p < audio::kParameterCount; ++p) {
        into.parameters[p] = values[p];
        into.hasParameter[p] = true;
    }
}

bool InstrumentCore::stagePerformance(std::string_view text) {
    stagedReady = parseSavedPerformance(text, *staged);
    return stagedReady;
}

void InstrumentCore::adoptStagedPerformance() {
    if (!stagedReady) return;
    stagedReady = false;
    adoptPerformance(*staged);
}

// Everything here is fixed in size or fits the room reserved for it: the playing thread may load.
void InstrumentCore::adoptPerformance(const formats::PatchContents& loaded) {
    synth->setSequenceTempo(ownTempo);  // a performance without a tempo keeps the present one
    formats::applyPerformance(loaded, *synth);
    if (loaded.hasName) {
        name.assign(loaded.name, 0, std::min(loaded.name.size(), formats::kMaxPatchNameBytes));
        ++nameCount;
    }
    ownTempo = synth->tempo;
    // The load stopped the sequencer, which closed the engine's touches; the host's transport
    // starts it again in the next block.
    touches.clear(*synth);
    snapshot.publish(*synth);
    publishPattern();
}

void InstrumentCore::rename(std::string_view newName) {
    name.assign(newName.substr(0, formats::kMaxPatchNameBytes));
    ++nameCount;
    publishPattern();
}

void InstrumentCore::editSequence(const SequenceEdit& edit) {
    using Kind = SequenceEdit::Kind;
    using Command = host::EngineCommand::Kind;
    host::EngineCommand command;
    command.step = edit.step;
    command.note = edit.note;
    command.velocity = edit.velocity;
    switch (edit.kind) {
        case Kind::SetStepNote:
            command.kind = Command::SetStepNote;
            break;
        case Kind::TransposeStep:
            command.kind = Command::TransposeStep;
            break;
        case Kind::ClearStep:
            command.kind = Command::ClearStep;
            break;
        case Kind::SetLength:
            command.kind = Command::SetLength;
            break;
        case Kind::ClearSequence:
            command.kind = Command::ClearSequence;
            break;
        // Recording and the own tempo are the plugin's: where it records to and what plays
        // where no host transport leads.
        case Kind::SetRecording:
            synth->setSequencerRecording(edit.note != 0);
            recordStep = std::clamp(edit.step, 0, synth->sequenceLength - 1);
            patternChanged = true;
            return;
        case Kind::SetTempo:
            // Plays from the next chunk wherever the host's transport does not lead.
            ownTempo = float(std::clamp(edit.note, SequenceEdit::kLowestTempo,
                                        SequenceEdit::kHighestTempo)) /
                       100.0f;
            markEdited();
            return;
    }
    host::applyCommand(*synth, command);
    markEdited();
}

void InstrumentCore::publishPattern() {
    patternForSaving.back().capture(*synth, ownTempo, name);
    patternForSaving.publish();
    patternCounts.count(*synth);
    patternChanged = false;
}

}  // namespace plugin
