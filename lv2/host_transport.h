// The host's transport (time:Position) and the sequencer following it: the pattern runs while the
// host rolls, at the host's tempo, with step 1 on the first bar of the song and every bar a
// multiple of the pattern's length after it (a step is a sixteenth note). Between the host's
// position events the position is carried forward frame by frame.
#pragma once

#include <cstdint>

#include <lv2/urid/urid.h>

#include "audio/virtual_analog_synth.h"
#include "lv2/atom_reader.h"

namespace plugin {

class HostTransport {
public:
    HostTransport(double sampleRate, LV2_URID_Map* map);

    bool isPosition(const AtomRef& atom) const;
    // Takes in what a position event says; fields it leaves out, or gives in a form that is no
    // number, keep their last values. Without a tempo from the host the performance's own tempo
    // counts, in 4/4.
    void readPosition(const AtomRef& position, float ownTempo);
    // The host has sent a position at least once: from then on it runs the sequencer.
    bool present() const { return heard; }
    bool rolling() const;
    // Before rendering from this point: starts, stops and places the sequencer's steps on the
    // host's grid. Returns how many of the wanted frames may render before the next check, which
    // is due just after the coming step boundary.
    std::uint32_t steer(audio::VirtualAnalogSynth& synth, std::uint32_t wanted);
    // Carries the position forward over rendered frames.
    void advance(std::uint32_t frames);

private:
    struct Urids {
        LV2_URID atomObject;
        LV2_URID atomBlank;
        LV2_URID atomInt;
        LV2_URID atomLong;
        LV2_URID atomFloat;
        LV2_URID atomDouble;
        LV2_URID position;
        LV2_URID bar;
        LV2_URID barBeat;
        LV2_URID beat;
        LV2_URID beatUnit;
        LV2_URID beatsPerBar;
        LV2_URID beatsPerMinute;
        LV2_URID frame;
        LV2_URID speed;
    };

    // What a position event says, field by field; a field it leaves out stays empty (type 0).
    struct Fields {
        AtomRef bar;
        AtomRef barBeat;
        AtomRef beat;
        AtomRef beatUnit;
        AtomRef beatsPerBar;
        AtomRef beatsPerMinute;
        AtomRef frame;
        AtomRef speed;
    };

    AtomRef* field(Fields& fields, std::uint32_t key) const;
    bool number(const AtomRef& atom, double& value) const;
    double stepsPerBeat() const { return 16.0 / beatUnit; }
    // Quarter notes per minute at the current speed: the sequencer's tempo.
    double sequencerTempo() const { return beatsPerMinute * speed * 4.0 / beatUnit; }

    Urids urids;
    double sampleRate;
    bool heard = false;
    double beats = 0.0;  // song position in the host's beats, bar 1 beat 1 being 0
    double beatsPerMinute = 120.0;
    double beatsPerBar = 4.0;
    double beatUnit = 4.0;
    double speed = 0.0;
};

}  // namespace plugin
