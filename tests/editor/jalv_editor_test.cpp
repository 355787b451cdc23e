// The editor in a real host: jalv.gtk3 (which embeds X11 editors in its GTK window through suil)
// on a virtual display and a JACK server on its dummy driver. A drag on the editor's cutoff knob
// must reach the plugin: jalv's dump of what the plugin reports shows the cutoff rising.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/patch_file.h"
#include "formats/patch_slots.h"
#include "panel/panel_geometry.h"
#include "tests/e2e/harness.h"

// After the test framework: Xlib's macros (None among them) would break its headers.
#include <X11/Xlib.h>

namespace {

// The editor's window inside the host's: the widest window below it without children.
Window editorWindow(Display* display, Window top) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, top, &root, &parent, &children, &count) == 0) return 0;
    Window best = 0;
    int bestWidth = 0;
    if (count == 0) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, top, &attributes) != 0) best = top;
    }
    for (unsigned i = 0; i < count; ++i) {
        const Window found = editorWindow(display, children[i]);
        XWindowAttributes attributes;
        if (found != 0 && XGetWindowAttributes(display, found, &attributes) != 0 &&
            attributes.width > bestWidth) {
            best = found;
            bestWidth = attributes.width;
        }
    }
    if (children != nullptr) XFree(children);
    return best;
}

// The values the plugin reported for its property urn:kelo:va#<name> in jalv's dump, in order, as
// written there (without quotes and type): "0.62", "3", "true". The plugin's reports are patch:Put
// messages, whose body gives each property with its value; a patch:Set names the property first.
std::vector<std::string> reportedValues(const std::string& dump, const std::string& name) {
    const std::string property = "<urn:kelo:va#" + name + "> ";
    const std::string setValue = "patch:value ";
    std::vector<std::string> values;
    for (std::size_t at = dump.find(property); at != std::string::npos;
         at = dump.find(property, at + 1)) {
        std::size_t from = at + property.size();
        if (from < dump.size() && dump[from] == ';') {
            from = dump.find(setValue, from);
            if (from == std::string::npos) break;
            from += setValue.size();
        }
        if (from < dump.size() && dump[from] == '"') ++from;
        std::size_t to = from;
        while (to < dump.size() && dump[to] != '"' && dump[to] != ' ' && dump[to] != '\n')
            ++to;
        values.push_back(dump.substr(from, to - from));
    }
    return values;
}

// Every cutoff value the plugin reported in jalv's dump, in order.
std::vector<float> reportedCutoffs(const std::string& dump) {
    std::vector<float> values;
    for (const std::string& text : reportedValues(dump, "cutoff"))
        values.push_back(std::stof(text));
    return values;
}

bool xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return e2e::runCommand(argv) == 0;
}

// Every whole-number or true/false report of a property of the plugin in jalv's dump, in order
// (true as 1, false as 0).
std::vector<int> reportedNumbers(const std::string& dump, const std::string& name) {
    std::vector<int> values;
    for (const std::string& text : reportedValues(dump, name))
        values.push_back(text == "true" ? 1 : text == "false" ? 0 : std::stoi(text));
    return values;
}

// The JACK server's name: one for each build tree, not each run. JACK keeps a server's name in a
// registry of a few places until a server of that name ends cleanly or starts again, so a run
// that crashed leaves a place taken only until this build's next run, not for good.
std::string serverName() {
    return "kelo-editor-" + std::to_string(std::hash<std::string>{}(KELO_LV2_PATH) % 1000000);
}

// jalv.gtk3 with the plugin and its editor on a display and a JACK server of the test's own;
// its dump of the plugin's messages in a log.
class JalvEditor : public ::testing::Test {
protected:
    void start(const std::vector<std::string>& controls,
               const std::vector<std::string>& environment = {}) {
#ifdef KELO_TSAN_BUILD
        // As the plugin's own jalv tests: jalv is not built with the race detector.
        GTEST_SKIP() << "the editor in jalv.gtk3 is tested in the optimised build";
#endif
        // With the address sanitizer's runtime preloaded (which a plugin built with it needs in
        // a host built without), GTK's start in jalv.gtk3 deadlocks before any plugin is loaded;
        // the editor runs under the sanitizer in this suite's own test host.
        if (std::string(KELO_PLUGIN_PRELOAD).size() > 0)
            GTEST_SKIP() << "the editor in jalv.gtk3 is tested in the optimised build";
        ASSERT_TRUE(display.ready());
        ASSERT_TRUE(jack.ready());
        ::setenv("DISPLAY", display.name().c_str(), 1);
        log = e2e::makeTemporaryDirectory() + "/jalv.log";
        // Line-buffered, so the dump is in the log as it happens.
        std::vector<std::string> argv = {"stdbuf", "-oL", "jalv.gtk3", "-d"};
        for (const std::string& control : controls) {
            argv.push_back("-c");
            argv.push_back(control);
        }
        argv.push_back("urn:kelo:va");
        std::vector<std::string> overrides = {"LV2_PATH=" KELO_LV2_PATH};
        overrides.insert(overrides.end(), environment.begin(), environment.end());
        jalv = e2e::Process(argv, e2e::environmentWith(overrides), log);
        ASSERT_TRUE(jalv.started());
        std::string found;
        ASSERT_TRUE(e2e::eventually(
            [&] {
                return e2e::runCommand({"xdotool", "search", "--name", "^Kelo VA$"}, &found) == 0 &&
                       !found.empty();
            },
            20.0))
            << e2e::fileText(log);
        const Window top = std::strtoul(found.c_str(), nullptr, 10);
        jalvWindow = top;
        connection = XOpenDisplay(display.name().c_str());
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(e2e::eventually(
            [&] {
                editor = editorWindow(connection, top);
                return editor != 0 && XGetWindowAttributes(connection, editor, &attributes) != 0 &&
                       attributes.width >= 384 && attributes.map_state == IsViewable;
            },
            10.0));
        place();
    }

    // Where the panel lies in the editor's window at its size now.
    void place() {
        scale = std::min(attributes.width / 1536.0, attributes.height / 864.0);
        left = int((attributes.width - 1536 * scale) / 2);
        top_ = int((attributes.height - 864 * scale) / 2);
    }

    void TearDown() override {
        if (connection != nullptr) XCloseDisplay(connection);
        if (jalv.started()) {
            jalv.signal(SIGTERM);
            EXPECT_EQ(jalv.wait(10.0), 0) << e2e::fileText(log).substr(0, 4000);
        }
    }

    int windowX(int logical) const {
        return left + int(logical * scale);
    }
    int windowY(int logical) const {
        return top_ + int(logical * scale);
    }
    std::string editorId() const {
        return std::to_string(editor);
    }

    e2e::VirtualDisplay display;
    e2e::JackServer jack{serverName()};
    e2e::Process jalv;
    std::string log;
    Display* connection = nullptr;
    Window jalvWindow = 0;
    Window editor = 0;
    XWindowAttributes attributes{};
    double scale = 1.0;
    int left = 0;
    int top_ = 0;
};

TEST_F(JalvEditor, TheEditorOpensInJalvAndItsCutoffKnobTurnsThePlugin) {
    start({"cutoff=0.3"});
    if (HasFatalFailure() || IsSkipped()) return;
    // The editor asked for three quarters of the panel's size.
    EXPECT_EQ(attributes.width, 1152);
    EXPECT_EQ(attributes.height, 648);

    // The panel is drawn: the cutoff knob differs from the face beside it.
    e2e::Screenshot shot;
    const std::string id = editorId();
    const int knobX = windowX(panel::kFilterKnobs[0].x);
    const int knobY = windowY(panel::kFilterKnobs[0].y);
    ASSERT_TRUE(e2e::eventually(
        [&] {
            unsigned char r1, g1, b1, r2, g2, b2;
            return e2e::captureWindow(display.name(), id, shot) &&
                   shot.at(knobX, knobY, r1, g1, b1) && shot.at(windowX(820), knobY, r2, g2, b2) &&
                   (r1 != r2 || g1 != g2 || b1 != b2);
        },
        10.0));
    e2e::savePng(shot, KELO_TEST_ARTIFACTS "/jalv_editor.png");

    // The plugin's first report tells the cutoff the host set.
    ASSERT_TRUE(
        e2e::eventually([&] { return !reportedCutoffs(e2e::fileText(log)).empty(); }, 10.0));
    EXPECT_NEAR(reportedCutoffs(e2e::fileText(log)).front(), 0.3f, 1e-6f);

    int x = 0;
    int y = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(connection, editor, DefaultRootWindow(connection), knobX,
                                      knobY, &x, &y, &child));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    for (int up = 10; up <= 60; up += 10)
        ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y - up)}));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));

    // 60 pixels at three quarters size are 80 of the panel's: about 0.31 of the cutoff's range,
    // reported on the way up and at the end.
    const float expected = 0.3f + 80.0f / 260.0f;
    std::vector<float> cutoffs;
    EXPECT_TRUE(e2e::eventually(
        [&] {
            cutoffs = reportedCutoffs(e2e::fileText(log));
            return !cutoffs.empty() && std::fabs(cutoffs.back() - expected) < 0.02f;
        },
        10.0))
        << "last reported cutoff " << (cutoffs.empty() ? -1.0f : cutoffs.back());
    EXPECT_GE(cutoffs.size(), 3u);
    for (std::size_t i = 1; i < cutoffs.size(); ++i)
        EXPECT_GE(cutoffs[i], cutoffs[i - 1]);

    e2e::Screenshot after;
    ASSERT_TRUE(e2e::captureWindow(display.name(), id, after));
    e2e::savePng(after, KELO_TEST_ARTIFACTS "/jalv_editor_after_drag.png");
}

// jalv's window resized: suil sizes the editor's window with it (reading the editor's normal
// hints), and the editor draws the panel at the new size, down to its smallest size.
TEST_F(JalvEditor, TheEditorFollowsJalvsWindowDownToItsSmallestSize) {
    start({});
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string top = std::to_string(jalvWindow);
    const std::string id = editorId();
    // The cutoff knob's face differs from the panel's face beside it where the panel lies now.
    const auto knobDrawn = [&] {
        place();
        e2e::Screenshot shot;
        unsigned char r1, g1, b1, r2, g2, b2;
        return e2e::captureWindow(display.name(), id, shot) &&
               shot.at(windowX(panel::kFilterKnobs[0].x), windowY(panel::kFilterKnobs[0].y), r1, g1,
                       b1) &&
               shot.at(windowX(820), windowY(panel::kFilterKnobs[0].y), r2, g2, b2) &&
               (r1 != r2 || g1 != g2 || b1 != b2);
    };
    struct Resize {
        int width;
        int height;
        int editorWidth;   // what the editor's window becomes
        int editorHeight;  // below jalv's menu bar: less than jalv's height
    };
    for (const Resize& resize : {Resize{900, 600, 900, 0}, Resize{300, 200, 384, 216}}) {
        ASSERT_TRUE(xdotool(
            {"windowsize", top, std::to_string(resize.width), std::to_string(resize.height)}));
        EXPECT_TRUE(e2e::eventually(
            [&] {
                return XGetWindowAttributes(connection, editor, &attributes) != 0 &&
                       attributes.width == resize.editorWidth &&
                       (resize.editorHeight == 0 ? attributes.height < resize.height
                                                 : attributes.height == resize.editorHeight);
            },
            10.0))
            << "jalv at " << resize.width << "x" << resize.height << ": the editor at "
            << attributes.width << "x" << attributes.height;
        EXPECT_TRUE(e2e::eventually(knobDrawn, 10.0))
            << "no panel drawn at " << attributes.width << "x" << attributes.height;
    }
}

// The pattern running on its own tempo: the plugin reports the steps as they play and the
// editor's sequencer screen follows them.
TEST_F(JalvEditor, TheSequencerScreenFollowsThePlayingStep) {
    start({"pattern=1", "sequencer_run=1"});
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(e2e::eventually(
        [&] { return reportedNumbers(e2e::fileText(log), "playing_step").size() >= 4; }, 15.0))
        << e2e::fileText(log).substr(0, 4000);
    const std::string dump = e2e::fileText(log);
    const std::vector<int> running = reportedNumbers(dump, "running");
    ASSERT_FALSE(running.empty());
    for (int told : running)
        EXPECT_EQ(told, 1);
    const std::vector<int> lengths = reportedNumbers(dump, "sequence_length");
    ASSERT_FALSE(lengths.empty());
    // Each step told after the one before it (a step told again when the editor asked for
    // everything on opening).
    const std::vector<int> steps = reportedNumbers(dump, "playing_step");
    for (std::size_t i = 1; i < steps.size(); ++i) {
        if (steps[i] != steps[i - 1]) {
            EXPECT_EQ(steps[i], (steps[i - 1] + 1) % lengths.back());
        }
    }

    // The screen's picture changes as the mark moves on from step to step.
    e2e::Screenshot first;
    ASSERT_TRUE(e2e::captureWindow(display.name(), editorId(), first));
    auto screenDiffers = [&](const e2e::Screenshot& shot) {
        int differing = 0;
        for (int y = panel::kSequencerScreen.y;
             y < panel::kSequencerScreen.y + panel::kSequencerScreen.h; y += 2) {
            for (int x = panel::kSequencerScreen.x;
                 x < panel::kSequencerScreen.x + panel::kSequencerScreen.w; x += 2) {
                unsigned char r1, g1, b1, r2, g2, b2;
                if (first.at(windowX(x), windowY(y), r1, g1, b1) &&
                    shot.at(windowX(x), windowY(y), r2, g2, b2))
                    differing += r1 != r2 || g1 != g2 || b1 != b2;
            }
        }
        return differing > 20;
    };
    e2e::Screenshot later;
    ASSERT_TRUE(e2e::eventually(
        [&] {
            return e2e::captureWindow(display.name(), editorId(), later) && screenDiffers(later);
        },
        10.0));
    e2e::savePng(later, KELO_TEST_ARTIFACTS "/jalv_editor_sequencer.png");
}

// REC pressed in the editor arms recording in the plugin through the host: the plugin then reports
// the step where recorded notes go.
TEST_F(JalvEditor, RecPressedInTheEditorArmsThePlugin) {
    start({});
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(e2e::eventually(
        [&] { return !reportedNumbers(e2e::fileText(log), "record_step").empty(); }, 10.0))
        << e2e::fileText(log).substr(0, 4000);
    EXPECT_EQ(reportedNumbers(e2e::fileText(log), "record_step").back(), -1);
    const SDL_Rect& rec = panel::kTransportButtonFaces[1];
    int x = 0;
    int y = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(connection, editor, DefaultRootWindow(connection),
                                      windowX(rec.x + rec.w / 2), windowY(rec.y + rec.h / 2), &x,
                                      &y, &child));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(e2e::eventually(
        [&] {
            const std::vector<int> told = reportedNumbers(e2e::fileText(log), "record_step");
            return !told.empty() && told.back() == 0;
        },
        10.0))
        << e2e::fileText(log).substr(0, 4000);
}

// RUN pressed in the editor while JACK's transport stands, which jalv tells the plugin, plays the
// pattern at the performance's own tempo, as RUN does in the program: the plugin reports it
// running and its steps moving on.
TEST_F(JalvEditor, RunPressedWhileTheTransportStandsPlaysThePattern) {
    start({});
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(e2e::eventually(
        [&] { return !reportedNumbers(e2e::fileText(log), "running").empty(); }, 10.0))
        << e2e::fileText(log).substr(0, 4000);
    EXPECT_EQ(reportedNumbers(e2e::fileText(log), "running").back(), 0);
    ASSERT_NE(e2e::fileText(log).find("time:speed \"0.0\""), std::string::npos)
        << "jalv tells the plugin that the transport stands";
    const SDL_Rect& run = panel::kTransportButtonFaces[0];
    int x = 0;
    int y = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(connection, editor, DefaultRootWindow(connection),
                                      windowX(run.x + run.w / 2), windowY(run.y + run.h / 2), &x,
                                      &y, &child));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(e2e::eventually(
        [&] {
            const std::string dump = e2e::fileText(log);
            const std::vector<int> running = reportedNumbers(dump, "running");
            const std::vector<int> steps = reportedNumbers(dump, "playing_step");
            return !running.empty() && running.back() == 1 && steps.size() >= 3 && steps.back() > 0;
        },
        10.0))
        << e2e::fileText(log).substr(0, 4000);
}

// LOAD and SAVE pressed twice in the editor go through jalv's worker: a slot of the user's patch
// folder (as the program keeps it) plays, and the performance playing is written into another.
TEST_F(JalvEditor, LoadAndSavePressedTwiceGoThroughTheHostsWorker) {
    const std::string data = e2e::makeTemporaryDirectory();
    const std::filesystem::path patches =
        std::filesystem::path(data) / "Kelo" / "Kelo VA" / "Patches";
    auto stored = std::make_unique<formats::PatchContents>();
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    synth->setParameterValue(audio::VaParameter::FilterCutoff, 0.8f);
    formats::capturePatch(*synth, "BRIGHT", *stored);
    ASSERT_TRUE(formats::writePatchFile(patches / formats::slotFileName(0), *stored));
    start({"cutoff=0.3"}, {"XDG_DATA_HOME=" + data});
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(
        e2e::eventually([&] { return !reportedCutoffs(e2e::fileText(log)).empty(); }, 10.0));
    auto press = [&](int button, int presses) {
        const SDL_Rect& face = panel::kHeaderButtonFaces[button];
        int x = 0;
        int y = 0;
        Window child = 0;
        ASSERT_TRUE(XTranslateCoordinates(connection, editor, DefaultRootWindow(connection),
                                          windowX(face.x + face.w / 2),
                                          windowY(face.y + face.h / 2), &x, &y, &child));
        ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
        ASSERT_TRUE(xdotool({"click", "--repeat", std::to_string(presses), "--delay", "600", "1"}));
    };

    press(3, 2);  // LOAD, slot 1
    EXPECT_TRUE(e2e::eventually(
        [&] {
            const std::vector<float> told = reportedCutoffs(e2e::fileText(log));
            return !told.empty() && std::fabs(told.back() - 0.8f) < 1e-6f;
        },
        10.0))
        << e2e::fileText(log).substr(0, 4000);

    press(0, 1);  // PATCH: slot 16
    press(2, 2);  // SAVE
    const std::filesystem::path written = patches / formats::slotFileName(15);
    ASSERT_TRUE(e2e::eventually([&] { return std::filesystem::exists(written); }, 10.0));
    auto saved = std::make_unique<formats::PatchContents>();
    ASSERT_EQ(formats::readPatchFile(written, *saved), formats::PatchReadResult::Loaded);
    EXPECT_EQ(saved->name, "INIT VA 16");
    EXPECT_FLOAT_EQ(saved->parameters[int(audio::VaParameter::FilterCutoff)], 0.8f);
}

}  // namespace
