// The MIDI clock in the application: on the audio thread, clock and transport messages from
// either input drive the sequencer, and the clock sender learns when the next step will be heard;
// on the UI thread, F9 chooses the output the clock goes to.
#include <cctype>

#include "ui/app_lock_release.h"
#include "ui/status_words.h"
#include "ui/va_app.h"

namespace ui {

namespace {

constexpr std::uint32_t kClockMessageMs = 2200;

}  // namespace

void VaApp::beforeRenderMidiClock(std::uint64_t frames) {
    const std::int64_t now = midi::steadyNanoseconds();
    midi::MidiClockMessage message;
    while (midi.pollClock(message))
        clockFollower.receive(message, synth, now, frames);
    clockFollower.beforeRender(synth, now, frames);
    if (!clockSender.active()) return;
    // What is rendered now is heard one buffer later, and so is the step it starts.
    const double rate = static_cast<double>(synth.outputSampleRate());
    ClockSchedule schedule;
    schedule.running = synth.running && !clockFollower.following();
    const double untilStep = static_cast<double>(frames) + synth.samplesUntilNextStep();
    schedule.nextStep = now + static_cast<std::int64_t>(untilStep / rate * 1e9);
    schedule.stepLength = static_cast<std::int64_t>(15.0 / static_cast<double>(synth.tempo) * 1e9);
    clockSender.publish(schedule);
}

void VaApp::cycleClockOutput() {
    const AppLockRelease release(appLock);
    clockSender.stop();  // a running sequencer is told to stop on the output it had
    if (!midiReady) {
        clockOutput = -1;
        postStatus("MIDI UNAVAILABLE // RECONNECT AND PRESS MIDI", kClockMessageMs);
        return;
    }
    midi.refreshDevices();
    if (midi.inputEnabled()) selectedMidiInput = midi.selectedInput();
    const int count = static_cast<int>(midi.outputNames().size());
    clockOutput = clockOutput + 1 < count ? clockOutput + 1 : -1;
    if (clockOutput < 0) {
        midi.setOutputEnabled(false);
        postStatus("CLOCK OUT // OFF", kClockMessageMs);
        return;
    }
    midi.selectOutput(clockOutput);
    midi.setOutputEnabled(true);
    if (!midi.outputEnabled()) {
        clockOutput = -1;
        postStatus("CLOCK OUT FAILED // TRY AGAIN", kClockMessageMs);
        return;
    }
    clockSender.start(midi);
    postStatus("CLOCK OUT // " + upperCase(midi.outputNames()[clockOutput]), kClockMessageMs);
}

}  // namespace ui
