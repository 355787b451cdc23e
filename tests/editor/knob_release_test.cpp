// The one rule for a knob let go, in every format's editor in its test host on a virtual display:
// after a drag, a value the plugin played before the drag's last change never shows on the knob
// (no flick back), and once the plugin has played that change the knob shows what plays (here
// the host's own value, played after the editor's) at once, not when a wait for it runs out.
// The CLAP and VST3 cores publish the value from before until a block plays the edits; the LV2
// editor is sent such a report, as one on its way from an earlier block would reach it.
#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/va_parameter.h"
#include "panel/panel_geometry.h"
#include "tests/clap/clap_host.h"
#include "tests/e2e/harness.h"
#include "tests/editor/editor_host.h"
#include "tests/editor/host_window.h"
#include "tests/vst3/vst3_editor_host.h"
#include "tests/vst3/vst3_host.h"

namespace {

using Clock = std::chrono::steady_clock;
using editor_test::differing;
using editor_test::HostWindow;

constexpr panel::KnobSpot kCutoffKnob = panel::kFilterKnobs[0];
// The cutoff's LV2 port, CLAP id and VST3 id; its place among the parameters in the ports' order.
constexpr std::uint32_t kCutoff = 23;
constexpr std::uint32_t kCutoffPlace = 20;

// The CLAP plugin's editor in the host's window, run by the host's timer.
class ClapRig {
public:
    static constexpr const char* kName = "Clap";

    std::string open(const std::string& display) {
        window = std::make_unique<HostWindow>(display);
        plugin = std::make_unique<claptest::Instance>(48000.0);
        const clap_plugin_gui_t* gui = plugin->gui();
        if (!window->ready() || gui == nullptr) return "no window or no gui";
        if (!gui->create(plugin->plugin(), CLAP_WINDOW_API_X11, false)) return "create failed";
        created = true;
        clap_window_t parent = {};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window->window();
        if (!gui->set_parent(plugin->plugin(), &parent) || !gui->show(plugin->plugin()))
            return "set_parent or show failed";
        return window->child() != 0 ? "" : "no editor in the host's window";
    }
    ~ClapRig() {
        if (created) plugin->gui()->destroy(plugin->plugin());
    }
    void tick() { plugin->tickTimers(); }
    std::vector<std::uint32_t> knob() { return window->knobPixels(kCutoffKnob); }
    bool rootPosition(int& x, int& y) {
        return window->rootPosition(kCutoffKnob.x, kCutoffKnob.y, x, y);
    }
    void hostPlays(float cutoff) {
        plugin->parameter(0, kCutoff, cutoff);
        plugin->run(256);
    }
    void reportFromBefore(float) {}  // the core publishes it until a block plays the edits
    // A block plays the editor's edits from its start, and the host's own value after them.
    void playEditsThenHost(float cutoff) {
        plugin->parameter(plugin->left.size() + 16, kCutoff, cutoff);
        plugin->run(64);
    }

private:
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<claptest::Instance> plugin;
    bool created = false;
};

// The VST3 plugin's view in the host's window, run by the frame's run loop; the host hands the
// edits its component handler heard to the processor as parameter points.
class Vst3Rig {
public:
    static constexpr const char* kName = "Vst3";

    std::string open(const std::string& display) {
        window = std::make_unique<HostWindow>(display);
        plugin = std::make_unique<vst3test::Instance>(48000.0);
        const v3_edit_controller_cpp& controller = plugin->controllerTable();
        if (!window->ready() ||
            controller.ctrl.set_component_handler(plugin->controller(), handler.pointer()) != V3_OK)
            return "no window or no handler";
        view = controller.ctrl.create_view(plugin->controller(), "editor");
        if (view == nullptr) return "no view";
        const v3_plugin_view& calls = table().view;
        if (calls.set_frame(view, frame.pointer()) != V3_OK ||
            calls.attached(view, reinterpret_cast<void*>(window->window()),
                           V3_VIEW_PLATFORM_TYPE_X11) != V3_OK)
            return "the view was not attached";
        return window->child() != 0 ? "" : "no editor in the host's window";
    }
    ~Vst3Rig() {
        if (view == nullptr) return;
        table().view.removed(view);
        table().view.set_frame(view, nullptr);
        table().unref(view);
    }
    void tick() { frame.tick(); }
    std::vector<std::uint32_t> knob() { return window->knobPixels(kCutoffKnob); }
    bool rootPosition(int& x, int& y) {
        return window->rootPosition(kCutoffKnob.x, kCutoffKnob.y, x, y);
    }
    void hostPlays(float cutoff) {
        plugin->parameter(0, kCutoff, cutoff);  // the cutoff runs 0..1: normalised is plain
        plugin->run(256);
    }
    void reportFromBefore(float) {}  // the core publishes it until a block plays the edits
    void playEditsThenHost(float cutoff) {
        const std::uint64_t start = plugin->left.size();
        for (const vst3test::Edit& edit : handler.edits) {
            if (edit.kind == vst3test::Edit::Kind::Perform)
                plugin->parameter(start, edit.id, edit.value);
        }
        handler.edits.clear();
        plugin->parameter(start + 16, kCutoff, cutoff);
        plugin->run(64);
    }

private:
    const v3_plugin_view_cpp& table() const { return vst3test::tableOf<v3_plugin_view_cpp>(view); }

    vst3test::ComponentHandler handler;  // outlives the instance, which holds it
    vst3test::PlugFrame frame{true};
    std::unique_ptr<HostWindow> window;
    std::unique_ptr<vst3test::Instance> plugin;
    v3_plugin_view** view = nullptr;
};

// The LV2 editor in the suite's UI host, which keeps its writes; the plugin's side is the test's:
// its control port's value and its reports.
class Lv2Rig {
public:
    static constexpr const char* kName = "Lv2";

    std::string open(const std::string& display) {
        host = std::make_unique<editor_test::EditorHost>(KELO_LV2_BUNDLE "/kelo_va_ui.so", display);
        return host->ready() ? host->error() : "the editor did not open: " + host->error();
    }
    void tick() { host->idle(); }
    // The editor's window is at the default size, three quarters of the panel's.
    std::vector<std::uint32_t> knob() {
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (!host->capture(pixels, width, height)) return {};
        const double scale = std::min(width / 1536.0, height / 864.0);
        const int cx = int(std::lround(kCutoffKnob.x * scale));
        const int cy = int(std::lround(kCutoffKnob.y * scale));
        const int r = int(kCutoffKnob.radius * scale);
        std::vector<std::uint32_t> inside;
        for (int y = std::max(0, cy - r); y <= std::min(height - 1, cy + r); ++y) {
            for (int x = std::max(0, cx - r); x <= std::min(width - 1, cx + r); ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    inside.push_back(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
            }
        }
        return inside;
    }
    bool rootPosition(int& x, int& y) {
        return host->rootPosition(int(kCutoffKnob.x * 0.75), int(kCutoffKnob.y * 0.75), x, y);
    }
    void hostPlays(float cutoff) { host->setControl(kCutoff, cutoff); }
    void reportFromBefore(float cutoff) { report(cutoff, 0); }
    // The plugin's report after the block that played the last write: the cutoff as it plays (the
    // host's own value, after the write) and the editor's change played, the one its release
    // named.
    void playEditsThenHost(float cutoff) { report(cutoff, releasedChange()); }

private:
    std::int32_t releasedChange() {
        for (auto write = host->writes().rbegin(); write != host->writes().rend(); ++write) {
            if (write->port != 0 || write->bytes.size() < sizeof(LV2_Atom_Object)) continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(write->bytes.data());
            if (object->body.otype != host->map("urn:kelo:va#KnobRelease")) continue;
            const LV2_Atom* change = nullptr;
            lv2_atom_object_get(object, host->map("urn:kelo:va#knob_change"), &change, 0);
            if (change != nullptr && change->type == host->map(LV2_ATOM__Int))
                return reinterpret_cast<const LV2_Atom_Int*>(change)->body;
        }
        return 0;
    }
    void report(float cutoff, std::int32_t change) {
        LV2_URID_Map map = {host.get(), [](LV2_URID_Map_Handle self, const char* uri) {
                                return static_cast<editor_test::EditorHost*>(self)->map(uri);
                            }};
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        alignas(8) std::uint8_t buffer[512];
        lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
        LV2_Atom_Forge_Frame put;
        LV2_Atom_Forge_Frame body;
        lv2_atom_forge_object(&forge, &put, 0, host->map(LV2_PATCH__Put));
        lv2_atom_forge_key(&forge, host->map(LV2_PATCH__body));
        lv2_atom_forge_object(&forge, &body, 0, 0);
        lv2_atom_forge_key(&forge, host->map("urn:kelo:va#cutoff"));
        lv2_atom_forge_float(&forge, cutoff);
        if (change != 0) {
            std::int32_t played[audio::kParameterCount] = {};
            played[kCutoffPlace] = change;
            lv2_atom_forge_key(&forge, host->map("urn:kelo:va#edits_played"));
            lv2_atom_forge_vector(&forge, sizeof(std::int32_t), host->map(LV2_ATOM__Int),
                                  audio::kParameterCount, played);
        }
        lv2_atom_forge_pop(&forge, &body);
        lv2_atom_forge_pop(&forge, &put);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
        host->sendAtom(43, atom, std::uint32_t(sizeof(LV2_Atom) + atom->size));
    }

    std::unique_ptr<editor_test::EditorHost> host;
};

template <typename Rig>
class KnobRelease : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready());
        const std::string problem = rig.open(display.name());
        ASSERT_TRUE(problem.empty()) << problem;
    }

    bool tickUntil(const std::function<bool()>& condition) {
        return e2e::eventually(
            [&] {
                rig.tick();
                return condition();
            },
            5.0);
    }
    // Ticks until the knob's pixels stay the same between two looks; its pixels then.
    std::vector<std::uint32_t> settledKnob() {
        std::vector<std::uint32_t> last;
        tickUntil([&] {
            const std::vector<std::uint32_t> now = rig.knob();
            const bool same = !now.empty() && now == last;
            last = now;
            return same;
        });
        return last;
    }

    e2e::VirtualDisplay display{editor_test::kSideBySideWidth, editor_test::kSideBySideHeight};
    Rig rig;
};

struct RigNames {
    template <typename Rig>
    static std::string GetName(int) {
        return Rig::kName;
    }
};

using Rigs = ::testing::Types<Lv2Rig, ClapRig, Vst3Rig>;
TYPED_TEST_SUITE(KnobRelease, Rigs, RigNames);

TYPED_TEST(KnobRelease, AKnobLetGoShowsWhatPlaysOnceItsLastChangeHasPlayedAndNothingOlder) {
    auto& rig = this->rig;
    rig.hostPlays(0.9f);
    const std::vector<std::uint32_t> atHostsValue = this->settledKnob();
    rig.hostPlays(0.25f);
    const std::vector<std::uint32_t> before = this->settledKnob();
    ASSERT_GT(differing(atHostsValue, before), 20);

    int x = 0;
    int y = 0;
    ASSERT_TRUE(rig.rootPosition(x, y));
    ASSERT_TRUE(
        editor_test::xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(editor_test::xdotool({"mousedown", "1"}));
    for (int up = 15; up <= 60; up += 15) {
        ASSERT_TRUE(editor_test::xdotool(
            {"mousemove", "--sync", std::to_string(x), std::to_string(y - up)}));
        rig.tick();
    }
    ASSERT_TRUE(editor_test::xdotool({"mouseup", "1"}));
    const Clock::time_point released = Clock::now();
    rig.tick();
    rig.tick();
    const std::vector<std::uint32_t> dragged = rig.knob();
    ASSERT_GT(differing(dragged, before), 20) << "the knob follows the drag";

    // What played before the drag's last change: the knob stays where the drag left it.
    rig.reportFromBefore(0.25f);
    for (int i = 0; i < 5; ++i) {
        rig.tick();
        EXPECT_EQ(differing(rig.knob(), dragged), 0) << "tick " << i;
    }
    if (Clock::now() - released > std::chrono::milliseconds(400))
        GTEST_SKIP() << "too slow a machine to tell the rule from the longest wait";

    // The change plays, and the host's value after it: the knob shows that at once.
    rig.playEditsThenHost(0.9f);
    const Clock::time_point played = Clock::now();
    ASSERT_TRUE(this->tickUntil([&] { return differing(rig.knob(), atHostsValue) == 0; }));
    const Clock::time_point shown = Clock::now();
    if (played - released < std::chrono::milliseconds(200))
        EXPECT_LT(shown - played, std::chrono::milliseconds(300))
            << "what plays showed only when the wait ran out";
}

}  // namespace
