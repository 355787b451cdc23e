// settings.txt: what it accepts, and each desktop convention it turns on, off by default so the
// panel behaves as it always has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/files/preferences.h"
#include "app/shell/va_app.h"
#include "audio/va_parameter.h"
#include "panel/panel_geometry.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;
using app::Preferences;
using audio::VaParameter;

// A new switch has to be added to this chain by hand, or the tests that turn everything on will
// run with it off.
Preferences everythingOn() {
    Preferences on;
    on.knobWheel = on.knobDoubleClick = on.controlQQuits = on.octaveKeys = on.exportsInMusic = true;
    return on;
}

// Reads the engine's value, not what the panel shows, so a check proves that the gesture reached
// the sound.
float value(const app::VaApp& app, VaParameter parameter) {
    return app.synth.parameterValue(parameter);
}

// SDL reports the second press of a double click as an ordinary press with clicks at 2. That one
// event is enough here; no first click is sent.
SDL_MouseButtonEvent doubleClick(int x, int y) {
    SDL_MouseButtonEvent event{};
    event.button = SDL_BUTTON_LEFT;
    event.x = x;
    event.y = y;
    event.clicks = 2;
    return event;
}

TEST(Preferences, ReadsSwitchesAndIgnoresWhatItDoesNotKnow) {
    TemporaryHome home;
    EXPECT_EQ(Preferences::filePath(), home.path() / "config" / "kelo-va" / "settings.txt");
    std::vector<std::string> problems;
    // A missing file is the normal case: it leaves the switches off and reports no problem.
    const Preferences absent = Preferences::read(Preferences::filePath(), &problems);
    EXPECT_FALSE(absent.knobWheel || absent.knobDoubleClick || absent.controlQQuits ||
                 absent.octaveKeys || absent.exportsInMusic);
    EXPECT_TRUE(problems.empty());

    // An output stream creates the file but not its folders, so they must exist first.
    fs::create_directories(Preferences::filePath().parent_path());
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before it is read. The lines try spaces, a trailing note, a carriage return, a wrong value,
    // an unknown name and a name without a value.
    std::ofstream(Preferences::filePath()) << "# mine\n"
                                              "knob-wheel = on\n"
                                              "  knob-double-click=on   # trailing note\n"
                                              "ctrl-q-quits = yes\n"
                                              "octave-keys = off\n"
                                              "exports-in-music = on\r\n"
                                              "volume = 11\n"
                                              "knob-wheel\n";
    const Preferences read = Preferences::read(Preferences::filePath(), &problems);
    // Still on although the last line repeats the name without a value: a faulty line does not
    // undo an earlier good one.
    EXPECT_TRUE(read.knobWheel);
    EXPECT_TRUE(read.knobDoubleClick);
    EXPECT_FALSE(read.controlQQuits);
    EXPECT_FALSE(read.octaveKeys);
    EXPECT_TRUE(read.exportsInMusic);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0], "line 4: ctrl-q-quits = yes");
}

TEST(Preferences, TheMusicFolderComesFromTheUsersDirectories) {
    TemporaryHome home;
    EXPECT_EQ(app::userMusicFolder(), home.path() / "Music");
    fs::create_directories(home.path() / "config");
    // The German folder name differs from the fallback "Music", so the next check can pass only if
    // this file was read and $HOME replaced by the home folder.
    std::ofstream(home.path() / "config" / "user-dirs.dirs")
        << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n";
    EXPECT_EQ(app::userMusicFolder(), home.path() / "Musik");

    auto app = makeApp();
    // With the switch off, exports go into a folder inside one named "Kelo VA"; with it on, the
    // "Kelo VA" folder in the music folder is itself the target. The switch is looked up at each
    // call, so changing it takes effect at once.
    EXPECT_EQ(app->audioExport.exportDirectory().parent_path().filename(), "Kelo VA");
    EXPECT_NE(app->audioExport.exportDirectory(), home.path() / "Musik" / "Kelo VA");
    app->preferences.exportsInMusic = true;
    EXPECT_EQ(app->audioExport.exportDirectory(), home.path() / "Musik" / "Kelo VA");
}

TEST(Preferences, TheWheelTurnsTheKnobUnderThePointerOnlyWhenOn) {
    TemporaryHome home;
    auto app = makeApp();
    const app::KnobSpot cutoff = app::kFilterKnobs[0];
    const app::KnobSpot lfoShape = app::kLfoKnobs[0][1];
    const float start = value(*app, VaParameter::FilterCutoff);
    // The arguments are the pointer's place, the notches (positive turns up) and whether the finer
    // step is wanted.
    app->wheelAt(cutoff.x, cutoff.y, 1, false);
    EXPECT_EQ(value(*app, VaParameter::FilterCutoff), start) << "off by default";

    app->preferences = everythingOn();
    app->wheelAt(cutoff.x, cutoff.y, 1, false);
    const float coarse = value(*app, VaParameter::FilterCutoff) - start;
    EXPECT_GT(coarse, 0.005f);
    app->wheelAt(cutoff.x, cutoff.y, -1, true);
    // Taking off both the start and the coarse step leaves the second turn alone: values of 0.50,
    // 0.52 and then 0.515 would give 0.515 - 0.50 - 0.02 = -0.005.
    const float fine = value(*app, VaParameter::FilterCutoff) - start - coarse;
    EXPECT_LT(fine, 0.0f);
    EXPECT_LT(-fine, coarse / 2) << "Shift turns in finer steps";
    EXPECT_EQ(app->controls.controlReadoutLabel(), "FILTER CUTOFF");

    // A selector moves one position a notch.
    const float shape = value(*app, VaParameter::Lfo1Shape);
    app->wheelAt(lfoShape.x, lfoShape.y, 1, false);
    const float next = value(*app, VaParameter::Lfo1Shape);
    EXPECT_GT(next, shape);
    app->wheelAt(lfoShape.x, lfoShape.y, -1, false);
    EXPECT_EQ(value(*app, VaParameter::Lfo1Shape), shape);

    // While recording, a wheel turn is recorded as a drag is: a lock on the selected step.
    app->synth.recording = true;
    app->wheelAt(cutoff.x, cutoff.y, 1, false);
    // Locks are indexed by parameter within the step. The one stored must equal the knob's new
    // value exactly, not the amount it was turned by.
    const float lock = app->synth.sequenceStep(app->sequencer.screen.selectedStep)
                           .locks[audio::parameterIndex(VaParameter::FilterCutoff)];
    EXPECT_EQ(lock, value(*app, VaParameter::FilterCutoff));
}

TEST(Preferences, ADoubleClickReturnsAKnobToItsInitialValue) {
    TemporaryHome home;
    auto app = makeApp();
    const app::KnobSpot cutoff = app::kFilterKnobs[0];
    const int index = audio::parameterIndex(VaParameter::FilterCutoff);
    // A value away from the default, so that a reset would show.
    app->synth.setParameterValue(VaParameter::FilterCutoff, 0.05f);
    app->handleMouseDown(doubleClick(cutoff.x, cutoff.y));
    app->handleMouseUp(SDL_MouseButtonEvent{});
    EXPECT_EQ(value(*app, VaParameter::FilterCutoff), 0.05f) << "off by default";

    app->preferences = everythingOn();
    app->handleMouseDown(doubleClick(cutoff.x, cutoff.y));
    // The reset happens on the press, before the button is released.
    EXPECT_EQ(value(*app, VaParameter::FilterCutoff), audio::kParameterDefaults[index]);
    // A smaller y is further up, so 19 pixels of upward drag must raise the value from the default
    // and not from the 0.05 held before the press.
    app->controls.updateDrag(cutoff.y - 19);  // the press goes on as a drag from there
    EXPECT_GT(value(*app, VaParameter::FilterCutoff), audio::kParameterDefaults[index]);
    app->handleMouseUp(SDL_MouseButtonEvent{});

    // The tempo is no VaParameter and is set and read apart from the others, so its knob gets a
    // check of its own, returning to 120.
    app->synth.setSequenceTempo(200.0f);
    app->handleMouseDown(doubleClick(app::kTempoKnob.x, app::kTempoKnob.y));
    app->handleMouseUp(SDL_MouseButtonEvent{});
    EXPECT_FLOAT_EQ(app->synth.tempo, 120.0f);
}

TEST(Preferences, ControlQAndTheOctaveKeysActOnlyWhenOn) {
    TemporaryHome home;
    auto app = makeApp();
    // No event loop runs here, so the flag is raised by hand for the quit to have something to
    // clear.
    app->running = true;
    app->handleKeyDown(keyEvent(SDL_SCANCODE_Q, KMOD_LCTRL));
    EXPECT_TRUE(app->running) << "Ctrl+Q is a note, not a quit, by default";
    app->handleKeyUp(keyEvent(SDL_SCANCODE_Q, KMOD_LCTRL));
    app->handleKeyDown(keyEvent(SDL_SCANCODE_EQUALS));
    app->handleKeyDown(keyEvent(SDL_SCANCODE_Z));
    // keyboardNotes holds the note each held key started, by scancode. Z gives 48 unshifted, which
    // shows that the octave key before it did nothing.
    EXPECT_EQ(app->keyboardNotes[SDL_SCANCODE_Z], 48);
    app->handleKeyUp(keyEvent(SDL_SCANCODE_Z));

    app->preferences = everythingOn();
    for (int press = 0; press < 3; ++press)
        app->handleKeyDown(keyEvent(SDL_SCANCODE_EQUALS));
    EXPECT_EQ(app->status.text, "KEYBOARD OCTAVE +2") << "two octaves at most";
    app->handleKeyDown(keyEvent(SDL_SCANCODE_Z));
    // Two octaves up: 48 + 2 * 12 = 72.
    EXPECT_EQ(app->keyboardNotes[SDL_SCANCODE_Z], 72);
    // The octave changes while Z is still held. The release must go by the note stored for the
    // key, since working it out again would give 60 and leave 72 sounding.
    app->handleKeyDown(keyEvent(SDL_SCANCODE_MINUS));
    app->handleKeyUp(keyEvent(SDL_SCANCODE_Z));  // releases the note it started
    EXPECT_EQ(app->keyboardNotes[SDL_SCANCODE_Z], -1);
    app->handleKeyDown(keyEvent(SDL_SCANCODE_Z));
    // One step down from +2 is +1, so 48 + 12 = 60. This also shows that the third press was
    // dropped rather than counted: from a hidden +3 the note would still be 72.
    EXPECT_EQ(app->keyboardNotes[SDL_SCANCODE_Z], 60);

    app->handleKeyDown(keyEvent(SDL_SCANCODE_Q, KMOD_LCTRL));
    EXPECT_FALSE(app->running);
}

}  // namespace
