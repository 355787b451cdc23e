// Reading the host's time:Position and placing the sequencer's steps on its grid.
#include "lv2/host_transport.h"

#include <algorithm>
#include <cmath>

#include <lv2/atom/util.h>
#include <lv2/time/time.h>

#include "lv2/event_sequence.h"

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

bool HostTransport::isPosition(const LV2_Atom* atom) const {
    if (atom->type != urids.atomObject && atom->type != urids.atomBlank) return false;
    return reinterpret_cast<const LV2_Atom_Object*>(atom)->body.otype == urids.position;
}

// Hosts differ in the number types they send; any of the four will do, at any alignment.
bool HostTransport::number(const LV2_Atom* atom, double& value) const {
    if (atom == nullptr) return false;
    if (atom->type == urids.atomFloat && atom->size >= sizeof(float)) {
        value = atomBody<float>(atom);
    } else if (atom->type == urids.atomDouble && atom->size >= sizeof(double)) {
        value = atomBody<double>(atom);
    } else if (atom->type == urids.atomInt && atom->size >= sizeof(std::int32_t)) {
        value = atomBody<std::int32_t>(atom);
    } else if (atom->type == urids.atomLong && atom->size >= sizeof(std::int64_t)) {
        value = static_cast<double>(atomBody<std::int64_t>(atom));
    } else {
        return false;
    }
    return std::isfinite(value);
}

void HostTransport::readPosition(const LV2_Atom_Object* position, float ownTempo) {
    const LV2_Atom* bar = nullptr;
    const LV2_Atom* barBeat = nullptr;
    const LV2_Atom* beat = nullptr;
    const LV2_Atom* unit = nullptr;
    const LV2_Atom* perBar = nullptr;
    const LV2_Atom* perMinute = nullptr;
    const LV2_Atom* frame = nullptr;
    const LV2_Atom* newSpeed = nullptr;
    lv2_atom_object_get(position, urids.bar, &bar, urids.barBeat, &barBeat, urids.beat, &beat,
                        urids.beatUnit, &unit, urids.beatsPerBar, &perBar, urids.beatsPerMinute,
                        &perMinute, urids.frame, &frame, urids.speed, &newSpeed, 0);
    if (!heard) beatsPerMinute = ownTempo;
    heard = true;
    double value = 0.0;
    if (number(perMinute, value) && value > 0.0) beatsPerMinute = value;
    if (number(unit, value) && value >= 1.0) beatUnit = value;
    if (number(perBar, value) && value > 0.0) beatsPerBar = value;
    if (number(newSpeed, value)) speed = value;

    double barNumber = 0.0;
    double frameNumber = 0.0;
    if (number(barBeat, value)) {
        if (!number(bar, barNumber)) barNumber = std::floor(beats / beatsPerBar);
        beats = barNumber * beatsPerBar + value;
    } else if (number(beat, value)) {
        beats = value;
    } else if (number(frame, frameNumber)) {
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
