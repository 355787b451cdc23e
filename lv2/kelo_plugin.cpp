// One plugin instance: a block of `run` split at its events, the sequencer steered by the host's
// transport or the run switch, and the performance saved and restored as patch text.
#include "lv2/kelo_plugin.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include "lv2/atom_reader.h"
#include "lv2/plugin_state.h"
#include "lv2/plugin_uris.h"
#include "plugin/midi_input.h"
#include "plugin/port_table.h"

namespace plugin {

namespace {

constexpr const char* kNewPerformanceName = "INIT VA";
// The engine keeps its delay lines for the rate it was made for; rates beyond this are no audio
// hardware's.
constexpr double kHighestRate = 768000.0;

}  // namespace

bool KeloPlugin::supportsRate(double sampleRate) {
    return std::isfinite(sampleRate) &&
           sampleRate >= audio::VirtualAnalogSynth::kMinimumSampleRate &&
           sampleRate <= kHighestRate;
}

KeloPlugin::KeloPlugin(double sampleRate, LV2_URID_Map* map, std::uint32_t capacity)
    : stateKeys{map->map(map->handle, kPatchStateKey), map->map(map->handle, LV2_ATOM__String)},
      synth(std::make_unique<audio::VirtualAnalogSynth>(static_cast<int>(std::lround(sampleRate)))),
      performance(std::make_unique<formats::PatchContents>()),
      staged(std::make_unique<formats::PatchContents>()),
      ownTempo(synth->tempo),
      touches(sampleRate),
      transport(sampleRate, map),
      report(map),
      midiEvent(map->map(map->handle, LV2_MIDI__MidiEvent)),
      sequenceType(map->map(map->handle, LV2_ATOM__Sequence)),
      eventCapacity(capacity) {
    formats::capturePatch(*synth, kNewPerformanceName, *performance);
    snapshot.publish(*synth);
}

void KeloPlugin::connectPort(std::uint32_t port, void* data) {
    switch (port) {
        case kEventsPort:
            events = data;
            break;
        case kLeftOutPort:
            left = static_cast<float*>(data);
            break;
        case kRightOutPort:
            right = static_cast<float*>(data);
            break;
        case kNotifyPort:
            report.connect(data);
            break;
        default:
            controls.connect(port, static_cast<const float*>(data));
            break;
    }
}

// A fresh start of the sound; the performance and the host's transport stay as they were.
void KeloPlugin::activate() {
    synth->setSequencerRunning(false);
    synth->allNotesOff();
    synth->pitchBend = 0.0f;
    synth->pressure = 0.0f;
    synth->resetDelay();
    touches.clear(*synth);
    report.tellAll();
}

void KeloPlugin::run(std::uint32_t frames) {
    if (left == nullptr || right == nullptr) return;
    controls.apply(*synth, touches);
    std::uint32_t done = 0;
    SequenceReader sequence(events, eventCapacity, sequenceType);
    std::int64_t time = 0;
    AtomRef atom;
    while (sequence.next(time, atom)) {
        // Events come in time order; one outside the block plays at its edge.
        const auto at = static_cast<std::uint32_t>(std::clamp<std::int64_t>(time, done, frames));
        renderUntil(done, at);
        done = at;
        if (atom.type == midiEvent) {
            playMidiMessage(atom.body, atom.size, *synth, touches);
        } else if (transport.isPosition(atom)) {
            transport.readPosition(atom, ownTempo);
        } else if (report.isRequest(atom)) {
            report.tellAll();
        }
    }
    renderUntil(done, frames);
    touches.elapse(*synth, frames);
    snapshot.publish(*synth);
    report.write(*synth);
}

void KeloPlugin::renderUntil(std::uint32_t from, std::uint32_t to) {
    while (from < to) {
        const bool wasRunning = synth->running;
        const std::uint32_t count = steerSequencer(std::min(to - from, kChunkFrames));
        if (synth->running != wasRunning) touches.holdAgain(*synth);
        synth->render(interleaved, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            left[from + i] = interleaved[2 * i];
            right[from + i] = interleaved[2 * i + 1];
        }
        transport.advance(count);
        from += count;
    }
}

// Following the host, its transport runs the sequencer, or the run switch where it has none;
// running free, the run switch does at the performance's own tempo; off, nothing does.
std::uint32_t KeloPlugin::steerSequencer(std::uint32_t wanted) {
    const PatternMode mode = controls.patternMode();
    if (mode == PatternMode::FollowHost && transport.present()) {
        return transport.steer(*synth, wanted);
    }
    synth->setSequenceTempo(ownTempo);  // the host's tempo no longer counts
    const bool on = mode != PatternMode::Off && controls.sequencerRunOn();
    if (on != synth->running) synth->setSequencerRunning(on);
    return wanted;
}

std::string KeloPlugin::savePerformance() const {
    auto contents = std::make_unique<formats::PatchContents>(*performance);
    float values[audio::kParameterCount];
    snapshot.read(values);
    for (int p = 0; p < audio::kParameterCount; ++p) {
        contents->parameters[p] = values[p];
        contents->hasParameter[p] = true;
    }
    std::ostringstream out;
    formats::writePatch(out, *contents);
    return out.str();
}

bool KeloPlugin::restorePerformance(std::string_view text) {
    if (!parseSavedPerformance(text, *staged)) return false;
    std::string name = performance->name;
    synth->setSequenceTempo(ownTempo);  // a text without a tempo keeps the performance's
    formats::applyPatch(*staged, *synth, name);
    formats::capturePatch(*synth, name, *performance);
    ownTempo = synth->tempo;
    // The load stopped the sequencer, which closed the engine's touches; the host's transport
    // starts it again in the next block.
    touches.clear(*synth);
    controls.adoptNextValues();
    snapshot.publish(*synth);
    report.tellAll();
    return true;
}

}  // namespace plugin
