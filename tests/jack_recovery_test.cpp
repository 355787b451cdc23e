// What the program says while its JACK server is away and when it is back: the status screen's
// words, and for how long they show (until the next attempt, so that they show throughout).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "app/jack/jack_recovery.h"

namespace {

using Change = app::JackAudioOutput::Change;

TEST(JackRecovery, TheStatusScreenSaysWhereTheServerIsForAsLongAsItMatters) {
    struct Case {
        Change change;
        std::uint32_t retryWaitMs;
        const char* words;
        std::uint32_t shownMs;
    };
    const Case cases[] = {
        {Change::Stopped, 2000, "JACK STOPPED // AUDIO OFF", 2500},
        {Change::StillAway, 2000, "JACK STOPPED // AUDIO OFF", 2500},
        {Change::StillAway, 10000, "JACK STOPPED // AUDIO OFF", 10500},
        {Change::Back, 10000, "JACK BACK // AUDIO ON", 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words + std::string(" after ") + std::to_string(c.retryWaitMs));
        app::StatusLine status;
        std::mutex appMutex;
        std::unique_lock<std::mutex>* appLock = nullptr;
        app::MidiPorts ports(status, appLock);
        auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
        app::MidiClock clock(ports, *synth, status, appLock);
        app::JackRecovery recovery(ports, clock, status, appMutex);
        recovery.follow(Change::None, c.retryWaitMs);
        EXPECT_EQ(status.text, app::StatusLine().text) << "nothing happened, nothing is said";
        const std::uint32_t now = SDL_GetTicks();
        recovery.follow(c.change, c.retryWaitMs);
        EXPECT_EQ(status.text, c.words);
        EXPECT_NEAR(double(status.until - now), double(c.shownMs), 50.0);
    }
}

}  // namespace
