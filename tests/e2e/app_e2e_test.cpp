// The real program in a window on a virtual display, played through real key presses and MIDI
// messages, heard through the audio it writes to its device.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include "tests/e2e/harness.h"
#include "tests/e2e/midi_peer.h"

namespace {

constexpr double kRate = 48000.0;

class ProgramTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.ready()) << "no virtual display"; }
    e2e::VirtualDisplay display;
};

TEST_F(ProgramTest, TheQKeyPlaysMiddleC) {
    e2e::AppRun app(display.name());
    const std::string window = e2e::startAndFocus(app);
    ASSERT_FALSE(window.empty()) << app.log();

    const long pressed = app.framesWritten();
    ASSERT_EQ(e2e::runCommand({"xdotool", "keydown", "q"}), 0);
    e2e::sleepSeconds(0.7);
    const long released = app.framesWritten();
    ASSERT_EQ(e2e::runCommand({"xdotool", "keyup", "q"}), 0);
    app.waitForFrames(released + long(3.0 * kRate), 20.0);
    app.signal(SIGTERM);  // what a window manager's close button amounts to
    EXPECT_EQ(app.wait(10.0), 0) << app.log();

    const std::vector<float> left = app.leftChannel();
    ASSERT_GT(long(left.size()), released + long(2.5 * kRate));
    for (long i = 0; i < pressed; ++i)
        ASSERT_EQ(left[i], 0.0f) << "sound before the key at " << i;

    // The note: find where it starts, then its pitch over 0.3 s of its held part.
    long onset = pressed;
    while (onset < released && std::fabs(left[onset]) < 1e-4f)
        ++onset;
    ASSERT_LT(onset, released - long(0.45 * kRate)) << "no note while the key was down";
    const long window0 = onset + long(0.1 * kRate);
    const long length = long(0.3 * kRate);
    EXPECT_GT(e2e::rms(left, window0, length), 0.02);
    EXPECT_NEAR(e2e::peakFrequency(left, window0, length, 200.0, 330.0, kRate), 261.63, 1.5);

    // After the release and the delay's echoes, silence.
    const long end = long(left.size());
    EXPECT_LT(e2e::rms(left, end - long(0.5 * kRate), long(0.5 * kRate)), 1e-5);
}

// (Started without a terminal, it says why in a message box first, closed here as a person does.)
TEST_F(ProgramTest, AnAudioDeviceThatCannotOpenEndsWithExitCodeOne) {
    e2e::AppRun app(display.name(), {"SDL_DISKAUDIOFILE=/nonexistent-kelo-dir/output.raw"});
    const std::string box = app.waitForMessageBox(20.0);
    ASSERT_FALSE(box.empty()) << "no message box\n" << app.log();
    ASSERT_TRUE(e2e::AppRun::closeMessageBox(box));
    EXPECT_EQ(app.wait(20.0), 1) << app.log();
}

// A JACK server on its dummy driver carries MIDI between this test (the sender) and the program,
// whose input is moved to the sender's port with F1.
TEST_F(ProgramTest, MidiNotesAndPitchBendArriveThroughJack) {
    if (::access("/dev/snd/seq", F_OK) == 0) {
        GTEST_SKIP() << "an ALSA sequencer is present; the program talks MIDI through it";
    }
    const std::string serverName = "kelo-e2e-" + std::to_string(::getpid());
    e2e::JackServer jack(serverName);
    ASSERT_TRUE(jack.ready()) << "the JACK server did not start";
    e2e::JackMidiPeer sender(e2e::JackMidiPeer::Role::Offer, "kelo-test-sender", "keys");
    ASSERT_TRUE(sender.ready()) << sender.log();

    e2e::AppRun app(display.name(), {"JACK_DEFAULT_SERVER=" + serverName});
    ASSERT_FALSE(e2e::startAndFocus(app).empty()) << app.log();
    // A program's port is not connected by itself (hardware is): F1 connects it.
    ASSERT_EQ(e2e::runCommand({"xdotool", "key", "F1"}), 0);
    e2e::sleepSeconds(0.5);

    sender.send({0x90, 69, 100});
    const long sent = app.framesWritten();
    e2e::sleepSeconds(0.8);
    sender.send({0xE0, 0x7F, 0x7F});  // +2 semitones (just under)
    const long bent = app.framesWritten();
    e2e::sleepSeconds(0.8);
    sender.send({0x80, 69, 0});
    app.waitForFrames(app.framesWritten() + long(0.2 * kRate), 10.0);
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10.0), 0) << app.log();

    const std::vector<float> left = app.leftChannel();
    ASSERT_GT(long(left.size()), bent + long(0.7 * kRate));
    const long length = long(0.3 * kRate);
    const long first = sent + long(0.3 * kRate);
    EXPECT_GT(e2e::rms(left, first, length), 0.02) << "the note was not heard";
    EXPECT_NEAR(e2e::peakFrequency(left, first, length, 380.0, 540.0, kRate), 440.0, 2.0);
    const long second = bent + long(0.35 * kRate);
    EXPECT_NEAR(e2e::peakFrequency(left, second, length, 380.0, 540.0, kRate), 493.87, 2.5);
}

}  // namespace
