/*
 * Ties the sequencer to MIDI clock in both directions. Before a render, waiting messages go to the
 * follower, which may move the sequencer; the sender's schedule is computed after that, so that it
 * reflects the new state. When the output is changed, the sender stops first and starts again once
 * the new output is open.
 */
#include "app/midi/midi_clock.h"

#include <cctype>

#include "app/core/app_lock_release.h"
#include "app/core/status_words.h"

namespace app {

namespace {

constexpr std::uint32_t kClockMessageMs = 2200;

}  // namespace

void MidiClock::beforeRender(std::uint64_t frames) {
    const std::int64_t now = midi::steadyNanoseconds();
    midi::MidiClockMessage message;
    while (ports.midi.pollClock(message))
        clockFollower.receive(message, synth, now, frames);
    clockFollower.beforeRender(synth, now, frames);
    if (!clockSender.active()) return;
    // What is rendered now is heard one buffer later, and so is the step it starts.
    const double rate = static_cast<double>(synth.outputSampleRate());
    ClockSchedule schedule;
    // While an outside clock is followed the schedule says not running, so that clock is not sent
    // on.
    schedule.running = synth.running && !clockFollower.following();
    const double untilStep = static_cast<double>(frames) + synth.samplesUntilNextStep();
    // At 48000 Hz, 480 frames plus 240 samples to the next step make 720 / 48000, or 15 ms after
    // now.
    schedule.nextStep = now + static_cast<std::int64_t>(untilStep / rate * 1e9);
    // A step is a quarter of a beat, 15 / tempo seconds: 125 ms at 120 BPM.
    schedule.stepLength = static_cast<std::int64_t>(15.0 / static_cast<double>(synth.tempo) * 1e9);
    clockSender.publish(schedule);
}

void MidiClock::cycleClockOutput() {
    const AppLockRelease release(appLock);
    clockSender.stop();  // a running sequencer is told to stop on the output it had
    if (!ports.midiReady) {
        clockOutput = -1;
        status.post("MIDI UNAVAILABLE // RECONNECT AND PRESS MIDI", kClockMessageMs);
        return;
    }
    midi::MidiService& service = ports.midi;
    service.refreshDevices();
    ports.takeServiceSelection();
    const int count = static_cast<int>(service.outputNames().size());
    // With two outputs the index runs −1, 0, 1, −1; with none it stays −1.
    clockOutput = clockOutput + 1 < count ? clockOutput + 1 : -1;
    if (clockOutput < 0) {
        service.setOutputEnabled(false);
        status.post("CLOCK OUT // OFF", kClockMessageMs);
        return;
    }
    service.selectOutput(clockOutput);
    service.setOutputEnabled(true);
    // Whether the output opened is read back here; after a failure, −1 makes the next press begin
    // at the first output.
    if (!service.outputEnabled()) {
        clockOutput = -1;
        status.post("CLOCK OUT FAILED // TRY AGAIN", kClockMessageMs);
        return;
    }
    clockSender.start(service);
    status.post("CLOCK OUT // " + upperCase(service.outputNames()[clockOutput]), kClockMessageMs);
}

void MidiClock::stopOutput() {
    clockSender.stop();
    clockOutput = -1;
}

}  // namespace app
