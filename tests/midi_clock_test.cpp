// MIDI clock: following an outside clock (steps on the frames of their ticks, the measured tempo,
// Start, Continue, Stop, song position, the time-out back to the sequencer's own clock), sending
// clock (the plan of Start, ticks locked to the steps, Stop), and the way in through the service
// and the application's audio callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/midi/midi_clock_follower.h"
#include "app/midi/midi_clock_sender.h"
#include "tests/app_fixture.h"
#include "tests/audio_probe.h"

namespace {

using audio::VirtualAnalogSynth;
using Kind = midi::MidiClockMessage::Kind;

constexpr int kRate = 48000;
constexpr std::uint64_t kBuffer = 256;
constexpr std::int64_t kSecond = 1'000'000'000;
// 150 BPM: 24 ticks a quarter note, 16.67 ms a tick, 100 ms a step.
constexpr double kTick150 = 60e9 / (150.0 * 24.0);

midi::MidiClockMessage message(Kind kind, double at, int position = 0) {
    midi::MidiClockMessage m;
    m.kind = kind;
    m.nanoseconds = static_cast<std::int64_t>(at);
    m.songPosition = position;
    return m;
}

// The follower and an engine with a note on every step, driven as the audio callback drives
// them: buffers of 256 frames, each taking the messages that arrived before it began.
struct ClockRig {
    std::unique_ptr<VirtualAnalogSynth> synth = probe::makeSynth(kRate);
    app::MidiClockFollower follower;
    std::vector<midi::MidiClockMessage> messages;  // in arrival order
    std::size_t delivered = 0;
    std::int64_t buffers = 0;
    double callbackJitter = 0.0;  // nanoseconds, each way
    // Callbacks meant to begin in [stallFrom, stallUntil) all begin at stallUntil: the audio
    // thread stalled and then catches up buffer after buffer.
    std::int64_t stallFrom = 0;
    std::int64_t stallUntil = 0;
    std::mt19937 random{7};
    std::vector<long> starts;  // frames at which a sequencer step started its note
    std::uint64_t newest = 0;

    ClockRig() {
        for (int step = 0; step < 64; ++step)
            synth->setSequenceStepNote(step, 48 + step % 12, 100);
    }
    long frame() const { return static_cast<long>(buffers * kBuffer); }
    // The time a buffer's callback begins, on the clock the messages are stamped with.
    std::int64_t callbackTime(std::int64_t buffer) {
        const double nominal = static_cast<double>(buffer) * kBuffer * 1e9 / kRate;
        if (nominal >= double(stallFrom) && nominal < double(stallUntil)) return stallUntil;
        std::uniform_real_distribution<double> jitter(-callbackJitter, callbackJitter);
        return static_cast<std::int64_t>(nominal + (callbackJitter > 0.0 ? jitter(random) : 0.0));
    }
    void runUntil(double seconds) {
        while (static_cast<double>(frame()) < seconds * kRate) {
            const std::int64_t now = callbackTime(buffers);
            while (delivered < messages.size() && messages[delivered].nanoseconds <= now)
                follower.receive(messages[delivered++], *synth, now, kBuffer);
            follower.beforeRender(*synth, now, kBuffer);
            for (std::uint64_t i = 0; i < kBuffer; ++i) {
                probe::render(*synth, 1);
                for (int v = 0; v < VirtualAnalogSynth::kVoiceCount; ++v) {
                    if (synth->voice(v).serial > newest) {
                        newest = synth->voice(v).serial;
                        starts.push_back(frame() + static_cast<long>(i));
                    }
                }
            }
            follower.afterRender(kBuffer);
            ++buffers;
        }
    }
    // Ticks from `first` for `count` ticks; with a period, each arrives at the end of the
    // period it was sent in, as through JACK.
    void addTicks(double first, int count, double spacing, double period = 0.0) {
        for (int k = 0; k < count; ++k) {
            double at = first + k * spacing;
            if (period > 0.0) at = std::ceil(at / period) * period;
            messages.push_back(message(Kind::Tick, at));
        }
        std::stable_sort(messages.begin(), messages.end(), [](const auto& a, const auto& b) {
            return a.nanoseconds < b.nanoseconds;
        });
    }
    // The frame at which a tick that arrived at `at` is heard: one buffer after it.
    static double heardAt(std::int64_t at) {
        return static_cast<double>(at) * kRate / 1e9 + kBuffer;
    }
};

// With steady callbacks, each step starts within a frame of its tick (plus the one buffer all
// ticks wait); with the jitter of a real system (arrival quantised to a JACK period of 5.3 ms,
// a millisecond of callback jitter) steps stay within the callback jitter of their ticks, far
// inside a video frame (16.7 ms), and the measured tempo stays at 150.
TEST(MidiClockFollower, StepsLandOnTheirTicks) {
    struct Case {
        double jackPeriod;
        double callbackJitter;
        double allowedFrames;
        double allowedBpm;
    };
    for (const Case& c : {Case{0.0, 0.0, 1.0, 0.01}, Case{256e9 / kRate, 1.0e6, 49.0, 0.3}}) {
        ClockRig rig;
        rig.callbackJitter = c.callbackJitter;
        rig.messages.push_back(message(Kind::Start, 0.09e9));
        rig.addTicks(0.1e9, 24 * 10, kTick150, c.jackPeriod);  // 4 s of clock: 40 steps
        rig.runUntil(4.05);
        std::vector<std::int64_t> stepTicks;
        for (const auto& m : rig.messages) {
            if (m.kind == Kind::Tick) stepTicks.push_back(m.nanoseconds);
        }
        ASSERT_EQ(rig.starts.size(), 40u) << c.jackPeriod;
        double worst = 0.0;
        for (std::size_t step = 0; step < rig.starts.size(); ++step) {
            const double expected = ClockRig::heardAt(stepTicks[6 * step]);
            worst = std::max(worst, std::fabs(double(rig.starts[step]) - expected));
        }
        EXPECT_LE(worst, c.allowedFrames) << c.jackPeriod;
        RecordProperty(c.jackPeriod > 0 ? "worstJitteredFrames" : "worstSteadyFrames",
                       std::to_string(worst));
        EXPECT_NEAR(rig.follower.measuredTempo(), 150.0, c.allowedBpm);
        EXPECT_NEAR(rig.synth->tempo, 150.0f, c.allowedBpm);
        EXPECT_TRUE(rig.follower.transportRunning());
    }
}

// A stalled audio thread: a step more than a step late is skipped, a later one plays as soon as
// the audio runs again, and the steps after are on their ticks again.
TEST(MidiClockFollower, AfterAStallTheStepsCatchUp) {
    ClockRig rig;
    rig.stallFrom = std::int64_t(0.49e9);
    rig.stallUntil = std::int64_t(0.79e9);
    rig.messages.push_back(message(Kind::Start, 0.05e9));
    rig.addTicks(0.1e9, 6 * 15, kTick150);
    rig.runUntil(1.6);
    // Steps 0..3 before the stall (at 0.1, 0.2, 0.3, 0.4 s); of steps 4..6 (0.5..0.7 s) only
    // the last is less than a step late when the audio runs again; then 7..14 on their ticks.
    ASSERT_EQ(rig.starts.size(), 4u + 1u + 8u);
    EXPECT_EQ(rig.synth->currentStep, 14);
    for (std::size_t k = 5; k < rig.starts.size(); ++k) {
        const double tick = 0.1e9 + double(6 * (k + 2)) * kTick150;
        EXPECT_NEAR(double(rig.starts[k]), ClockRig::heardAt(std::int64_t(tick)), 1.0) << k;
    }
}

TEST(MidiClockFollower, StopContinueAndSongPosition) {
    ClockRig rig;
    rig.messages.push_back(message(Kind::Start, 0.05e9));
    rig.addTicks(0.1e9, 6 * 5, kTick150);  // steps 0..4
    rig.messages.push_back(message(Kind::Stop, 0.1e9 + 29.5 * kTick150));
    rig.runUntil(0.7);
    EXPECT_EQ(rig.starts.size(), 5u);
    EXPECT_FALSE(rig.synth->running);
    EXPECT_FALSE(rig.follower.transportRunning());
    EXPECT_TRUE(rig.follower.following());

    // The clock goes on while stopped: no steps; then the position moves to step 9 and the
    // sequencer continues there on the next tick.
    const double restart = 0.1e9 + 60 * kTick150;
    rig.addTicks(0.1e9 + 30 * kTick150, 30, kTick150);
    rig.messages.push_back(message(Kind::SongPosition, restart - 0.5 * kTick150, 9));
    rig.messages.push_back(message(Kind::Continue, restart - 0.4 * kTick150));
    rig.addTicks(restart, 13, kTick150);
    rig.runUntil(1.35);
    ASSERT_EQ(rig.starts.size(), 8u);  // steps 9, 10 and 11
    EXPECT_NEAR(double(rig.starts[5]), ClockRig::heardAt(std::int64_t(restart)), 1.0);
    EXPECT_EQ(rig.synth->currentStep, 11);

    // Start begins again from step 0.
    const double again = restart + 13 * kTick150;
    rig.messages.push_back(message(Kind::Start, again - 0.5 * kTick150));
    rig.addTicks(again, 7, kTick150);
    rig.runUntil(1.55);
    EXPECT_EQ(rig.synth->currentStep, 1);
}

TEST(MidiClockFollower, TheSequencersOwnClockTakesOverAfterTwoSeconds) {
    ClockRig rig;
    rig.messages.push_back(message(Kind::Start, 0.05e9));
    rig.addTicks(0.1e9, 6 * 4 + 1, kTick150);  // steps 0..4, then the clock is gone
    rig.runUntil(2.0);
    EXPECT_EQ(rig.starts.size(), 5u);  // held: no step before its tick
    EXPECT_TRUE(rig.follower.following());
    rig.runUntil(3.0);
    EXPECT_FALSE(rig.follower.following());
    EXPECT_TRUE(rig.synth->running);
    // From the take-over on, steps come every 100 ms by the measured tempo.
    ASSERT_GE(rig.starts.size(), 10u);
    const long spacing = rig.starts.back() - rig.starts[rig.starts.size() - 2];
    EXPECT_NEAR(double(spacing), 4800.0, 2.0);
}

TEST(MidiClockFollower, StoppedOnThePanelItWaitsForTheNextStart) {
    ClockRig rig;
    rig.messages.push_back(message(Kind::Start, 0.05e9));
    rig.addTicks(0.1e9, 6 * 20, kTick150);
    rig.runUntil(0.35);
    rig.synth->setSequencerRunning(false);  // Space on the panel
    rig.runUntil(1.0);
    EXPECT_FALSE(rig.synth->running);
    EXPECT_FALSE(rig.follower.transportRunning());
    const std::size_t before = rig.starts.size();
    rig.messages.push_back(message(Kind::Start, 0.1e9 + 120.5 * kTick150));
    rig.addTicks(0.1e9 + 121 * kTick150, 12, kTick150);
    rig.runUntil(2.4);
    EXPECT_EQ(rig.starts.size(), before + 2);
}

TEST(ClockPlan, StartTicksLockedToStepsAndStop) {
    app::ClockPlan plan;
    unsigned char status = 0;
    EXPECT_FALSE(plan.due(0, status));
    const std::int64_t step = 100'000'000;  // 150 BPM
    plan.update({true, kSecond, step});
    ASSERT_TRUE(plan.due(kSecond - 5'000'000, status));
    EXPECT_EQ(status, 0xFA);
    EXPECT_FALSE(plan.due(kSecond - 1, status));
    std::vector<std::int64_t> ticks;
    for (std::int64_t now = kSecond; now < kSecond + 2 * step; now += 100'000) {
        // The sequencer's next step as the audio thread would publish it, a little late.
        const std::int64_t boundary =
            now < kSecond + step ? kSecond + step + 300'000 : kSecond + 2 * step;
        plan.update({true, boundary, step});
        while (plan.due(now, status)) {
            EXPECT_EQ(status, 0xF8);
            ticks.push_back(now);
        }
    }
    ASSERT_EQ(ticks.size(), 12u);
    EXPECT_EQ(ticks[0], kSecond);
    EXPECT_NEAR(double(ticks[1] - ticks[0]), step / 6.0, 100'000);
    EXPECT_NEAR(double(ticks[6]), double(kSecond + step + 300'000), 100'000);  // on the step
    plan.update({false, 0, step});
    ASSERT_TRUE(plan.due(kSecond + 3 * step, status));
    EXPECT_EQ(status, 0xFC);
    EXPECT_FALSE(plan.due(kSecond + 4 * step, status));
    EXPECT_EQ(plan.nextDue(), -1);
}

// Clock bytes take their own way: not into the event queue, but through the audio callback to
// the sequencer.
TEST(MidiClockFollower, ThroughTheServiceAndTheAudioCallback) {
    auto app = makeApp();
    app->midiPorts.midiReady = true;
    app->synth.setSequenceStepNote(0, 60, 100);
    const unsigned char start[] = {0xFA};
    const unsigned char tick[] = {0xF8};
    const unsigned char quarterFrame[] = {0xF1, 0x10};
    app->midiPorts.midi.receiveOnOwnPort(start, 1);
    app->midiPorts.midi.receiveOnOwnPort(quarterFrame, 2);
    app->midiPorts.midi.receiveMessage(tick, 1);
    midi::MidiInputEvent event;
    EXPECT_FALSE(app->midiPorts.midi.pollInput(event));
    std::vector<float> buffer(2 * kBuffer);
    app->renderAudio(buffer.data(), kBuffer);
    app->renderAudio(buffer.data(), kBuffer);
    EXPECT_TRUE(app->synth.running);
    EXPECT_EQ(app->synth.currentStep, 0);
    EXPECT_TRUE(app->midiClock.clockFollower.following());
    const unsigned char stop[] = {0xFC};
    app->midiPorts.midi.receiveOnOwnPort(stop, 1);
    app->renderAudio(buffer.data(), kBuffer);
    EXPECT_FALSE(app->synth.running);
}

}  // namespace
