// The program with its audio playing: the audio thread renders while the UI thread holds the app
// mutex for a whole handler, the UI's changes arrive at the next block, and a loaded performance
// and a saved one are whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "formats/patch_file.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

using audio::VaParameter;
using Section = app::VaApp::Section;

// A stand-in for the device's audio thread: renders blocks as the callback does until stopped.
class PlayingAudio {
public:
    explicit PlayingAudio(app::VaApp& app) : app(app) {
        app.engineLink.setLive(true);
        thread = std::thread([this] {
            std::vector<float> buffer(2 * 256);
            while (!stop.load(std::memory_order_acquire)) {
                this->app.renderAudio(buffer.data(), 256);
                blocks.fetch_add(1, std::memory_order_release);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    ~PlayingAudio() {
        stop.store(true, std::memory_order_release);
        thread.join();
        app.engineLink.setLive(false);
    }
    // Whether the audio thread renders n more blocks within two seconds.
    bool renders(int n) {
        const int target = blocks.load(std::memory_order_acquire) + n;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (blocks.load(std::memory_order_acquire) < target) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    app::VaApp& app;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread thread;
};

TEST(EngineLink, TheAudioThreadRendersWhileTheUiHoldsTheAppMutex) {
    TemporaryHome home;
    auto app = makeApp();
    PlayingAudio audio(*app);
    {
        const std::lock_guard<std::mutex> held(app->appMutex);  // as a handler holds it
        EXPECT_TRUE(audio.renders(20));
        app->controls.setControlValue(Section::Filter, 0, 0, 0.2f, false);
        app->noteOn(57, 100);
        EXPECT_TRUE(audio.renders(3));
        EXPECT_FLOAT_EQ(0.2f, app->engineLink.view().parameters[int(VaParameter::FilterCutoff)]);
    }
    // A turn recorded while stopped lands as a lock on the selected step, read back as stored.
    app->sequencer.toggleRecord();
    app->sequencer.selectSequenceStep(5);
    app->controls.setControlValue(Section::Lfo, 0, 1, 0.6f,
                                  true);  // a selector: stored as a position
    EXPECT_TRUE(audio.renders(3));
    const audio::VaSequenceStep step = app->engineLink.view().steps[5];
    EXPECT_FLOAT_EQ(0.5f, step.locks[int(VaParameter::Lfo1Shape)]);
}

TEST(EngineLink, SlotsSaveAndLoadWholePerformancesWhilePlaying) {
    TemporaryHome home;
    auto app = makeApp();
    app->synth.setSequenceLength(48);
    for (int step = 0; step < 48; step += 5)
        app->synth.setSequenceStepNote(step, 40 + step, 100);
    app->synth.setParameterValue(VaParameter::FilterResonance, 0.77f);
    app->patches.pages.patchName = "WHILE PLAYING";
    PlayingAudio audio(*app);
    app->armPatchAction(app::VaApp::PendingAction::Save);
    app->armPatchAction(app::VaApp::PendingAction::Save);
    auto saved = std::make_unique<formats::PatchContents>();
    ASSERT_EQ(formats::PatchReadResult::Loaded,
              formats::readPatchFile(app->patches.patchPath(0), *saved));
    EXPECT_EQ(48, saved->length);
    EXPECT_EQ(85, saved->steps[45].note);
    EXPECT_FLOAT_EQ(0.77f, saved->parameters[int(VaParameter::FilterResonance)]);

    app->sequencer.cycleSequenceLength(false);  // 64
    app->controls.setControlValue(Section::Filter, 0, 1, 0.1f, false);
    EXPECT_TRUE(audio.renders(3));
    app->armPatchAction(app::VaApp::PendingAction::Load);
    app->armPatchAction(app::VaApp::PendingAction::Load);
    const host::EngineSnapshot shown = app->engineLink.view();  // loading waits for the audio thread
    EXPECT_EQ(48, shown.sequenceLength);
    EXPECT_EQ(85, shown.steps[45].note);
    EXPECT_FLOAT_EQ(0.77f, shown.ownParameters[int(VaParameter::FilterResonance)]);
    EXPECT_EQ("WHILE PLAYING", app->patches.pages.patchName);
}

// An audio thread that stalls past the wait: the performance lent for a capture stays its own
// until it renders again, and is not lent a second time meanwhile (the first return would be
// taken for the second, and the caller would read what the audio thread is still writing).
TEST(EngineLink, APerformanceLentToAStalledAudioThreadIsNotLentAgainUntilItComesBack) {
    audio::VirtualAnalogSynth synth(48000);
    synth.setParameterValue(VaParameter::FilterCutoff, 0.33f);
    app::EngineLink link(synth);
    link.setLive(true);
    auto contents = std::make_unique<formats::PatchContents>();
    EXPECT_FALSE(link.capturePerformance(*contents));  // nobody renders: a second's wait
    EXPECT_TRUE(link.isLent(*contents));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(link.capturePerformance(*contents));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(500))
        << "lent again and waited for";

    std::atomic<bool> stop{false};
    std::thread audioThread([&] {
        while (!stop.load(std::memory_order_acquire)) {
            link.beforeRender();
            link.afterRender();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (link.isLent(*contents) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(link.isLent(*contents)) << "the audio thread took it and handed it back";
    EXPECT_TRUE(link.capturePerformance(*contents));
    EXPECT_FLOAT_EQ(0.33f, contents->parameters[int(VaParameter::FilterCutoff)]);
    stop.store(true, std::memory_order_release);
    audioThread.join();
    link.setLive(false);
}

}  // namespace
