// The engine host: commands applied at a block's start land exactly as direct calls would, the
// snapshot is always one whole moment, a lent performance comes back, and the audio side allocates
// nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "formats/patch_file.h"
#include "host/engine_host.h"
#include "rt/triple_buffer.h"
#include "tests/allocation_counter.h"

namespace {

using audio::VaParameter;
using audio::VirtualAnalogSynth;
using host::EngineCommand;
using host::EngineHost;
using Kind = EngineCommand::Kind;

constexpr int kRate = 48000;
// Frames per render call. Each frame takes two floats, so the buffers below hold 2 * kBlock
// values.
constexpr int kBlock = 256;

// The arguments after the kind are positional: parameter, value, note, velocity, step. So
// (SetStepNote, 0, 0, 62, 90, 1) puts note 62 at velocity 90 on step 1. The performance pointer is
// not covered and has to be set on the result.
EngineCommand command(Kind kind, std::int32_t parameter = 0, float value = 0.0f,
                      std::int32_t note = 0, std::int32_t velocity = 0, std::int32_t step = 0) {
    EngineCommand c;
    c.kind = kind;
    c.parameter = parameter;
    c.value = value;
    c.note = note;
    c.velocity = velocity;
    c.step = step;
    return c;
}

// A performance with a sequence, locks and motion, as a file would give it.
std::unique_ptr<formats::PatchContents> samplePerformance() {
    // Tempo, length, parameters and motion each carry a has flag beside the value, and both are
    // set together here. Steps have no such flag.
    auto contents = std::make_unique<formats::PatchContents>();
    contents->tempo = 133.0f;
    contents->hasTempo = true;
    contents->length = 32;
    contents->hasLength = true;
    contents->parameters[int(VaParameter::FilterCutoff)] = 0.27f;
    contents->hasParameter[int(VaParameter::FilterCutoff)] = true;
    // Every third step from 0 to 30 gets a note that wraps within one octave: step 15 gives 48 + 3
    // = 51.
    for (int step = 0; step < 32; step += 3)
        contents->steps[step].note = 48 + step % 12;
    // Step 4 is not a multiple of three, so this lock sits on a step that was given no note above.
    contents->steps[4].locks[int(VaParameter::FilterResonance)] = 0.8f;
    // The lane is a ramp from 0 to 96/97 that restarts every 97 points, so neighbouring points
    // differ and the values stay below 1.
    for (int point = 0; point < formats::PatchContents::kLaneLength; ++point)
        contents->motion[int(VaParameter::FilterCutoff)][point] = (point % 97) / 97.0f;
    contents->hasMotion[int(VaParameter::FilterCutoff)] = true;
    return contents;
}

// One entry of the comparison: the commands go through the host, while direct makes the matching
// calls on a second synth. Both sides must list the same changes in the same order, or the
// rendered blocks part.
struct Change {
    const char* what;
    std::vector<EngineCommand> commands;
    std::function<void(VirtualAnalogSynth&)> direct;
};

// Every kind of command, each with the direct calls it stands for.
std::vector<Change> everyChange(const formats::PatchContents* performance) {
    const int cutoff = int(VaParameter::FilterCutoff);
    const int resonance = int(VaParameter::FilterResonance);
    EngineCommand apply = command(Kind::ApplyPerformance);
    // Only the raw pointer travels in the command. The caller keeps ownership and must keep the
    // contents alive until the host has handed the pointer back.
    apply.performance = performance;
    // The order of the entries matters, because they are applied one after another to the same
    // synth. The knob touched in the third entry is released in the fourth, which also relies on
    // the sequencer started in the third.
    return {
        {"a note with a setting",
         {command(Kind::SetParameter, cutoff, 0.35f), command(Kind::NoteOn, 0, 0, 60, 100)},
         [](VirtualAnalogSynth& s) {
             s.setParameterValue(VaParameter::FilterCutoff, 0.35f);
             s.noteOn(60, 100);
         }},
        {"a performance",
         {apply},
         [performance](VirtualAnalogSynth& s) { formats::applyPerformance(*performance, s); }},
        {"a touched knob recording motion",
         {command(Kind::SetRecording, 0, 0, 1), command(Kind::SetRunning, 0, 0, 1),
          command(Kind::TouchParameter, resonance), command(Kind::RecordMotion, resonance, 0.6f)},
         [](VirtualAnalogSynth& s) {
             // On and off travel in the note field: a command with note 1 stands for true here,
             // and one with note 0 for false.
             s.setSequencerRecording(true);
             s.setSequencerRunning(true);
             s.beginParameterTouch(VaParameter::FilterResonance);
             s.recordParameterMotion(VaParameter::FilterResonance, 0.6f);
         }},
        {"steps edited while running",
         {command(Kind::SetStepNote, 0, 0, 62, 90, 1), command(Kind::TransposeStep, 0, 0, 5, 0, 1),
          command(Kind::SetStepLock, cutoff, 0.9f, 0, 0, 2),
          command(Kind::ClearStep, 0, 0, 0, 0, 3), command(Kind::ReleaseParameter, resonance),
          command(Kind::SetTempo, 0, 141.0f)},
         [](VirtualAnalogSynth& s) {
             s.setSequenceStepNote(1, 62, 90);
             s.transposeSequenceStep(1, 5);
             s.setSequenceStepParameter(2, VaParameter::FilterCutoff, 0.9f);
             s.clearSequenceStep(3);
             s.endParameterTouch(VaParameter::FilterResonance);
             s.setSequenceTempo(141.0f);
         }},
        {"playing gestures",
         {command(Kind::Sustain, 0, 0, 1), command(Kind::PitchBend, 0, 1.5f),
          command(Kind::Pressure, 0, 0.4f), command(Kind::NoteOn, 0, 0, 67, 80),
          command(Kind::NoteOff, 0, 0, 67), command(Kind::SetLength, 0, 0, 48)},
         [](VirtualAnalogSynth& s) {
             s.setSustain(true);
             s.pitchBend = 1.5f;
             s.pressure = 0.4f;
             s.noteOn(67, 80);
             s.noteOff(67);
             // The length also travels in the note field, 48 in the command above.
             s.setSequenceLength(48);
         }},
        {"everything stopped",
         {command(Kind::SetRunning, 0, 0, 0), command(Kind::AllNotesOff),
          command(Kind::ClearSequence), command(Kind::SetParameter, 999, 0.5f),
          command(Kind::PitchBend, 0, NAN)},
         [](VirtualAnalogSynth& s) {
             // Parameter 999 and the NaN pitch bend have no direct call here, so the comparison
             // holds only if the host lets neither of them change the sound or the snapshot.
             s.setSequencerRunning(false);
             s.allNotesOff();
             s.clearSequence();
         }},
    };
}

// Two synths go through the same history, one by direct calls and one through the host, and must
// agree after every change in both audio and visible state.
TEST(EngineHost, CommandsLandAtTheNextBlockAsDirectCallsWould) {
    auto performance = samplePerformance();
    auto direct = std::make_unique<VirtualAnalogSynth>(kRate);
    auto hosted = std::make_unique<VirtualAnalogSynth>(kRate);
    EngineHost host(*hosted);
    std::vector<float> expected(2 * kBlock);
    std::vector<float> actual(2 * kBlock);
    for (const Change& change : everyChange(performance.get())) {
        SCOPED_TRACE(change.what);
        // All of a change's commands are queued before the next render, so they take effect
        // together at the start of block 0, where the direct synth has them too.
        for (const EngineCommand& c : change.commands)
            ASSERT_TRUE(host.post(c));
        change.direct(*direct);
        for (int block = 0; block < 40; ++block) {
            direct->render(expected.data(), kBlock);
            host.render(actual.data(), kBlock);
            // The comparison is by bytes, four to a float, so even a difference in the last bit or
            // in the sign of a zero fails.
            ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * 4))
                << "block " << block;
        }
        // The snapshot is read after the fortieth block, when the direct synth has rendered
        // exactly as many frames. Moving values such as currentStep can therefore be compared for
        // equality.
        const host::EngineSnapshot& shown = host.snapshot();
        EXPECT_EQ(direct->tempo, shown.tempo);
        EXPECT_EQ(direct->running, shown.running);
        EXPECT_EQ(direct->sequenceLength, shown.sequenceLength);
        EXPECT_EQ(direct->currentStep, shown.currentStep);
        EXPECT_EQ(direct->motionLaneCount(), shown.motionLanes);
        for (int id = 0; id < audio::kParameterCount; ++id) {
            EXPECT_EQ(direct->parameterValue(VaParameter(id)), shown.parameters[id]) << id;
            EXPECT_EQ(direct->ownParameterValue(VaParameter(id)), shown.ownParameters[id]) << id;
        }
        for (int step = 0; step < audio::kSequenceStepCount; ++step)
            EXPECT_EQ(direct->sequenceStep(step).note, shown.steps[step].note) << step;
    }
    // The pointer comes back exactly once: the first call yields the performance that was posted,
    // and the second finds nothing left to return.
    EXPECT_EQ(performance.get(), host.returnedPerformance());
    EXPECT_EQ(nullptr, host.returnedPerformance());
}

TEST(EngineHost, TheAudioSideAllocatesNothing) {
    auto performance = samplePerformance();
    auto synth = std::make_unique<VirtualAnalogSynth>(kRate);
    EngineHost host(*synth);
    std::vector<float> out(2 * kBlock);
    host.render(out.data(), kBlock);  // the first block may warm up the library's own state
    // Posting is done on this thread before the counting starts, so whatever it allocates stays
    // out of the measurement.
    for (const Change& change : everyChange(performance.get())) {
        for (const EngineCommand& c : change.commands)
            host.post(c);
    }
    std::size_t counted = 0;
    std::thread audio([&] {
        // The count is a running total, so the result is the difference across the loop. Counting
        // is switched on for this thread alone and covers just the render calls.
        const std::size_t before = probe::countedAllocations();
        probe::countAllocationsOnThisThread(true);
        for (int block = 0; block < 20; ++block)
            host.render(out.data(), kBlock);
        probe::countAllocationsOnThisThread(false);
        counted = probe::countedAllocations() - before;
    });
    // Joining first makes the plain variable counted readable here without a race.
    audio.join();
    EXPECT_EQ(0u, counted);
    // The returned pointer shows that the measured blocks really did apply the performance, so the
    // zero above covers that work as well.
    EXPECT_EQ(performance.get(), host.returnedPerformance());
}

TEST(EngineHost, AFullQueueRefusesWithoutLosingWhatItHolds) {
    auto synth = std::make_unique<VirtualAnalogSynth>(kRate);
    // With room for 8, the posts for i = 0 to 7 are held, carrying tempos 60 to 67, and the other
    // 12 are refused and counted as dropped.
    EngineHost host(*synth, 8);
    int accepted = 0;
    for (int i = 0; i < 20; ++i)
        accepted += host.post(command(Kind::SetTempo, 0, 60.0f + i)) ? 1 : 0;
    EXPECT_EQ(8, accepted);
    EXPECT_EQ(12u, host.droppedCommands());
    std::vector<float> out(2 * kBlock);
    host.render(out.data(), kBlock);
    EXPECT_EQ(67.0f, host.snapshot().tempo);  // the last one held, in order
    // The render has emptied the queue, so a post is accepted again.
    EXPECT_TRUE(host.post(command(Kind::SetTempo, 0, 90.0f)));
}

// The front end posts while the audio thread renders: what it reads moves only forward, and the
// last change always arrives.
TEST(EngineHost, AFrontEndAndTheAudioThreadNeverWaitForEachOther) {
    auto synth = std::make_unique<VirtualAnalogSynth>(kRate);
    // The queue holds 64 commands while 6000 are posted, so a post can meet a full queue. The
    // loops below then yield and try again, which keeps any change from being lost.
    EngineHost host(*synth, 64);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> out(2 * 64);
        while (!done.load(std::memory_order_acquire))
            host.render(out.data(), 64);
        // Commands may be posted after the loop's last render but before done is set. This extra
        // block picks them up: the acquire load that saw done also makes everything posted earlier
        // visible.
        host.render(out.data(), 64);
    });
    const int cutoff = int(VaParameter::FilterCutoff);
    std::uint64_t lastBlock = 0;
    float lastTempo = 0.0f;
    bool forward = true;
    for (int i = 0; i < 3000 && forward; ++i) {
        // The tempo only rises, from 130 by 0.05 a turn, so a snapshot older than the previous one
        // would show up as a drop.
        while (!host.post(command(Kind::SetTempo, 0, 130.0f + i * 0.05f)))
            std::this_thread::yield();
        while (!host.post(command(Kind::SetParameter, cutoff, i / 3000.0f)))
            std::this_thread::yield();
        const host::EngineSnapshot& shown = host.snapshot();
        // Equal values are allowed, since the audio thread may not have published between two
        // reads. Only a step backwards ends the loop.
        forward = shown.block >= lastBlock && shown.tempo >= lastTempo;
        lastBlock = shown.block;
        lastTempo = shown.tempo;
    }
    done.store(true, std::memory_order_release);
    audio.join();
    EXPECT_TRUE(forward) << "went back to block " << lastBlock << ", tempo " << lastTempo;
    const host::EngineSnapshot& last = host.snapshot();
    // The last turn is i = 2999, so the final tempo is 130 + 149.95 = 279.95.
    EXPECT_FLOAT_EQ(130.0f + 2999 * 0.05f, last.tempo);
    EXPECT_FLOAT_EQ(2999 / 3000.0f, last.ownParameters[cutoff]);
}

// A reader never sees a value that is half of one publication and half of another.
TEST(TripleBuffer, TheReaderAlwaysGetsOneWholePublication) {
    // At 128 words of 8 bytes the value is far too large for one atomic store, so a mixed
    // publication would show as unequal words.
    struct Wide {
        std::uint64_t words[128];
    };
    rt::TripleBuffer<Wide> buffer;
    constexpr std::uint64_t kPublications = 200000;
    std::thread writer([&] {
        for (std::uint64_t n = 1; n <= kPublications; ++n) {
            // The back buffer is asked for again on each turn, because publishing gives away the
            // one just filled.
            Wide& next = buffer.back();
            for (std::uint64_t& word : next.words)
                word = n;
            buffer.publish();
        }
    });
    std::uint64_t seen = 0;
    // The reader may skip publications but has to see the last one. If the final publish were
    // lost, this loop would not end.
    while (seen < kPublications) {
        if (!buffer.refresh()) continue;
        const Wide& got = buffer.front();
        for (std::uint64_t word : got.words)
            ASSERT_EQ(got.words[0], word);
        // Numbers start at 1, so the first one passes against seen = 0. Gaps are fine, but a
        // repeated or older publication fails.
        ASSERT_GT(got.words[0], seen);
        seen = got.words[0];
    }
    writer.join();
}

}  // namespace
