// The CLAP plugin's editor in this suite's CLAP host on a virtual display, the host's window
// embedding it and the host's timer running it: it draws the very panel the LV2 editor draws for
// the same values, follows what the host plays, and a drag on a knob reaches the host as a
// gesture with its values, from process or from a flush, while the instrument plays the values.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "clap/clap_parameter_ids.h"
#include "formats/patch_file.h"
#include "formats/patch_slots.h"
#include "panel/panel_geometry.h"
#include "tests/clap/clap_host.h"
#include "tests/e2e/harness.h"
#include "tests/editor/editor_host.h"
#include "tests/editor/host_window.h"
#include "tests/editor/saved_steps.h"
#include "tests/editor/x_error_host.h"
#include "tests/user_files.h"

namespace {

using claptest::Instance;
using claptest::OutputEvent;
using editor_test::differing;
using editor_test::HostWindow;
using editor_test::kEditorHeight;
using editor_test::kEditorWidth;
using editor_test::savedStepNote;
using editor_test::xdotool;

constexpr const char* kLv2EditorBinary = KELO_LV2_BUNDLE "/kelo_va_ui.so";
constexpr clap_id kCutoff = clap::kFirstParameterId + 20;
constexpr clap_id kResonance = clap::kFirstParameterId + 21;
constexpr panel::KnobSpot kCutoffKnob = panel::kFilterKnobs[0];

// The host's side of an embedded editor: its window, which the plugin's gui is created in,
// sized, shown and destroyed through clap.gui.
class EmbeddedEditor {
public:
    EmbeddedEditor(Instance& plugin, const std::string& displayName)
        : plugin(plugin), window(displayName) {}
    ~EmbeddedEditor() {
        if (created) plugin.gui()->destroy(plugin.plugin());
    }
    EmbeddedEditor(const EmbeddedEditor&) = delete;
    EmbeddedEditor& operator=(const EmbeddedEditor&) = delete;

    // create, set_parent and show, as a host opens a plugin's editor; an error, or empty.
    std::string open() {
        const clap_plugin_gui_t* gui = plugin.gui();
        if (!window.ready()) return "no display";
        if (gui == nullptr) return "no clap.gui";
        if (!gui->is_api_supported(plugin.plugin(), CLAP_WINDOW_API_X11, false))
            return "X11 is not supported";
        if (!gui->create(plugin.plugin(), CLAP_WINDOW_API_X11, false)) return "create failed";
        created = true;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        if (!gui->get_size(plugin.plugin(), &width, &height)) return "no size";
        if (width != kEditorWidth || height != kEditorHeight) return "an unexpected size";
        clap_window_t parent = {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window.window();
        if (!gui->set_parent(plugin.plugin(), &parent)) return "set_parent failed";
        if (!gui->show(plugin.plugin())) return "show failed";
        return window.child() != 0 ? "" : "no window in the host's";
    }

    HostWindow& host() { return window; }

private:
    Instance& plugin;
    HostWindow window;
    bool created = false;
};

// Ticks the plugin's timers, as the host's main loop does, until the condition holds.
bool tickUntil(Instance& plugin, const std::function<bool()>& condition) {
    return e2e::eventually(
        [&] {
            plugin.tickTimers();
            return condition();
        },
        5.0);
}

// Ticks until the knob's pixels stay the same between two looks; its pixels then.
std::vector<std::uint32_t> settledKnob(Instance& plugin, const HostWindow& window,
                                       const panel::KnobSpot& knob) {
    std::vector<std::uint32_t> last;
    tickUntil(plugin, [&] {
        const std::vector<std::uint32_t> now = window.knobPixels(knob);
        const bool same = !now.empty() && now == last;
        last = now;
        return same;
    });
    return last;
}

class ClapEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready());
        plugin = std::make_unique<Instance>(48000.0);
        editor = std::make_unique<EmbeddedEditor>(*plugin, display.name());
        const std::string problem = editor->open();
        ASSERT_TRUE(problem.empty()) << problem;
        ASSERT_EQ(plugin->timers.size(), 1u);
        EXPECT_GE(plugin->timers[0].periodMs, 10u);
        EXPECT_LE(plugin->timers[0].periodMs, 50u);
    }
    void TearDown() override {
        editor.reset();
        if (plugin != nullptr) {
            EXPECT_TRUE(plugin->timers.empty()) << "a timer outlived the gui";
        }
    }
    HostWindow& window() { return editor->host(); }

    e2e::VirtualDisplay display{editor_test::kSideBySideWidth, editor_test::kSideBySideHeight};
    std::unique_ptr<Instance> plugin;
    std::unique_ptr<EmbeddedEditor> editor;
};

// The values the host plays, set on the CLAP plugin by parameter events and on the LV2 editor
// through its control ports: the two windows show the same pixels, and not the default panel.
TEST_F(ClapEditorTest, DrawsThePanelTheLv2EditorDrawsForTheSameValues) {
    std::vector<std::uint32_t> defaults;
    ASSERT_TRUE(tickUntil(*plugin, [&] {
        std::vector<std::uint32_t> now;
        const bool same = window().capture(now) && !now.empty() && now == defaults;
        defaults = now;
        return same;
    }));

    editor_test::EditorHost lv2(kLv2EditorBinary, display.name());
    ASSERT_TRUE(lv2.ready()) << lv2.error();
    const std::pair<clap_id, float> values[] = {
        {kCutoff, 0.8f}, {kResonance, 0.3f}, {clap::kFirstParameterId + 2, 0.1f}};
    for (const auto& [id, value] : values) {
        plugin->parameter(0, id, value);
        lv2.setControl(id, value);  // a CLAP parameter's id is its LV2 port
    }
    plugin->run(256);

    std::vector<std::uint32_t> clapPixels;
    std::vector<std::uint32_t> lv2Pixels;
    const bool same = tickUntil(*plugin, [&] {
        lv2.idle();
        int width = 0;
        int height = 0;
        return window().capture(clapPixels) && lv2.capture(lv2Pixels, width, height) &&
               differing(clapPixels, lv2Pixels) == 0 && differing(clapPixels, defaults) > 0;
    });
    EXPECT_TRUE(same) << differing(clapPixels, lv2Pixels)
                      << " pixels differ from the LV2 editor's, " << differing(clapPixels, defaults)
                      << " from the default panel";
}

// What the host changes, the editor shows: an automated cutoff turns its knob.
TEST_F(ClapEditorTest, FollowsAValueTheHostChanges) {
    const std::vector<std::uint32_t> before = settledKnob(*plugin, window(), kCutoffKnob);
    ASSERT_FALSE(before.empty());
    plugin->parameter(0, kCutoff, 1.0);
    plugin->run(256);
    EXPECT_TRUE(tickUntil(
        *plugin, [&] { return differing(before, window().knobPixels(kCutoffKnob)) > 50; }));
}

// A disc inside one step's column of the sequencer screen, over its lower part where note bars
// and the playing mark are.
panel::KnobSpot stepDisc(int column) {
    const int left = panel::kStepColumnsLeft + column * panel::kStepColumnsWidth / 16;
    return {left + panel::kStepColumnsWidth / 32, panel::kSequencerScreen.y + 90,
            panel::kStepColumnsWidth / 32 - 4};
}

// The pattern running free at the performance's tempo (a step each 6000 frames at 48 kHz): the
// mark of the step playing moves along the sequencer screen's columns as the instrument plays.
TEST_F(ClapEditorTest, TheSequencerScreenFollowsTheStepPlaying) {
    std::vector<panel::KnobSpot> discs;
    for (int c = 0; c < 16; ++c)
        discs.push_back(stepDisc(c));
    auto columns = [&] { return window().discsPixels(discs); };
    std::vector<std::vector<std::uint32_t>> idle;
    ASSERT_TRUE(tickUntil(*plugin, [&] {
        const auto now = columns();
        const bool same = !now[0].empty() && now == idle;
        idle = now;
        return same;
    }));
    plugin->parameter(0, clap::idOf(plugin::ParameterAddress::patternMode()),
                      double(plugin::PatternMode::FreeRun));
    plugin->parameter(0, clap::idOf(plugin::ParameterAddress::runSwitch()), 1.0);
    std::vector<int> marked;  // the columns that looked other than idle, in the order seen
    for (int look = 0; look < 16; ++look) {
        plugin->play(3000);
        std::vector<std::vector<std::uint32_t>> now;
        tickUntil(*plugin, [&] {
            const auto seen = columns();
            const bool same = seen == now;
            now = seen;
            return same;
        });
        for (int c = 0; c < 16; ++c) {
            const bool differs = differing(now[std::size_t(c)], idle[std::size_t(c)]) > 0;
            if (differs && (marked.empty() || marked.back() != c)) marked.push_back(c);
        }
    }
    // Eight steps played: the mark went along the columns, one after the other.
    ASSERT_GE(marked.size(), 6u) << ::testing::PrintToString(marked);
    for (std::size_t i = 1; i < marked.size(); ++i)
        EXPECT_EQ(marked[i], marked[i - 1] + 1) << ::testing::PrintToString(marked);
}

// RUN's caption (STOP while the pattern plays), on the transport's first button.
panel::KnobSpot runCaption() {
    const SDL_Rect& face = panel::kTransportButtonFaces[0];
    return {face.x + face.w / 2, face.y + face.h / 2, face.w / 3};
}

// An editor opened while the song rolls shows the pattern playing (RUN's caption STOP), though the
// run switch is off: it shows what the instrument plays.
TEST_F(ClapEditorTest, AnEditorOpenedWhileTheSongRollsShowsThePatternPlaying) {
    const std::vector<std::uint32_t> stopped = settledKnob(*plugin, window(), runCaption());
    ASSERT_FALSE(stopped.empty());
    editor.reset();
    plugin->blockTransport({.playing = true,
                            .tempo = 120.0,
                            .beats = 0.0,
                            .bar = 0,
                            .barStart = 0.0,
                            .beatsPerBar = 4,
                            .beatUnit = 4});
    plugin->play(12000);
    editor = std::make_unique<EmbeddedEditor>(*plugin, display.name());
    const std::string problem = editor->open();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_TRUE(tickUntil(*plugin, [&] {
        plugin->run(256);
        return differing(stopped, window().knobPixels(runCaption())) > 20;
    }));
}

struct DragCase {
    bool processing;  // the host processes; else it hands events over with flush
};

class ClapEditorDragTest : public ClapEditorTest, public ::testing::WithParamInterface<DragCase> {};

// A drag upwards on the cutoff knob: the host hears a gesture on the cutoff, rising values in it,
// and its end, through process's or flush's output; it was asked for the flush; the instrument
// plays the last value; process allocated nothing.
TEST_P(ClapEditorDragTest, DraggingTheCutoffKnobUpSendsAGestureWithRisingValues) {
    const bool processing = GetParam().processing;
    plugin->parameter(0, kCutoff, 0.25);
    plugin->run(256);
    const std::vector<std::uint32_t> before = settledKnob(*plugin, window(), kCutoffKnob);
    ASSERT_FALSE(before.empty());
    plugin->outputs.clear();
    plugin->flushRequests = 0;

    int x = 0;
    int y = 0;
    ASSERT_TRUE(window().rootPosition(kCutoffKnob.x, kCutoffKnob.y, x, y));
    const int travel = 60;  // window pixels
    auto hostTurn = [&] {
        plugin->tickTimers();
        if (processing) {
            plugin->run(64);
        } else {
            plugin->flush();
        }
    };
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    for (int up = 15; up <= travel; up += 15) {
        ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y - up)}));
        hostTurn();
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(e2e::eventually(
        [&] {
            hostTurn();
            return !plugin->outputs.empty() &&
                   plugin->outputs.back().type == CLAP_EVENT_PARAM_GESTURE_END;
        },
        5.0))
        << plugin->outputs.size() << " events";

    const std::vector<OutputEvent>& events = plugin->outputs;
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(events.front().id, kCutoff);
    EXPECT_EQ(events.back().id, kCutoff);
    double previous = 0.25;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_EQ(events[i].id, kCutoff);
        EXPECT_GT(events[i].value, previous);
        previous = events[i].value;
    }
    // The cutoff knob turns from end to end over 260 pixels of the panel.
    const double scale = kEditorWidth / 1536.0;
    EXPECT_NEAR(previous, 0.25 + travel / scale / 260.0, 0.02);
    EXPECT_GT(plugin->flushRequests, 0);
    EXPECT_NEAR(plugin->value("Filter Cutoff"), previous, 1e-6);
    EXPECT_EQ(plugin->allocationsInProcess(), 0u);
    // The knob stays where the drag left it once the host played it.
    EXPECT_TRUE(tickUntil(
        *plugin, [&] { return differing(before, window().knobPixels(kCutoffKnob)) > 20; }));
}

INSTANTIATE_TEST_SUITE_P(HostTurns, ClapEditorDragTest,
                         ::testing::Values(DragCase{true}, DragCase{false}),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             return std::string(info.param.processing ? "Process" : "Flush");
                         });

// The editor's size: the default, the panel's shape kept in adjust_size, and set_size.
TEST_F(ClapEditorTest, KeepsThePanelsShapeWhenTheHostResizesIt) {
    const clap_plugin_gui_t* gui = plugin->gui();
    ASSERT_TRUE(gui->can_resize(plugin->plugin()));
    clap_gui_resize_hints_t hints = {};
    ASSERT_TRUE(gui->get_resize_hints(plugin->plugin(), &hints));
    EXPECT_TRUE(hints.preserve_aspect_ratio);
    EXPECT_EQ(hints.aspect_ratio_width * 9, hints.aspect_ratio_height * 16);
    std::uint32_t width = 1000;
    std::uint32_t height = 1000;
    ASSERT_TRUE(gui->adjust_size(plugin->plugin(), &width, &height));
    EXPECT_EQ(width, 1000u);
    EXPECT_EQ(height, 563u);
    width = 10;
    height = 10;
    ASSERT_TRUE(gui->adjust_size(plugin->plugin(), &width, &height));
    EXPECT_EQ(width, 384u);
    EXPECT_EQ(height, 216u);

    ASSERT_TRUE(gui->set_size(plugin->plugin(), 768, 432));
    ASSERT_TRUE(gui->get_size(plugin->plugin(), &width, &height));
    EXPECT_EQ(width, 768u);
    EXPECT_EQ(height, 432u);
    EXPECT_TRUE(tickUntil(*plugin, [&] {
        int w = 0;
        int h = 0;
        return window().childSize(w, h) && w == 768 && h == 432;
    }));
}

// A double click on an empty step puts a note there: the instrument plays it and saves it. RUN
// turns the run switch, which the host hears as a gesture on that parameter.
TEST_F(ClapEditorTest, EditsThePatternAndTurnsTheRunSwitch) {
    plugin->run(256);
    settledKnob(*plugin, window(), kCutoffKnob);
    ASSERT_EQ(savedStepNote(plugin->saveState(), 5), -1);
    plugin->outputs.clear();
    int x = 0;
    int y = 0;
    const int sixthStepX = panel::kStepColumnsLeft + 11 * panel::kStepColumnsWidth / 32;
    ASSERT_TRUE(window().rootPosition(sixthStepX, panel::kSequencerScreen.y + 90, x, y));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
    EXPECT_TRUE(e2e::eventually(
        [&] {
            plugin->tickTimers();
            plugin->run(64);
            return savedStepNote(plugin->saveState(), 5) == 60;
        },
        5.0));

    const SDL_Rect& run = panel::kTransportButtonFaces[0];
    ASSERT_TRUE(window().rootPosition(run.x + run.w / 2, run.y + run.h / 2, x, y));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(e2e::eventually(
        [&] {
            plugin->tickTimers();
            plugin->run(64);
            return !plugin->outputs.empty() &&
                   plugin->outputs.back().type == CLAP_EVENT_PARAM_GESTURE_END;
        },
        5.0));
    ASSERT_EQ(plugin->outputs.size(), 3u);
    EXPECT_EQ(plugin->outputs[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(plugin->outputs[1].id, clap::idOf(plugin::ParameterAddress::runSwitch()));
    EXPECT_EQ(plugin->outputs[1].value, 1.0);
    EXPECT_EQ(plugin->value("Sequencer Run"), 1.0);
    EXPECT_EQ(plugin->allocationsInProcess(), 0u);
}

// The patch slots from the editor, in the program's patch folder: SAVE pressed twice writes the
// performance into the slot PATCH chose, LOAD pressed twice brings it back over a pattern edited
// since, and the host is told to read the values again.
TEST_F(ClapEditorTest, SavesIntoAPatchSlotAndLoadsItBack) {
    TemporaryHome home;
    const std::filesystem::path slot16 =
        formats::userDataFolder("Patches") / formats::slotFileName(15);
    plugin->run(256);
    settledKnob(*plugin, window(), kCutoffKnob);
    auto playUntil = [&](const std::function<bool()>& condition) {
        return e2e::eventually(
            [&] {
                plugin->tickTimers();
                plugin->run(64);
                return condition();
            },
            5.0);
    };

    ASSERT_TRUE(window().pressHeader(0));  // slot 16
    ASSERT_TRUE(window().pressHeader(2, 2));
    ASSERT_TRUE(playUntil([&] { return std::filesystem::exists(slot16); }));
    EXPECT_EQ(formats::readPatchNameFromFile(slot16), "INIT VA 16");

    const int sixthStepX = panel::kStepColumnsLeft + 11 * panel::kStepColumnsWidth / 32;
    ASSERT_TRUE(window().click(sixthStepX, panel::kSequencerScreen.y + 90, 2));
    ASSERT_TRUE(playUntil([&] { return savedStepNote(plugin->saveState(), 5) == 60; }));
    const int marks = plugin->dirtyMarks;
    ASSERT_TRUE(playUntil([&] { return plugin->dirtyMarks > marks; }))
        << "a step edited in the editor changes the host's project";
    const int rescans = plugin->rescans;
    ASSERT_TRUE(window().pressHeader(3, 2));
    EXPECT_TRUE(playUntil([&] { return savedStepNote(plugin->saveState(), 5) == -1; }));
    EXPECT_NE(plugin->saveState().find("NAME \"INIT VA 16\""), std::string::npos);
    EXPECT_GT(plugin->rescans, rescans);
    EXPECT_EQ(plugin->allocationsInProcess(), 0u);
}

// A project the host reopens names its performance: SAVE pressed twice saves under that name.
TEST_F(ClapEditorTest, ASaveGoesUnderTheNameOfTheStateTheHostLoaded) {
    TemporaryHome home;
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    std::ostringstream text;
    ASSERT_TRUE(formats::writePatch(text, *synth, "BRIGHT LEAD"));
    ASSERT_TRUE(plugin->loadState(text.str()));
    plugin->run(256);
    settledKnob(*plugin, window(), kCutoffKnob);
    EXPECT_EQ(plugin->dirtyMarks, 0) << "a state the host loaded is no change of the project";
    const std::filesystem::path slot1 =
        formats::userDataFolder("Patches") / formats::slotFileName(0);
    ASSERT_TRUE(window().pressHeader(2, 2));
    ASSERT_TRUE(e2e::eventually(
        [&] {
            plugin->tickTimers();
            plugin->run(64);
            return std::filesystem::exists(slot1);
        },
        5.0));
    EXPECT_EQ(formats::readPatchNameFromFile(slot1), "BRIGHT LEAD");
    EXPECT_EQ(plugin->dirtyMarks, 1) << "the save renamed the performance";
}

// A host whose window goes first: the editor's ticks go on harmlessly, and its destroy after.
TEST_F(ClapEditorTest, OutlivesTheHostsWindow) {
    plugin->tickTimers();
    window().destroy();
    for (int i = 0; i < 5; ++i) {
        plugin->tickTimers();
        e2e::eventually([] { return false; }, 0.02);
    }
    plugin->run(256);
}

// Without the host's timer nothing would run the editor: create refuses; floating windows and
// other window systems are refused too.
TEST(ClapEditorRefusals, NoTimerNoFloatingWindowNoOtherWindowSystem) {
    Instance plugin(48000.0);
    const clap_plugin_gui_t* gui = plugin.gui();
    ASSERT_NE(gui, nullptr);
    EXPECT_FALSE(gui->is_api_supported(plugin.plugin(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(plugin.plugin(), CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE(gui->create(plugin.plugin(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->create(plugin.plugin(), CLAP_WINDOW_API_WIN32, false));
    plugin.offerTimers = false;
    EXPECT_FALSE(gui->create(plugin.plugin(), CLAP_WINDOW_API_X11, false));
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    EXPECT_FALSE(gui->get_size(plugin.plugin(), &width, &height));
    plugin.offerTimers = true;
    ASSERT_TRUE(gui->create(plugin.plugin(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->create(plugin.plugin(), CLAP_WINDOW_API_X11, false));  // one at a time
    gui->destroy(plugin.plugin());
    EXPECT_TRUE(plugin.timers.empty());
}

// A host that hands the gui a window the X server does not know: set_parent fails and the host
// lives on (Xlib's default handler would end it at the editor's first error) with the handler it
// had, which heard none of the editor's errors; the gui takes a good window after.
class ClapEditorBadParentTest : public ::testing::TestWithParam<editor_test::XErrorCase> {};

TEST_P(ClapEditorBadParentTest, SetParentFailsAndTheHostLivesOnWithItsHandler) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const editor_test::XErrorCase kind = GetParam();
    const auto host = [&](editor_test::HostChecks& check) {
        Display* connection = XOpenDisplay(display.name().c_str());
        check.expect(connection != nullptr, "no display");
        if (connection == nullptr) return;
        if (kind.hostHandler) XSetErrorHandler(editor_test::countHostError);
        const XErrorHandler before = editor_test::installedErrorHandler();
        Instance plugin(48000.0);
        const clap_plugin_gui_t* gui = plugin.gui();
        check.expect(gui->create(plugin.plugin(), CLAP_WINDOW_API_X11, false), "create failed");
        clap_window_t parent = {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = editor_test::makeBadParent(connection, kind.parent);
        check.expect(!gui->set_parent(plugin.plugin(), &parent),
                     "set_parent took a window the server lacks");
        check.expect(editor_test::installedErrorHandler() == before,
                     "another X error handler is installed after the refusal");
        parent.x11 = editor_test::makeHostWindow(connection);
        check.expect(gui->set_parent(plugin.plugin(), &parent), "set_parent refused a good window");
        plugin.tickTimers();
        gui->destroy(plugin.plugin());
        check.expect(editor_test::installedErrorHandler() == before,
                     "another X error handler is installed at the end");
        check.expect(editor_test::hostErrors() == 0,
                     "the host's handler heard the editor's errors");
        XCloseDisplay(connection);
    };
    EXPECT_EXIT(editor_test::runHost(host), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Parents, ClapEditorBadParentTest,
                         ::testing::ValuesIn(editor_test::kXErrorCases),
                         [](const ::testing::TestParamInfo<editor_test::XErrorCase>& info) {
                             return editor_test::caseName(info.param);
                         });

// The host destroys its window while the editor is open, then sizes, hides and shows the gui and
// ticks it: nothing ends the host or changes its handler, which hears none of the editor's
// errors, and the gui's destroy goes as well.
class ClapEditorLostParentTest : public ::testing::TestWithParam<bool> {};

TEST_P(ClapEditorLostParentTest, TheGuiGoesOnHarmlesslyAndTheHostLivesOnWithItsHandler) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const bool hostHandler = GetParam();
    const auto host = [&](editor_test::HostChecks& check) {
        Display* connection = XOpenDisplay(display.name().c_str());
        check.expect(connection != nullptr, "no display");
        if (connection == nullptr) return;
        if (hostHandler) XSetErrorHandler(editor_test::countHostError);
        const XErrorHandler before = editor_test::installedErrorHandler();
        Instance plugin(48000.0);
        const clap_plugin_gui_t* gui = plugin.gui();
        check.expect(gui->create(plugin.plugin(), CLAP_WINDOW_API_X11, false), "create failed");
        clap_window_t parent = {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = editor_test::makeHostWindow(connection);
        check.expect(gui->set_parent(plugin.plugin(), &parent), "set_parent failed");
        check.expect(gui->show(plugin.plugin()), "show failed");
        plugin.tickTimers();
        XDestroyWindow(connection, parent.x11);
        XSync(connection, False);
        // The editor's window went with the host's: what the gui does to it now the server
        // refuses, its answers read by the ticks. The host's round trips let the server take the
        // editor's requests and answer them first.
        gui->set_size(plugin.plugin(), 768, 432);
        gui->hide(plugin.plugin());
        gui->show(plugin.plugin());
        for (int i = 0; i < 3; ++i)
            XSync(connection, False);
        for (int i = 0; i < 3; ++i)
            plugin.tickTimers();
        plugin.run(256);
        gui->destroy(plugin.plugin());
        check.expect(editor_test::installedErrorHandler() == before,
                     "another X error handler is installed");
        check.expect(editor_test::hostErrors() == 0,
                     "the host's handler heard the editor's errors");
        XCloseDisplay(connection);
    };
    EXPECT_EXIT(editor_test::runHost(host), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Handlers, ClapEditorLostParentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithTheHostsHandler"
                                                           : "WithXlibsHandler");
                         });

}  // namespace
