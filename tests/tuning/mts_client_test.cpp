// Following an MTS-ESP master, through a stand-in of its library that the test controls: the
// program's engine host and the plugins' core register as clients, play the master's frequency
// for every key, note by note and as it changes, leave the keys it filters silent, and go back to
// the performance's own tuning when the master goes. Without the library nothing changes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "formats/patch_file.h"
#include "host/engine_host.h"
#include "plugin/instrument_core.h"
#include "tests/allocation_counter.h"
#include "tests/tuning/tuning_probe.h"

namespace {

using namespace tuning_probe;

constexpr double kToleranceCents = 0.1;

// The stand-in's controls, from the same library the client loads.
class StandIn {
public:
    StandIn() {
        ::setenv(host::MtsEspClient::kLibraryVariable, KELO_TEST_MTS_LIBRARY, 1);
        library = dlopen(KELO_TEST_MTS_LIBRARY, RTLD_NOW);
        EXPECT_NE(library, nullptr) << dlerror();
        reset = find<void (*)()>("keloTestReset");
        setMaster = find<void (*)(bool)>("keloTestSetMaster");
        setFrequency = find<void (*)(int, double)>("keloTestSetFrequency");
        setFiltered = find<void (*)(int, bool)>("keloTestSetFiltered");
        clients = find<int (*)()>("keloTestClients");
        reset();
    }
    ~StandIn() {
        reset();
        ::unsetenv(host::MtsEspClient::kLibraryVariable);
        dlclose(library);
    }

    void (*reset)() = nullptr;
    void (*setMaster)(bool) = nullptr;
    void (*setFrequency)(int, double) = nullptr;
    void (*setFiltered)(int, bool) = nullptr;
    int (*clients)() = nullptr;

private:
    template <typename F>
    F find(const char* name) {
        return reinterpret_cast<F>(dlsym(library, name));
    }
    void* library = nullptr;
};

host::EngineCommand noteOn(int key) {
    host::EngineCommand command;
    command.kind = host::EngineCommand::Kind::NoteOn;
    command.note = key;
    command.velocity = 100;
    return command;
}

std::vector<float> render(host::EngineHost& host, std::size_t frames) {
    std::vector<float> out(2 * frames);
    for (std::size_t done = 0; done < frames; done += 256)
        host.render(out.data() + 2 * done, std::min<std::size_t>(256, frames - done));
    return out;
}

TEST(MtsEsp, TheProgramFollowsTheMastersTuningKeyByKeyAndAsItChanges) {
    StandIn standIn;
    auto synth = probe::makeSynth();
    setSinePatch(*synth);
    synth->setTuning(*tuning(nineteenEqualText()));
    {
        host::EngineHost host(*synth);
        EXPECT_EQ(standIn.clients(), 1);
        host.post(noteOn(72));
        // No master yet: the performance's own tuning plays.
        EXPECT_NEAR(cents(measuredHz(render(host, probe::kRate)), 440.0 * std::pow(2.0, 3 / 19.0)),
                    0.0, kToleranceCents);

        standIn.setFrequency(72, 500.0);
        standIn.setMaster(true);
        render(host, 256);
        EXPECT_NEAR(cents(measuredHz(render(host, probe::kRate)), 500.0), 0.0, kToleranceCents);
        // The master retunes the held note.
        standIn.setFrequency(72, 512.5);
        render(host, 256);
        EXPECT_NEAR(cents(measuredHz(render(host, probe::kRate)), 512.5), 0.0, kToleranceCents);

        // A key the master filters starts nothing; the others play its frequencies.
        host.post({host::EngineCommand::Kind::AllNotesOff});
        standIn.setFiltered(60, true);
        render(host, 256);
        host.post(noteOn(60));
        EXPECT_EQ(probe::peak(render(host, 4800)), 0.0);
        standIn.setFrequency(61, 200.0);
        host.post(noteOn(61));
        EXPECT_NEAR(cents(measuredHz(render(host, probe::kRate)), 200.0), 0.0, kToleranceCents);

        // The master goes: the performance's own tuning again.
        standIn.setMaster(false);
        render(host, 256);
        EXPECT_NEAR(cents(measuredHz(render(host, probe::kRate)), 440.0 * std::pow(2.0, -8 / 19.0)),
                    0.0, kToleranceCents);
        EXPECT_FALSE(synth->followsOutsideTuning());
    }
    EXPECT_EQ(standIn.clients(), 0);
    EXPECT_TRUE(synth->tuning().hasScale) << "the master's tuning is never the performance's";
}

TEST(MtsEsp, ThePluginsFollowTheMaster) {
    StandIn standIn;
    plugin::InstrumentCore core(48000.0);
    EXPECT_EQ(standIn.clients(), 1);
    auto sine = probe::makeSynth();
    setSinePatch(*sine);
    std::ostringstream patch;
    formats::writePatch(patch, *sine, "SINE");
    ASSERT_TRUE(core.stagePerformance(patch.str()));
    core.adoptStagedPerformance();
    standIn.setFrequency(64, 333.0);
    standIn.setMaster(true);
    std::vector<float> left(probe::kRate);
    std::vector<float> right(probe::kRate);
    core.endBlock(0);
    core.noteOn(64, 100);
    for (int done = 0; done < probe::kRate; done += 480) {
        core.render(left.data(), right.data(), done, done + 480);
        core.endBlock(480);
    }
    EXPECT_NEAR(cents(probe::zeroCrossingHz(left, probe::kRate, probe::kRate / 10), 333.0), 0.0,
                kToleranceCents);
    // A new engine for another rate takes the master's tuning up at once.
    ASSERT_TRUE(core.activate(44100.0));
    core.noteOn(64, 100);
    left.resize(44100);
    right.resize(44100);
    core.render(left.data(), right.data(), 0, 44100);
    EXPECT_NEAR(cents(probe::zeroCrossingHz(left, 44100, 4410), 333.0), 0.0, kToleranceCents);
}

// The audio side takes a performance with the largest tuning there is and follows a master that
// changes its frequencies every block, without one allocation.
TEST(MtsEsp, TuningChangesAllocateNothingOnTheAudioSide) {
    StandIn standIn;
    auto synth = probe::makeSynth();
    host::EngineHost host(*synth);
    auto performance = std::make_unique<formats::PatchContents>();
    formats::capturePatch(*synth, "WIDE", *performance);
    auto scale = std::make_unique<audio::Scale>();
    scale->count = audio::kMaxScalePitches;
    for (int index = 0; index < scale->count; ++index)
        scale->pitches[index] = {1200.0 * (index + 1) / scale->count, 0, 0};
    performance->tuning.set(scale.get(), nullptr);
    std::vector<float> out(2 * 256);
    host.render(out.data(), 256);  // the first block may warm up the library's own state
    host::EngineCommand apply;
    apply.kind = host::EngineCommand::Kind::ApplyPerformance;
    apply.performance = performance.get();
    host.post(apply);
    host.post(noteOn(60));
    standIn.setMaster(true);
    const std::size_t before = probe::countedAllocations();
    probe::countAllocationsOnThisThread(true);
    for (int block = 0; block < 20; ++block) {
        standIn.setFrequency(60, 300.0 + block);
        standIn.setFiltered(61 + block, true);
        host.render(out.data(), 256);
    }
    probe::countAllocationsOnThisThread(false);
    EXPECT_EQ(probe::countedAllocations() - before, 0u);
    EXPECT_EQ(host.returnedPerformance(), performance.get());
    EXPECT_TRUE(synth->followsOutsideTuning());
    EXPECT_EQ(synth->tuning().scale.count, audio::kMaxScalePitches);
}

// Without the library, or with a library that lacks the client's functions, the engine host
// renders what the engine alone renders, bit for bit.
TEST(MtsEsp, WithoutTheLibraryNothingChanges) {
    for (const char* library : {"/nonexistent/libMTS.so", "libm.so.6"}) {
        SCOPED_TRACE(library);
        ::setenv(host::MtsEspClient::kLibraryVariable, library, 1);
        {
            host::MtsEspClient client;
            EXPECT_FALSE(client.loaded());
        }
        auto alone = probe::makeSynth();
        auto hosted = probe::makeSynth();
        alone->noteOn(60, 100);
        hosted->noteOn(60, 100);
        const auto expected = probe::render(*alone, 4096);
        host::EngineHost host(*hosted);
        const auto actual = render(host, 4096);
        ::unsetenv(host::MtsEspClient::kLibraryVariable);
        ASSERT_EQ(expected.size(), actual.size());
        EXPECT_EQ(std::memcmp(expected.data(), actual.data(), actual.size() * sizeof(float)), 0);
    }
}

}  // namespace
