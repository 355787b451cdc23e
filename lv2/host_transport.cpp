// Reading the host's time:Position and placing the sequencer's steps on its grid.
#include "lv2/host_transport.h"

#include <algorithm>
#include <cmath>

#include <lv2/atom/atom.h>
#include <lv2/time/time.h>

namespace plugin {

namespace {

// A step of the song as a step of the pattern.
int wrap(double step, int length) {
    const double within = std::fmod(step, static_cast<double>(length));
    if (!std::isfinite(within)) return 0;
    const int index = static_cast<int>(within < 0.0 ? within + length : within);
    return std::clamp(index, 0, length - 1);
}

}  // namespace

HostTransport::HostTransport(double rate, LV2_URID_Map* map) : sampleRate(rate) {
    auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    urids = {id(LV2_ATOM__Object),         id(LV2_ATOM__Blank),    id(LV2_ATOM__Int),
             id(LV2_ATOM__Long),           id(LV2_ATOM__Float),    id(LV2_ATOM__Double),
             id(LV2_TIME__Position),       id(LV2_TIME__bar),      id(LV2_TIME__barBeat),
             id(LV2_TIME__beat),           id(LV2_TIME__beatUnit), id(LV2_TIME__beatsPerBar),
             id(LV2_TIME__beatsPerMinute), id(LV2_TIME__frame),    id(LV2_TIME__speed)};
}

bool HostTransport::isPosition(const AtomRef& atom) const {
    if (atom.type != urids.atomObject && atom.type != urids.atomBlank) return false;
    const ObjectReader object(atom);
    return object.valid() && object.objectType() == urids.position;
}

// Hosts differ in the number types they send; any of the four will do, at any alignment, with
// the body size its type has. An absent field (type 0) is no number.
bool HostTransport::number(const AtomRef& atom, double& value) const {
    if (atom.type == urids.atomFloat && atom.size == sizeof(float)) {
        value = atomBody<float>(atom);
    } else if (atom.type == urids.atomDouble && atom.size == sizeof(double)) {
        value = atomBody<double>(atom);
    } else if (atom.type == urids.atomInt && atom.size == sizeof(std::int32_t)) {
        value = atomBody<std::int32_t>(atom);
    } else if (atom.type == urids.atomLong && atom.size == sizeof(std::int64_t)) {
        value = static_cast<double>(atomBody<std::int64_t>(atom));
    } else {
        return false;
    }
    return std::isfinite(value);
}

AtomRef* HostTransport::field(Fields& fields, std::uint32_t key) const {
    if (key == urids.bar) return &fields.bar;
    if (key == urids.barBeat) return &fields.barBeat;
    if (key == urids.beat) return &fields.beat;
    if (key == urids.beatUnit) return &fields.beatUnit;
    if (key == urids.beatsPerBar) return &fields.beatsPerBar;
    if (key == urids.beatsPerMinute) return &fields.beatsPerMinute;
    if (key == urids.frame) return &fields.frame;
    if (key == urids.speed) return &fields.speed;
    return nullptr;
}

void HostTransport::readPosition(const AtomRef& position, float ownTempo) {
    ObjectReader object(position);
    if (!object.valid() || object.objectType() != urids.position) return;
    Fields fields;
    std::uint32_t key = 0;
    AtomRef atom;
    while (object.next(key, atom)) {
        AtomRef* slot = field(fields, key);
        if (slot != nullptr && slot->body == nullptr) *slot = atom;  // the first of a key counts
    }
    if (!heard) beatsPerMinute = ownTempo;
    heard = true;
    double value = 0.0;
    if (number(fields.beatsPerMinute, value) && value > 0.0) beatsPerMinute = value;
    if (number(fields.beatUnit, value) && value >= 1.0) beatUnit = value;
    if (number(fields.beatsPerBar, value) && value > 0.0) beatsPerBar = value;
    if (number(fields.speed, value)) speed = value;

    double barNumber = 0.0;
    double frameNumber = 0.0;
    if (number(fields.barBeat, value)) {
        if (!number(fields.bar, barNumber)) barNumber = std::floor(beats / beatsPerBar);
        beats = barNumber * beatsPerBar + value;
    } else if (number(fields.beat, value)) {
        beats = value;
    } else if (number(fields.frame, frameNumber)) {
        beats = frameNumber / sampleRate * beatsPerMinute / 60.0;
    }
}

bool HostTransport::rolling() const {
    return heard && speed > 0.0 && beatsPerMinute > 0.0;
}

std::uint32_t HostTransport::steer(audio::VirtualAnalogSynth& synth, std::uint32_t wanted) {
    if (!rolling()) {
        if (synth.running) synth.setSequencerRunning(false);
        return wanted;
    }
    synth.setSequenceTempo(static_cast<float>(sequencerTempo()));
    const double framesPerStep = sampleRate * 15.0 / sequencerTempo();
    const int length = synth.sequenceLength;
    const double step = beats * stepsPerBeat();

    // The coming boundary; one that passed less than a frame ago still counts as coming, so its
    // step starts now rather than being skipped.
    double next = std::ceil(step - 1.0 / framesPerStep);
    double until = std::max(0.0, (next - step) * framesPerStep);
    if (synth.running && synth.currentStep == wrap(next, length) && until <= 1.0) {
        // The engine started that step a fraction of a frame early: it is the one playing.
        next += 1.0;
        until += framesPerStep;
    }
    synth.alignSequencer(wrap(next, length), until);
    const double check = std::floor(until) + 1.0;
    return check < wanted ? static_cast<std::uint32_t>(check) : wanted;
}

void HostTransport::advance(std::uint32_t frames) {
    if (rolling()) beats += frames * beatsPerMinute * speed / 60.0 / sampleRate;
}

}  // namespace plugin
