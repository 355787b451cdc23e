// The sequencer following a song's transport, rendered between the follower's checks as the
// plugins' core renders it: steps on the song's grid at its tempo, also beyond the sequencer's own
// range, and a host's absurd tempo (too fast or slow for any song, not a number, negative,
// subnormal) followed at the nearest a host sets, so that such a block does no more work than a
// block of the fastest song: no more checks (each a piece the engine renders alone) and no more
// steps started.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/transport_follower.h"
#include "tests/audio_probe.h"

namespace {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kBlock = 250;  // 192 blocks a second
constexpr long kBlocks = long(kRate) / kBlock;
constexpr std::uint32_t kChunk = 256;  // the most the plugins' core renders between checks

struct Work {
    long checks = 0;  // the follower's steering, each followed by a render
    long notes = 0;   // notes the pattern started
};

// A second of a song rolling at `tempo` in 4/4 (`speed` times as fast, where the song says so),
// reported at the start of every block as a plugin host reports it: the tempo and the position
// in beats, which a host counts at that tempo too. Every step of the pattern holds a note.
Work follow(double tempo, double speed = 1.0) {
    auto synth = probe::makeSynth(int(kRate));
    for (int step = 0; step < 16; ++step)
        synth->setSequenceStepNote(step, 60, 100);
    audio::TransportFollower follower(kRate);
    Work work;
    std::uint64_t newest = 0;
    for (std::uint64_t played = 0; played < std::uint64_t(kRate); played += kBlock) {
        audio::TransportReport report;
        report.speed = speed;
        report.beatsPerMinute = tempo;
        report.beatsPerBar = 4.0;
        report.beatUnit = 4.0;
        report.beat = double(played) / kRate * tempo * speed / 60.0;
        follower.take(report, 120.0f);
        for (std::uint32_t from = 0; from < kBlock;) {
            const std::uint32_t count = follower.steer(*synth, std::min(kBlock - from, kChunk));
            probe::render(*synth, count);
            follower.advance(count);
            from += count;
            ++work.checks;
            for (int v = 0; v < audio::VirtualAnalogSynth::kVoiceCount; ++v) {
                if (synth->voice(v).serial > newest) {
                    newest = synth->voice(v).serial;
                    ++work.notes;
                }
            }
        }
    }
    return work;
}

TEST(TransportFollower, ASongPlaysItsStepsAtItsTempo) {
    for (const double tempo : {15.0, 30.0, 120.0, 300.0, 600.0, 990.0}) {
        SCOPED_TRACE(tempo);
        const Work work = follow(tempo);
        // A sixteenth note a step: tempo / 15 steps a second, the first on the song's start.
        EXPECT_EQ(work.notes, long(tempo / 15.0));
        // One check a block, and at most two more at each step's start.
        EXPECT_LE(work.checks, kBlocks + 2 * work.notes);
    }
}

TEST(TransportFollower, AnAbsurdTempoCostsNoMoreThanTheFastestSong) {
    constexpr long kFastestSteps = 1000 / 15;  // a second's steps at the fastest song's tempo
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double tempo;
        double speed;
    };
    const Case cases[] = {
        {"1e300 BPM", 1e300, 1.0},
        {"a million BPM", 1e6, 1.0},
        {"the largest number", std::numeric_limits<double>::max(), 1.0},
        {"infinite", kInfinity, 1.0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 1.0},
        {"negative", -120.0, 1.0},
        {"subnormal", std::numeric_limits<double>::denorm_min(), 1.0},
        {"1e-300 BPM", 1e-300, 1.0},
        {"a song 1e300 times its speed", 120.0, 1e300},
        {"a song at a subnormal speed", 120.0, std::numeric_limits<double>::denorm_min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Work work = follow(c.tempo, c.speed);
        // A song whose position runs ahead of the tempo followed places the coming step anew
        // every block, which may start a step early now and then, never every frame.
        EXPECT_LE(work.notes, 2 * kFastestSteps);
        EXPECT_LE(work.checks, kBlocks + 4 * kFastestSteps);
    }
}

}  // namespace
