// The sequencer following a song's transport (a plugin host's, or a JACK server's): the pattern
// runs while the song rolls, at the song's tempo, with step 1 on the first bar of the song and
// every bar a multiple of the pattern's length after it (a step is a sixteenth note). Between the
// reports the position is carried forward frame by frame.
#pragma once

#include <cstdint>
#include <optional>

#include "audio/virtual_analog_synth.h"

namespace audio {

// What one report of the song's position says; a field the source leaves out stays empty. Values
// that are no finite number count as left out.
struct TransportReport {
    std::optional<double> bar;       // counted from 0
    std::optional<double> barBeat;   // beats into the bar
    std::optional<double> beat;      // beats into the song
    std::optional<double> beatUnit;  // 4: a beat is a quarter note
    std::optional<double> beatsPerBar;
    std::optional<double> beatsPerMinute;
    std::optional<double> frame;  // frames into the song
    std::optional<double> speed;  // 0 stopped, 1 rolling
};

class TransportFollower {
public:
    explicit TransportFollower(double sampleRate);

    // Takes in a report; fields it leaves out keep their last values. Before the first report with
    // a tempo the performance's own tempo counts, in 4/4.
    void take(const TransportReport& report, float ownTempo);
    // A report has come and the song rolls: the song runs the sequencer.
    bool rolling() const;
    // Before rendering from this point: starts, stops and places the sequencer's steps on the
    // song's grid. Returns how many of the wanted frames may render before the next check, which
    // is due just after the coming step boundary.
    std::uint32_t steer(VirtualAnalogSynth& synth, std::uint32_t wanted);
    // Carries the position forward over rendered frames.
    void advance(std::uint32_t frames);

private:
    double stepsPerBeat() const { return 16.0 / beatUnit; }
    // The song's beats per minute at the current speed, within the tempos hosts set: a host's
    // absurd tempo or speed is followed at the nearest of them, so that a step never shrinks to
    // a few frames (each step a check and a piece rendered alone) nor grows past any number.
    double followedBeatsPerMinute() const;
    // Quarter notes per minute as followed: the sequencer's tempo.
    double sequencerTempo() const { return followedBeatsPerMinute() * 4.0 / beatUnit; }

    double sampleRate;
    bool heard = false;
    double beats = 0.0;  // song position in beats, bar 1 beat 1 being 0
    double beatsPerMinute = 120.0;
    double beatsPerBar = 4.0;
    double beatUnit = 4.0;
    double speed = 0.0;
};

}  // namespace audio
