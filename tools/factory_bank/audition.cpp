/*
 * Renders a design offline to interleaved stereo and reduces the result to a report. Each
 * performance builds its own Take, so no note, tail or setting carries over from one to the next.
 * Note events are sent between calls to run, which appends the audio that follows them, and the
 * finished buffer is moved out at the end. The report combines the design's audition with a
 * six-note chord that tests headroom.
 */
#include "tools/factory_bank/audition.h"

#include <algorithm>
#include <memory>

namespace factory {

namespace {

constexpr int kBlock = 256;

class Take {
public:
    explicit Take(int designIndex)
        : synth(std::make_unique<audio::VirtualAnalogSynth>(kAuditionRate)) {
        buildDesign(designIndex, *synth);
    }
    // Time is rounded up to whole blocks: 0.01 s is 480 frames, which renders two blocks or 512
    // frames. A duration of zero adds nothing.
    void run(double seconds) {
        for (long frames = long(seconds * kAuditionRate); frames > 0; frames -= kBlock) {
            const std::size_t at = out.size();
            // Two floats per frame. The resize may move the buffer, so the write position is kept
            // as an index and data() is read afterwards.
            out.resize(at + 2 * kBlock);
            synth->render(out.data() + at, kBlock);
        }
    }
    audio::VirtualAnalogSynth& engine() { return *synth; }
    // Moves the buffer out, so this has to be the last call on a Take.
    std::vector<float> take() { return std::move(out); }

private:
    std::unique_ptr<audio::VirtualAnalogSynth> synth;
    std::vector<float> out;
};

// A negative note is a rest, so a pattern of rests alone counts as no sequence.
bool hasSequence(const audio::VirtualAnalogSynth& synth) {
    for (int step = 0; step < synth.sequenceLength; ++step)
        if (synth.sequenceStep(step).note >= 0) return true;
    return false;
}

// Root, fifth, octave, minor third, fifth, root, minor seventh, octave: 0.3 s apart, each held
// for 0.2 s, then a second for the tails.
std::vector<float> playPhrase(int designIndex) {
    Take take(designIndex);
    const int root = design(designIndex).previewNote;
    for (const int interval : {0, 7, 12, 3, 7, 0, 10, 12}) {
        take.engine().noteOn(root + interval, interval == 0 ? 112 : 96);
        take.run(0.2);
        take.engine().noteOff(root + interval);
        take.run(0.1);
    }
    take.run(1.0);
    return take.take();
}

std::vector<float> playSequence(int designIndex) {
    Take take(designIndex);
    audio::VirtualAnalogSynth& synth = take.engine();
    if (!hasSequence(synth)) return {};
    synth.setSequencerRunning(true);
    // A step is a quarter of a beat, 60 / tempo / 4 = 15 / tempo seconds; 16 steps at 126 bpm last
    // about 1.9 s.
    take.run(double(synth.sequenceLength) * 15.0 / double(synth.tempo));
    // Stopped before the tail is rendered, or the pattern would play on into it.
    synth.setSequencerRunning(false);
    take.run(1.0);
    return take.take();
}

}  // namespace

std::vector<float> playChord(int designIndex, const std::vector<int>& notes, double holdSeconds,
                             double tailSeconds) {
    Take take(designIndex);
    for (const int note : notes) {
        take.engine().noteOn(note, 100);
        take.run(0.01);
    }
    take.run(holdSeconds);
    for (const int note : notes)
        take.engine().noteOff(note);
    take.run(tailSeconds);
    return take.take();
}

std::vector<float> playAudition(int designIndex) {
    switch (design(designIndex).audition) {
        case Audition::Sequence:
            return playSequence(designIndex);
        case Audition::Phrase:
            return playPhrase(designIndex);
        case Audition::Chord:
            // Leaves the switch for the chord below, which also serves as the result for a value
            // outside the enum.
            break;
    }
    return playChord(designIndex, {60, 64, 67}, 2.0, 1.0);
}

AuditionReport auditionReport(int designIndex) {
    AuditionReport report;
    const std::vector<float> audition = playAudition(designIndex);
    report.audition = measureAudition(audition, kAuditionRate);
    // A chord design has already played these three notes as its audition, so its peak is reused
    // instead of rendering them again.
    report.chordPeakDb = design(designIndex).audition == Audition::Chord
                             ? report.audition.peakDb
                             : peakDb(playChord(designIndex, {60, 64, 67}, 1.5, 0.5));
    const std::vector<float> six = playChord(designIndex, {48, 52, 55, 60, 64, 67}, 1.5, 0.5);
    report.sixPeakDb = peakDb(six);
    report.sixClipped = clippedShare(six);
    report.dc = std::max(report.audition.dc, largestMeanPerSecond(six, kAuditionRate));
    report.lowShare = std::max(report.audition.lowShare, shareBelow(six, kAuditionRate, 20.0));
    return report;
}

}  // namespace factory
