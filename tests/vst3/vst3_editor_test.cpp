// The VST3 plugin's editor in this suite's VST3 host on a virtual display: the host's frame
// offers its run loop, whose timer runs the view, and its component handler hears the edits. The
// view draws the very panel the LV2 editor draws for the same values, and a drag on a knob reaches
// the host as begin, perform and end edit of that parameter.
#include <gtest/gtest.h>
#include <travesty/view.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/patch_file.h"
#include "formats/patch_slots.h"
#include "panel/panel_geometry.h"
#include "tests/e2e/harness.h"
#include "tests/editor/editor_host.h"
#include "tests/editor/host_window.h"
#include "tests/editor/saved_steps.h"
#include "tests/editor/x_error_host.h"
#include "tests/user_files.h"
#include "tests/vst3/vst3_editor_host.h"
#include "tests/vst3/vst3_host.h"
#include "vst3/vst3_parameter_ids.h"

namespace {

using editor_test::differing;
using editor_test::HostWindow;
using editor_test::kEditorHeight;
using editor_test::kEditorWidth;
using editor_test::savedStepNote;
using editor_test::xdotool;
using vst3test::ComponentHandler;
using vst3test::Edit;
using vst3test::Instance;
using vst3test::PlugFrame;
using vst3test::tableOf;

constexpr const char* kLv2EditorBinary = KELO_LV2_BUNDLE "/kelo_va_ui.so";
constexpr v3_param_id kCutoff = vst3::kFirstParameterId + 20;
constexpr v3_param_id kResonance = vst3::kFirstParameterId + 21;
constexpr panel::KnobSpot kCutoffKnob = panel::kFilterKnobs[0];

const v3_plugin_view_cpp& viewTable(v3_plugin_view** view) {
    return tableOf<v3_plugin_view_cpp>(view);
}

class Vst3EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready());
        window = std::make_unique<HostWindow>(display.name());
        ASSERT_TRUE(window->ready());
        plugin = std::make_unique<Instance>(48000.0);
        const v3_edit_controller_cpp& controller = plugin->controllerTable();
        ASSERT_EQ(controller.ctrl.set_component_handler(plugin->controller(), handler.pointer()),
                  V3_OK);
        view = controller.ctrl.create_view(plugin->controller(), "editor");
        ASSERT_NE(view, nullptr);
        const v3_plugin_view& calls = viewTable(view).view;
        ASSERT_EQ(calls.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_X11), V3_TRUE);
        ASSERT_EQ(calls.set_frame(view, frame.pointer()), V3_OK);
        v3_view_rect rect = {};
        ASSERT_EQ(calls.get_size(view, &rect), V3_OK);
        EXPECT_EQ(rect.right - rect.left, kEditorWidth);
        EXPECT_EQ(rect.bottom - rect.top, kEditorHeight);
        ASSERT_EQ(calls.attached(view, reinterpret_cast<void*>(window->window()),
                                 V3_VIEW_PLATFORM_TYPE_X11),
                  V3_OK);
        ASSERT_EQ(frame.timers.size(), 1u);
        EXPECT_GE(frame.periods[0], 10u);
        EXPECT_LE(frame.periods[0], 50u);
        ASSERT_NE(window->child(), 0u);
    }
    void TearDown() override {
        if (view != nullptr) {
            const v3_plugin_view_cpp& table = viewTable(view);
            table.view.removed(view);
            EXPECT_TRUE(frame.timers.empty()) << "a timer outlived the view";
            table.view.set_frame(view, nullptr);
            table.unref(view);
        }
        EXPECT_EQ(frame.references, 0) << "the view kept the host's frame";
        plugin.reset();
    }

    bool tickUntil(const std::function<bool()>& condition) {
        return e2e::eventually(
            [&] {
                frame.tick();
                return condition();
            },
            5.0);
    }
    std::vector<std::uint32_t> settledKnob(const panel::KnobSpot& knob) {
        std::vector<std::uint32_t> last;
        tickUntil([&] {
            const std::vector<std::uint32_t> now = window->knobPixels(knob);
            const bool same = !now.empty() && now == last;
            last = now;
            return same;
        });
        return last;
    }

    e2e::VirtualDisplay display{editor_test::kSideBySideWidth, editor_test::kSideBySideHeight};
    ComponentHandler handler;  // outlives the instance, which holds it
    PlugFrame frame{true};
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<Instance> plugin;
    v3_plugin_view** view = nullptr;
};

// The values the host plays, sent to the processor as parameter points and to the LV2 editor
// through its control ports: the two windows show the same pixels, and not the default panel.
TEST_F(Vst3EditorTest, DrawsThePanelTheLv2EditorDrawsForTheSameValues) {
    std::vector<std::uint32_t> defaults;
    ASSERT_TRUE(tickUntil([&] {
        std::vector<std::uint32_t> now;
        const bool same = window->capture(now) && !now.empty() && now == defaults;
        defaults = now;
        return same;
    }));
    editor_test::EditorHost lv2(kLv2EditorBinary, display.name());
    ASSERT_TRUE(lv2.ready()) << lv2.error();
    const std::pair<v3_param_id, float> values[] = {
        {kCutoff, 0.8f}, {kResonance, 0.3f}, {vst3::kFirstParameterId + 2, 0.1f}};
    for (const auto& [id, value] : values) {
        plugin->parameter(0, id, value);  // the knobs' parameters run 0..1: normalised is plain
        lv2.setControl(id, value);        // a VST3 parameter's id is its LV2 port
    }
    plugin->run(256);

    std::vector<std::uint32_t> vst3Pixels;
    std::vector<std::uint32_t> lv2Pixels;
    const bool same = tickUntil([&] {
        lv2.idle();
        int width = 0;
        int height = 0;
        return window->capture(vst3Pixels) && lv2.capture(lv2Pixels, width, height) &&
               differing(vst3Pixels, lv2Pixels) == 0 && differing(vst3Pixels, defaults) > 0;
    });
    EXPECT_TRUE(same) << differing(vst3Pixels, lv2Pixels)
                      << " pixels differ from the LV2 editor's, " << differing(vst3Pixels, defaults)
                      << " from the default panel";
}

// A drag upwards on the cutoff knob: the host hears begin, rising performed values and end, all
// of the cutoff; the controller holds the last; once the host plays it, the knob stays there.
TEST_F(Vst3EditorTest, DraggingTheCutoffKnobUpTellsTheHostItsEdits) {
    plugin->parameter(0, kCutoff, 0.25);
    plugin->run(256);
    const std::vector<std::uint32_t> before = settledKnob(kCutoffKnob);
    ASSERT_FALSE(before.empty());
    handler.edits.clear();

    int x = 0;
    int y = 0;
    ASSERT_TRUE(window->rootPosition(kCutoffKnob.x, kCutoffKnob.y, x, y));
    const int travel = 60;  // window pixels
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    for (int up = 15; up <= travel; up += 15) {
        ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y - up)}));
        frame.tick();
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(tickUntil([&] {
        return !handler.edits.empty() && handler.edits.back().kind == Edit::Kind::End;
    })) << handler.edits.size()
        << " edits";

    const std::vector<Edit>& edits = handler.edits;
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, Edit::Kind::Begin);
    EXPECT_EQ(edits.front().id, kCutoff);
    EXPECT_EQ(edits.back().id, kCutoff);
    double previous = 0.25;
    for (std::size_t i = 1; i + 1 < edits.size(); ++i) {
        EXPECT_EQ(edits[i].kind, Edit::Kind::Perform);
        EXPECT_EQ(edits[i].id, kCutoff);
        EXPECT_GT(edits[i].value, previous);
        previous = edits[i].value;
    }
    // The cutoff knob turns from end to end over 260 pixels of the panel.
    const double scale = kEditorWidth / 1536.0;
    EXPECT_NEAR(previous, 0.25 + travel / scale / 260.0, 0.02);
    EXPECT_NEAR(plugin->value("Filter Cutoff"), previous, 1e-6);

    // The host hands the edits to the processor in its next block.
    plugin->parameter(0, kCutoff, previous);
    plugin->run(256);
    EXPECT_TRUE(tickUntil([&] { return differing(before, window->knobPixels(kCutoffKnob)) > 20; }));
    EXPECT_EQ(plugin->allocationsInProcess(), 0u);
}

// A double click on an empty step puts a note there, which the processor plays and saves from its
// next block on.
// While the song rolls, the editor shows the pattern playing (RUN's caption STOP), though the run
// switch is off: it shows what the instrument plays.
TEST_F(Vst3EditorTest, ShowsThePatternTheSongPlays) {
    const SDL_Rect& face = panel::kTransportButtonFaces[0];
    const panel::KnobSpot caption = {face.x + face.w / 2, face.y + face.h / 2, face.w / 3};
    const std::vector<std::uint32_t> stopped = settledKnob(caption);
    ASSERT_FALSE(stopped.empty());
    plugin->contextAt = [](std::uint64_t frame) -> std::optional<v3_process_context> {
        return vst3test::songContext(48000.0, frame, 120.0);
    };
    EXPECT_TRUE(tickUntil([&] {
        plugin->run(256);
        return differing(stopped, window->knobPixels(caption)) > 20;
    }));
}

TEST_F(Vst3EditorTest, ADoubleClickOnAStepPutsANoteInTheSavedPattern) {
    plugin->run(256);
    settledKnob(kCutoffKnob);
    ASSERT_EQ(savedStepNote(plugin->saveState(), 9), -1);
    int x = 0;
    int y = 0;
    const int tenthStepX = panel::kStepColumnsLeft + 19 * panel::kStepColumnsWidth / 32;
    ASSERT_TRUE(window->rootPosition(tenthStepX, panel::kSequencerScreen.y + 90, x, y));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
    EXPECT_TRUE(tickUntil([&] {
        plugin->run(64);
        return savedStepNote(plugin->saveState(), 9) == 60;
    }));
    EXPECT_EQ(plugin->allocationsInProcess(), 0u);
}

// The patch slots from the editor, in the program's patch folder: SAVE pressed twice writes the
// performance into the slot PATCH chose, LOAD pressed twice brings it back over a pattern edited
// since, and the host is told that the parameters' values changed.
TEST_F(Vst3EditorTest, SavesIntoAPatchSlotAndLoadsItBack) {
    TemporaryHome home;
    const std::filesystem::path slot16 =
        formats::userDataFolder("Patches") / formats::slotFileName(15);
    plugin->run(256);
    settledKnob(kCutoffKnob);
    auto playUntil = [&](const std::function<bool()>& condition) {
        return tickUntil([&] {
            plugin->run(64);
            return condition();
        });
    };

    ASSERT_TRUE(window->pressHeader(0));  // slot 16
    ASSERT_TRUE(window->pressHeader(2, 2));
    ASSERT_TRUE(playUntil([&] { return std::filesystem::exists(slot16); }));
    EXPECT_EQ(formats::readPatchNameFromFile(slot16), "INIT VA 16");
    EXPECT_EQ(handler.dirtyMarks, 1) << "the save renamed the performance";

    const int tenthStepX = panel::kStepColumnsLeft + 19 * panel::kStepColumnsWidth / 32;
    ASSERT_TRUE(window->click(tenthStepX, panel::kSequencerScreen.y + 90, 2));
    ASSERT_TRUE(playUntil([&] { return savedStepNote(plugin->saveState(), 9) == 60; }));
    handler.restarts.clear();
    ASSERT_TRUE(window->pressHeader(3, 2));
    EXPECT_TRUE(playUntil([&] { return savedStepNote(plugin->saveState(), 9) == -1; }));
    EXPECT_EQ(handler.restarts, std::vector<std::int32_t>{V3_RESTART_PARAM_VALUES_CHANGED});
    EXPECT_EQ(plugin->allocationsInProcess(), 0u);
}

// The view's size: the panel's shape kept in check_size_constraint, and on_size.
TEST_F(Vst3EditorTest, KeepsThePanelsShapeWhenTheHostResizesIt) {
    const v3_plugin_view& calls = viewTable(view).view;
    EXPECT_EQ(calls.can_resize(view), V3_TRUE);
    v3_view_rect rect = {0, 0, 1000, 1000};
    ASSERT_EQ(calls.check_size_constraint(view, &rect), V3_OK);
    EXPECT_EQ(rect.right, 1000);
    EXPECT_EQ(rect.bottom, 563);
    rect = {0, 0, 10, 10};
    ASSERT_EQ(calls.check_size_constraint(view, &rect), V3_OK);
    EXPECT_EQ(rect.right, 384);
    EXPECT_EQ(rect.bottom, 216);
    rect = {0, 0, 768, 432};
    ASSERT_EQ(calls.on_size(view, &rect), V3_OK);
    rect = {};
    ASSERT_EQ(calls.get_size(view, &rect), V3_OK);
    EXPECT_EQ(rect.right, 768);
    EXPECT_EQ(rect.bottom, 432);
    EXPECT_TRUE(tickUntil([&] {
        int w = 0;
        int h = 0;
        return window->childSize(w, h) && w == 768 && h == 432;
    }));
}

// Without the host's run loop nothing would run the view: attached refuses; so it does for
// another platform, and the controller makes no view of another name.
TEST(Vst3EditorRefusals, NoRunLoopNoOtherPlatformNoOtherView) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    HostWindow window(display.name());
    ASSERT_TRUE(window.ready());
    PlugFrame frame(false);
    {
        Instance plugin(48000.0);
        const v3_edit_controller_cpp& controller = plugin.controllerTable();
        EXPECT_EQ(controller.ctrl.create_view(plugin.controller(), "settings"), nullptr);
        EXPECT_EQ(controller.ctrl.create_view(plugin.controller(), nullptr), nullptr);
        v3_plugin_view** view = controller.ctrl.create_view(plugin.controller(), "editor");
        ASSERT_NE(view, nullptr);
        const v3_plugin_view_cpp& table = viewTable(view);
        EXPECT_EQ(table.view.is_platform_type_supported(view, V3_VIEW_PLATFORM_TYPE_HWND),
                  V3_FALSE);
        void* parent = reinterpret_cast<void*>(window.window());
        EXPECT_NE(table.view.attached(view, parent, V3_VIEW_PLATFORM_TYPE_X11), V3_OK);
        ASSERT_EQ(table.view.set_frame(view, frame.pointer()), V3_OK);
        EXPECT_NE(table.view.attached(view, parent, V3_VIEW_PLATFORM_TYPE_X11), V3_OK);
        EXPECT_NE(table.view.attached(view, parent, V3_VIEW_PLATFORM_TYPE_HWND), V3_OK);
        EXPECT_EQ(window.child(), 0u);
        // The view keeps the instance alive until the host lets the view go.
        table.unref(view);
    }
    EXPECT_EQ(frame.references, 0);
}

// A view of the host's, with its frame: attached to the host's window, removed and let go.
class HostView {
public:
    explicit HostView(Instance& plugin)
        : view(plugin.controllerTable().ctrl.create_view(plugin.controller(), "editor")) {
        if (view != nullptr) viewTable(view).view.set_frame(view, frame.pointer());
    }
    ~HostView() {
        if (view == nullptr) return;
        const v3_plugin_view_cpp& table = viewTable(view);
        table.view.removed(view);
        table.view.set_frame(view, nullptr);
        table.unref(view);
    }
    HostView(const HostView&) = delete;
    HostView& operator=(const HostView&) = delete;

    v3_result attach(Window parent) {
        if (view == nullptr) return V3_NO_INTERFACE;
        return viewTable(view).view.attached(view, reinterpret_cast<void*>(parent),
                                             V3_VIEW_PLATFORM_TYPE_X11);
    }
    v3_result onSize(v3_view_rect rect) { return viewTable(view).view.on_size(view, &rect); }
    void tick() { frame.tick(); }

private:
    PlugFrame frame{true};
    v3_plugin_view** view;
};

// A host that hands the view a window the X server does not know: attached fails and the host
// lives on (Xlib's default handler would end it at the editor's first error) with the handler it
// had, which heard none of the editor's errors; the view takes a good window after.
class Vst3EditorBadParentTest : public ::testing::TestWithParam<editor_test::XErrorCase> {};

TEST_P(Vst3EditorBadParentTest, AttachedFailsAndTheHostLivesOnWithItsHandler) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const editor_test::XErrorCase kind = GetParam();
    const auto host = [&](editor_test::HostChecks& check) {
        Display* connection = XOpenDisplay(display.name().c_str());
        check.expect(connection != nullptr, "no display");
        if (connection == nullptr) return;
        if (kind.hostHandler) XSetErrorHandler(editor_test::countHostError);
        const XErrorHandler before = editor_test::installedErrorHandler();
        {
            Instance plugin(48000.0);
            HostView view(plugin);
            check.expect(view.attach(editor_test::makeBadParent(connection, kind.parent)) != V3_OK,
                         "attached took a window the server lacks");
            check.expect(editor_test::installedErrorHandler() == before,
                         "another X error handler is installed after the refusal");
            check.expect(view.attach(editor_test::makeHostWindow(connection)) == V3_OK,
                         "attached refused a good window");
            view.tick();
        }
        check.expect(editor_test::installedErrorHandler() == before,
                     "another X error handler is installed at the end");
        check.expect(editor_test::hostErrors() == 0,
                     "the host's handler heard the editor's errors");
        XCloseDisplay(connection);
    };
    EXPECT_EXIT(editor_test::runHost(host), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Parents, Vst3EditorBadParentTest,
                         ::testing::ValuesIn(editor_test::kXErrorCases),
                         [](const ::testing::TestParamInfo<editor_test::XErrorCase>& info) {
                             return editor_test::caseName(info.param);
                         });

// The host destroys its window while the view is attached, then sizes the view twice and ticks it:
// nothing ends the host or changes its handler, which hears none of the editor's errors, and the
// view's removal goes as well.
class Vst3EditorLostParentTest : public ::testing::TestWithParam<bool> {};

TEST_P(Vst3EditorLostParentTest, TheViewGoesOnHarmlesslyAndTheHostLivesOnWithItsHandler) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const bool hostHandler = GetParam();
    const auto host = [&](editor_test::HostChecks& check) {
        Display* connection = XOpenDisplay(display.name().c_str());
        check.expect(connection != nullptr, "no display");
        if (connection == nullptr) return;
        if (hostHandler) XSetErrorHandler(editor_test::countHostError);
        const XErrorHandler before = editor_test::installedErrorHandler();
        {
            Instance plugin(48000.0);
            HostView view(plugin);
            const Window parent = editor_test::makeHostWindow(connection);
            check.expect(view.attach(parent) == V3_OK, "attached failed");
            view.tick();
            XDestroyWindow(connection, parent);
            XSync(connection, False);
            // The view's window went with the host's: the resizes the server refuses, their
            // answers read by the next request and the ticks. The host's round trips let the
            // server take the view's request and answer it first.
            check.expect(view.onSize({0, 0, 768, 432}) == V3_OK, "on_size refused a size");
            for (int i = 0; i < 3; ++i)
                XSync(connection, False);
            check.expect(view.onSize({0, 0, 960, 540}) == V3_OK, "on_size refused a size");
            for (int i = 0; i < 3; ++i)
                view.tick();
        }
        check.expect(editor_test::installedErrorHandler() == before,
                     "another X error handler is installed");
        check.expect(editor_test::hostErrors() == 0,
                     "the host's handler heard the editor's errors");
        XCloseDisplay(connection);
    };
    EXPECT_EXIT(editor_test::runHost(host), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Handlers, Vst3EditorLostParentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithTheHostsHandler"
                                                           : "WithXlibsHandler");
                         });

}  // namespace
