// The plugin's editor in a test host of this suite on a virtual display: what it draws when the
// host tells it a value, what it writes when a pointer (XTest, through xdotool) turns a knob, at
// several window sizes, and what it asks of the plugin when it opens.
#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/patch_file.h"
#include "formats/patch_slots.h"
#include "lv2/port_numbers.h"
#include "panel/panel_controls.h"
#include "panel/panel_geometry.h"
#include "tests/e2e/harness.h"
#include "tests/editor/editor_host.h"
#include "tests/editor/window_pixels.h"
#include "tests/editor/x_error_host.h"
#include "tests/frame_likeness.h"
#include "tests/user_files.h"

namespace {

using editor_test::EditorHost;

constexpr const char* kEditorBinary = KELO_LV2_BUNDLE "/kelo_va_ui.so";
constexpr std::uint32_t kCutoffPort = lv2::kFirstControlPort + 20;
constexpr std::uint32_t kResonancePort = lv2::kFirstControlPort + 21;
constexpr panel::KnobSpot kCutoff = panel::kFilterKnobs[0];
constexpr panel::KnobSpot kResonance = panel::kFilterKnobs[1];

// Where a logical point of the panel lands in a window of that size: scaled to fit, centred.
struct Placement {
    double scale;
    double left;
    double top;
    int x(int logical) const { return int(std::lround(left + logical * scale)); }
    int y(int logical) const { return int(std::lround(top + logical * scale)); }
};

Placement placement(int width, int height) {
    const double scale = std::min(width / 1536.0, height / 864.0);
    return {scale, (width - 1536.0 * scale) / 2.0, (height - 864.0 * scale) / 2.0};
}

// The window's pixels inside a knob's circle, as the window shows it at that size.
std::vector<std::uint32_t> knobPixels(EditorHost& host, const panel::KnobSpot& knob) {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!host.capture(pixels, width, height)) return {};
    const Placement at = placement(width, height);
    const int cx = at.x(knob.x);
    const int cy = at.y(knob.y);
    const int r = int(knob.radius * at.scale);
    std::vector<std::uint32_t> inside;
    for (int y = cy - r; y <= cy + r; ++y) {
        for (int x = cx - r; x <= cx + r; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            inside.push_back(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
        }
    }
    return inside;
}

using editor_test::differing;

// Idles the editor as a host does until the condition holds; false when it never does.
bool idleUntil(EditorHost& host, const std::function<bool()>& condition) {
    return e2e::eventually(
        [&] {
            host.idle();
            return condition();
        },
        5.0);
}

// Idles until the knob's pixels stay the same between two looks: the frame is on the window.
std::vector<std::uint32_t> settledKnob(EditorHost& host, const panel::KnobSpot& knob) {
    std::vector<std::uint32_t> last;
    std::vector<std::uint32_t> now;
    idleUntil(host, [&] {
        last = now;
        now = knobPixels(host, knob);
        return !now.empty() && now == last;
    });
    return now;
}

bool xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return e2e::runCommand(argv) == 0;
}

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.ready());
        host = std::make_unique<EditorHost>(kEditorBinary, display.name());
        ASSERT_TRUE(host->ready()) << host->error();
        ASSERT_TRUE(host->error().empty()) << host->error();
    }

    e2e::VirtualDisplay display;
    std::unique_ptr<EditorHost> host;
};

// Its wanted and smallest size are its window's normal hints, as hosts that embed X11 windows read
// them; no aspect is hinted, as the panel keeps its shape in a window of any shape.
TEST_F(EditorTest, TellsItsSizesInItsWindowsHintsAndAsksForEveryParameterOnOpening) {
    XSizeHints hints;
    ASSERT_TRUE(host->sizeHints(hints));
    EXPECT_EQ(hints.flags & (PBaseSize | PMinSize | PAspect), PBaseSize | PMinSize);
    EXPECT_EQ(hints.base_width, 1152);
    EXPECT_EQ(hints.base_height, 648);
    EXPECT_EQ(hints.min_width, 384);
    EXPECT_EQ(hints.min_height, 216);
    // One patch:Get of the plugin on the event input, which the plugin answers with a report.
    ASSERT_EQ(host->writes().size(), 1u);
    const editor_test::PortWrite& request = host->writes()[0];
    EXPECT_EQ(request.port, lv2::kEventsPort);
    EXPECT_EQ(request.format, host->map(LV2_ATOM__eventTransfer));
    ASSERT_GE(request.bytes.size(), sizeof(LV2_Atom_Object));
    LV2_Atom_Object object;
    std::memcpy(&object, request.bytes.data(), sizeof object);
    EXPECT_EQ(object.atom.type, host->map(LV2_ATOM__Object));
    EXPECT_EQ(object.body.otype, host->map(LV2_PATCH__Get));
    EXPECT_EQ(request.bytes.size(), sizeof(LV2_Atom) + object.atom.size);
}

TEST_F(EditorTest, AControlPortValueRedrawsItsKnobAndNoOther) {
    host->setControl(kCutoffPort, 0.0f);
    const std::vector<std::uint32_t> cutoffBefore = settledKnob(*host, kCutoff);
    const std::vector<std::uint32_t> resonanceBefore = knobPixels(*host, kResonance);
    ASSERT_FALSE(cutoffBefore.empty());

    host->setControl(kCutoffPort, 1.0f);
    std::vector<std::uint32_t> cutoffAfter;
    ASSERT_TRUE(idleUntil(*host, [&] {
        cutoffAfter = knobPixels(*host, kCutoff);
        return differing(cutoffBefore, cutoffAfter) > 50;
    })) << "the cutoff knob looks the same at 0 and at 1";
    EXPECT_EQ(differing(resonanceBefore, knobPixels(*host, kResonance)), 0);

    // The same value again draws nothing new; back to 0 is the first picture again.
    host->setControl(kCutoffPort, 0.0f);
    ASSERT_TRUE(
        idleUntil(*host, [&] { return differing(cutoffBefore, knobPixels(*host, kCutoff)) == 0; }));
}

// The plugin's reports on its notification output: a patch:Set of one property.
class Report {
public:
    Report(EditorHost& host, const char* property) : host(host) {
        map = {&host, [](LV2_URID_Map_Handle h, const char* uri) {
                   return static_cast<EditorHost*>(h)->map(uri);
               }};
        lv2_atom_forge_init(&forge, &map);
        lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
        lv2_atom_forge_object(&forge, &frame, 0, host.map(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, host.map(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, host.map(property));
        lv2_atom_forge_key(&forge, host.map(LV2_PATCH__value));
    }
    void sendFloat(float value) {
        lv2_atom_forge_float(&forge, value);
        send();
    }
    void sendInt(std::int32_t value) {
        lv2_atom_forge_int(&forge, value);
        send();
    }
    void sendDouble(double value) {
        lv2_atom_forge_double(&forge, value);
        send();
    }
    void sendString(const std::string& text) {
        lv2_atom_forge_string(&forge, text.data(), std::uint32_t(text.size()));
        send();
    }
    void sendInts(const std::vector<std::int32_t>& values) {
        lv2_atom_forge_vector(&forge, sizeof(std::int32_t), host.map(LV2_ATOM__Int),
                              std::uint32_t(values.size()), values.data());
        send();
    }

private:
    void send() {
        lv2_atom_forge_pop(&forge, &frame);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
        host.sendAtom(lv2::kNotifyPort, atom, std::uint32_t(sizeof(LV2_Atom) + atom->size));
    }

    EditorHost& host;
    LV2_URID_Map map;
    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame frame;
    alignas(8) std::uint8_t buffer[512];
};

TEST_F(EditorTest, APluginReportRedrawsItsKnob) {
    const std::vector<std::uint32_t> before = settledKnob(*host, kResonance);
    const std::vector<std::uint32_t> cutoffBefore = knobPixels(*host, kCutoff);
    Report(*host, "urn:kelo:va#resonance").sendFloat(0.95f);
    ASSERT_TRUE(
        idleUntil(*host, [&] { return differing(before, knobPixels(*host, kResonance)) > 20; }))
        << differing(before, knobPixels(*host, kResonance)) << " of " << before.size();
    EXPECT_EQ(differing(cutoffBefore, knobPixels(*host, kCutoff)), 0);
}

// The plugin reports as a patch:Put whose body holds every property it tells in a block: each of
// them shows, here two knobs' values at once.
TEST_F(EditorTest, EveryPropertyOfAReportShows) {
    const std::vector<std::uint32_t> resonanceBefore = settledKnob(*host, kResonance);
    const std::vector<std::uint32_t> cutoffBefore = knobPixels(*host, kCutoff);
    LV2_URID_Map map = {host.get(), [](LV2_URID_Map_Handle h, const char* uri) {
                            return static_cast<EditorHost*>(h)->map(uri);
                        }};
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &map);
    alignas(8) std::uint8_t buffer[256];
    lv2_atom_forge_set_buffer(&forge, buffer, sizeof buffer);
    LV2_Atom_Forge_Frame put;
    LV2_Atom_Forge_Frame body;
    lv2_atom_forge_object(&forge, &put, 0, host->map(LV2_PATCH__Put));
    lv2_atom_forge_key(&forge, host->map(LV2_PATCH__body));
    lv2_atom_forge_object(&forge, &body, 0, 0);
    lv2_atom_forge_key(&forge, host->map("urn:kelo:va#resonance"));
    lv2_atom_forge_float(&forge, 0.95f);
    lv2_atom_forge_key(&forge, host->map("urn:kelo:va#cutoff"));
    lv2_atom_forge_float(&forge, 0.05f);
    lv2_atom_forge_pop(&forge, &body);
    lv2_atom_forge_pop(&forge, &put);
    const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer);
    host->sendAtom(lv2::kNotifyPort, atom, std::uint32_t(sizeof(LV2_Atom) + atom->size));
    EXPECT_TRUE(idleUntil(*host, [&] {
        return differing(resonanceBefore, knobPixels(*host, kResonance)) > 20 &&
               differing(cutoffBefore, knobPixels(*host, kCutoff)) > 20;
    }));
}

// The pixels of one step's column on the sequencer screen.
std::vector<std::uint32_t> stepColumn(EditorHost& host, int column) {
    const int left = panel::kStepColumnsLeft + column * panel::kStepColumnsWidth / 16;
    // A disc inside the column, over its lower part where note bars and the playing mark are.
    const panel::KnobSpot middle = {left + panel::kStepColumnsWidth / 32,
                                    panel::kSequencerScreen.y + 90,
                                    panel::kStepColumnsWidth / 32 - 4};
    return knobPixels(host, middle);
}

// The sequencer as the plugin reports it: a step's note shows in its column, the step playing is
// marked, and a step on the second page shows that page.
TEST_F(EditorTest, TheSequencerScreenShowsTheReportedNotesAndPlayingStep) {
    Report(*host, "urn:kelo:va#running").sendInt(1);
    Report(*host, "urn:kelo:va#sequence_length").sendInt(32);
    settledKnob(*host, kCutoff);
    std::vector<std::vector<std::uint32_t>> columns;
    auto look = [&] {
        columns.clear();
        for (int c = 0; c < 16; ++c)
            columns.push_back(stepColumn(*host, c));
    };
    auto changedColumns = [&] {
        std::vector<int> changed;
        for (int c = 0; c < 16; ++c) {
            if (differing(columns[std::size_t(c)], stepColumn(*host, c)) > 0) changed.push_back(c);
        }
        return changed;
    };
    auto expectChange = [&](const std::vector<int>& expected) {
        EXPECT_TRUE(idleUntil(*host, [&] { return changedColumns() == expected; }))
            << ::testing::PrintToString(changedColumns());
        look();
    };
    look();
    std::vector<std::int32_t> notes(64, -1);
    notes[2] = 60;
    Report(*host, "urn:kelo:va#sequence_notes").sendInts(notes);
    expectChange({2});
    Report(*host, "urn:kelo:va#playing_step").sendInt(5);
    expectChange({5});
    // The second page: the mark moves from step 27 to 28, and step 26's note shows there.
    Report(*host, "urn:kelo:va#playing_step").sendInt(26);
    idleUntil(*host, [&] { return changedColumns().size() >= 2; });
    settledKnob(*host, kCutoff);
    look();
    Report(*host, "urn:kelo:va#playing_step").sendInt(27);
    expectChange({10, 11});
    notes[25] = 72;
    Report(*host, "urn:kelo:va#sequence_notes").sendInts(notes);
    expectChange({9});
}

// The tempo the pattern plays at, the steps' locks and the motion lanes, as the plugin reports
// them, each change the part of the panel that shows it.
TEST_F(EditorTest, ShowsTheReportedTempoLocksAndMotion) {
    using Look = std::function<std::vector<std::uint32_t>()>;
    // Idles until what the look sees stays the same between two looks: the frame is on the window.
    auto settled = [&](const Look& look) {
        std::vector<std::uint32_t> last;
        std::vector<std::uint32_t> now;
        idleUntil(*host, [&] {
            last = now;
            now = look();
            return !now.empty() && now == last;
        });
        return now;
    };
    // The look changes from what it saw.
    auto changes = [&](const Look& look, const std::vector<std::uint32_t>& before) {
        return idleUntil(*host, [&] { return differing(before, look()) > 0; });
    };
    const Look tempoKnob = [&] {
        return knobPixels(*host, {panel::kTempoKnob.x, panel::kTempoKnob.y, 30});
    };
    const Look secondStep = [&] { return stepColumn(*host, 1); };
    // The right half of the sequencer screen's header, where the motion lanes are counted.
    const Look header = [&] {
        std::vector<std::uint32_t> row;
        for (int x = 900; x < 1460; x += 14) {
            const std::vector<std::uint32_t> disc = knobPixels(*host, {x, 677, 7});
            row.insert(row.end(), disc.begin(), disc.end());
        }
        return row;
    };
    settledKnob(*host, kCutoff);

    std::vector<std::uint32_t> before = settled(tempoKnob);
    Report(*host, "urn:kelo:va#tempo").sendDouble(150.0);
    EXPECT_TRUE(changes(tempoKnob, before));

    Report(*host, "urn:kelo:va#sequence_notes").sendInts(std::vector<std::int32_t>(64, 60));
    before = settled(secondStep);
    std::vector<std::int32_t> locks(64, 0);
    locks[1] = 3;
    Report(*host, "urn:kelo:va#step_locks").sendInts(locks);
    EXPECT_TRUE(changes(secondStep, before));

    before = settled(header);
    Report(*host, "urn:kelo:va#motion_lanes").sendInt(2);
    EXPECT_TRUE(changes(header, before));
}

// A host that destroys its window before it lets the editor go: the editor says it is closed
// when idled, and its cleanup, idled first or not, leaves the host running.
TEST_F(EditorTest, OutlivesItsWindowWhenTheHostDestroysItFirst) {
    settledKnob(*host, kCutoff);
    host->destroyParent();
    EXPECT_TRUE(idleUntil(*host, [&] { return host->idle() == 1; }));
    host->close();

    EditorHost second(kEditorBinary, display.name());
    ASSERT_TRUE(second.ready()) << second.error();
    second.idle();
    second.destroyParent();
    second.close();
}

// EXPORT in a plugin: recording the track is the host's job, and the status screen says so when
// the button is pressed; nothing is written to the plugin.
TEST_F(EditorTest, PressingExportShowsANoteAndWritesNothing) {
    // The status screen's first row.
    const panel::KnobSpot firstRow = {560, 44, 14};
    settledKnob(*host, firstRow);
    const std::vector<std::uint32_t> before = knobPixels(*host, firstRow);
    host->forget();
    const Placement at = placement(1152, 648);
    const SDL_Rect& exportFace = panel::kHeaderButtonFaces[4];
    int x = 0;
    int y = 0;
    ASSERT_TRUE(host->rootPosition(at.x(exportFace.x + exportFace.w / 2),
                                   at.y(exportFace.y + exportFace.h / 2), x, y));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(
        idleUntil(*host, [&] { return differing(before, knobPixels(*host, firstRow)) > 20; }));
    EXPECT_TRUE(host->writes().empty());
    EXPECT_TRUE(host->touches().empty());
}

// The pattern edits among the host's writes, in order: each urn:kelo:va#SequenceEdit object on
// the event input as its kind, step, note and velocity.
std::vector<std::array<std::int32_t, 4>> patternEdits(EditorHost& host) {
    const char* fields[] = {"urn:kelo:va#edit_kind", "urn:kelo:va#edit_step",
                            "urn:kelo:va#edit_note", "urn:kelo:va#edit_velocity"};
    std::vector<std::array<std::int32_t, 4>> edits;
    for (const editor_test::PortWrite& write : host.writes()) {
        if (write.port != lv2::kEventsPort || write.bytes.size() < sizeof(LV2_Atom_Object))
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(write.bytes.data());
        if (object->body.otype != host.map("urn:kelo:va#SequenceEdit")) continue;
        std::array<std::int32_t, 4> edit = {-99, -99, -99, -99};
        LV2_ATOM_OBJECT_FOREACH(object, property) {
            for (std::size_t f = 0; f < edit.size(); ++f) {
                if (property->key == host.map(fields[f]) &&
                    property->value.type == host.map(LV2_ATOM__Int))
                    edit[f] = reinterpret_cast<const LV2_Atom_Int*>(&property->value)->body;
            }
        }
        edits.push_back(edit);
    }
    return edits;
}

// Clicks (once, or more that many milliseconds apart) at a logical point of the panel in the
// editor's default window. The pointer must not be there already: xdotool waits for it to move.
void clickAt(EditorHost& host, int logicalX, int logicalY, int clicks = 1, int delayMs = 60) {
    const Placement at = placement(1152, 648);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(host.rootPosition(at.x(logicalX), at.y(logicalY), x, y));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool(
        {"click", "--repeat", std::to_string(clicks), "--delay", std::to_string(delayMs), "1"}));
}

void pressTransport(EditorHost& host, panel::PanelButton button, int presses = 1) {
    const SDL_Rect& face = panel::kTransportButtonFaces[int(button) - int(panel::PanelButton::Run)];
    // Presses slower than a double click, as a player presses a button twice.
    clickAt(host, face.x + face.w / 2, face.y + face.h / 2, presses, 600);
}

// The sequencer screen and its buttons edit the pattern: a double click toggles a step's note
// (shown at once), the wheel transposes the selected step, the keys move the selection and clear
// a step, LENGTH steps the length, CLEAR clears the pattern on its second press only, REC arms
// recording from the selected step, the tempo knob sets the performance's own tempo, and RUN turns
// the run switch as a host's own control would.
TEST_F(EditorTest, TheSequencerScreenAndItsButtonsEditThePattern) {
    Report(*host, "urn:kelo:va#sequence_length").sendInt(32);
    Report(*host, "urn:kelo:va#sequence_notes").sendInts(std::vector<std::int32_t>(64, -1));
    settledKnob(*host, kCutoff);
    const std::vector<std::uint32_t> emptyColumn = stepColumn(*host, 2);
    host->forget();
    using Edit = std::array<std::int32_t, 4>;
    std::vector<Edit> expected;
    auto expectEdits = [&] {
        EXPECT_TRUE(
            idleUntil(*host, [&] { return patternEdits(*host).size() >= expected.size(); }));
        EXPECT_EQ(patternEdits(*host), expected);
    };

    const int stepY = panel::kSequencerScreen.y + 90;
    const int thirdStepX = panel::kStepColumnsLeft + 5 * panel::kStepColumnsWidth / 32;
    clickAt(*host, thirdStepX, stepY, 2, 60);
    expected.push_back({0, 2, 60, 108});  // a note on the empty step
    expectEdits();
    EXPECT_TRUE(idleUntil(*host, [&] { return differing(emptyColumn, stepColumn(*host, 2)) > 0; }))
        << "the note shows before the plugin reports it";

    ASSERT_TRUE(xdotool({"click", "4"}));  // the wheel, turned away from the user, where it is
    expected.push_back({1, 2, 1, 108});
    expectEdits();

    ASSERT_TRUE(
        xdotool({"key", "--window", std::to_string(host->editorWindow()), "Right", "Delete"}));
    expected.push_back({2, 3, -1, 108});
    expectEdits();

    pressTransport(*host, panel::PanelButton::Length);
    expected.push_back({3, 0, 48, 108});
    expectEdits();

    pressTransport(*host, panel::PanelButton::Clear, 2);
    expected.push_back({4, 0, -1, 108});
    expectEdits();
    EXPECT_EQ(patternEdits(*host).size(), expected.size()) << "the first press only arms";

    // REC arms recording from the selected step, and its lamp lights at once.
    const SDL_Rect& recordFace = panel::kTransportButtonFaces[1];
    const panel::KnobSpot recordLamp = {recordFace.x + recordFace.w / 2,
                                        recordFace.y + recordFace.h / 2, recordFace.w / 3};
    const std::vector<std::uint32_t> recordOff = knobPixels(*host, recordLamp);
    pressTransport(*host, panel::PanelButton::Record);
    expected.push_back({5, 3, 1, 108});
    expectEdits();
    EXPECT_TRUE(
        idleUntil(*host, [&] { return differing(recordOff, knobPixels(*host, recordLamp)) > 20; }));

    // The tempo knob dragged up sets the performance's own tempo, faster.
    host->forget();
    const Placement at = placement(1152, 648);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(host->rootPosition(at.x(panel::kTempoKnob.x), at.y(panel::kTempoKnob.y), x, y));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y - 40)}));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(idleUntil(*host, [&] { return !patternEdits(*host).empty(); }));
    for (const Edit& tempo : patternEdits(*host)) {
        EXPECT_EQ(tempo[0], 6);
        EXPECT_GT(tempo[2], 12000);
        EXPECT_LE(tempo[2], 30000);
    }

    host->forget();
    pressTransport(*host, panel::PanelButton::Run);
    ASSERT_TRUE(idleUntil(*host, [&] { return host->touches().size() >= 2; }));
    ASSERT_EQ(host->writes().size(), 1u);
    EXPECT_EQ(host->writes()[0].port, lv2::kSequencerRunPort);
    EXPECT_EQ(host->writes()[0].value(), 1.0f);
    EXPECT_EQ(host->touches()[0].port, lv2::kSequencerRunPort);
    EXPECT_TRUE(host->touches()[0].grabbed);
    EXPECT_FALSE(host->touches()[1].grabbed);
}

// The RUN button shows what plays as the plugin reports it (its caption STOP while the pattern
// runs), not the run switch, which the host tells an editor that opens and which stays off while
// the song leads the pattern. Pressed while the song leads, it leaves the switch off; pressed
// while nothing plays, it turns the switch on.
TEST_F(EditorTest, TheRunButtonShowsWhatPlaysWhateverTheRunSwitchSays) {
    const SDL_Rect& runFace = panel::kTransportButtonFaces[0];
    const panel::KnobSpot caption = {runFace.x + runFace.w / 2, runFace.y + runFace.h / 2,
                                     runFace.w / 3};
    host->setControl(lv2::kSequencerRunPort, 0.0f);
    const std::vector<std::uint32_t> stopped = settledKnob(*host, caption);
    ASSERT_FALSE(stopped.empty());
    Report(*host, "urn:kelo:va#running").sendInt(1);
    ASSERT_TRUE(idleUntil(*host, [&] {
        return differing(stopped, knobPixels(*host, caption)) > 20;
    })) << "the caption looks the same running as stopped";
    const std::vector<std::uint32_t> playing = settledKnob(*host, caption);

    // The host tells the switch's value, as it does to an editor that opens while the song rolls.
    host->setControl(lv2::kSequencerRunPort, 0.0f);
    EXPECT_EQ(differing(playing, settledKnob(*host, caption)), 0) << "RUN shows the switch";

    host->forget();
    pressTransport(*host, panel::PanelButton::Run);
    ASSERT_TRUE(idleUntil(*host, [&] { return !host->writes().empty(); }));
    EXPECT_EQ(host->writes()[0].port, lv2::kSequencerRunPort);
    EXPECT_EQ(host->writes()[0].value(), 0.0f) << "a press while the song leads";

    Report(*host, "urn:kelo:va#running").sendInt(0);
    ASSERT_TRUE(
        idleUntil(*host, [&] { return differing(stopped, knobPixels(*host, caption)) == 0; }));
    host->forget();
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "0", "0"}));  // a new press, from elsewhere
    pressTransport(*host, panel::PanelButton::Run);
    ASSERT_TRUE(idleUntil(*host, [&] { return !host->writes().empty(); }));
    EXPECT_EQ(host->writes()[0].value(), 1.0f) << "a press while nothing plays";
}

// The patch slot requests among the host's writes, in order: each urn:kelo:va#SlotRequest object
// on the event input as its action, slot and name.
struct SlotAsk {
    std::int32_t action = -99;
    std::int32_t slot = -99;
    std::string name;
    bool operator==(const SlotAsk&) const = default;
};

void PrintTo(const SlotAsk& ask, std::ostream* out) {
    *out << "{" << ask.action << ", " << ask.slot << ", \"" << ask.name << "\"}";
}

std::vector<SlotAsk> slotRequests(EditorHost& host) {
    std::vector<SlotAsk> asks;
    for (const editor_test::PortWrite& write : host.writes()) {
        if (write.port != lv2::kEventsPort || write.bytes.size() < sizeof(LV2_Atom_Object))
            continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(write.bytes.data());
        if (object->body.otype != host.map("urn:kelo:va#SlotRequest")) continue;
        SlotAsk ask;
        LV2_ATOM_OBJECT_FOREACH(object, property) {
            const auto* value = &property->value;
            if (property->key == host.map("urn:kelo:va#slot_action"))
                ask.action = reinterpret_cast<const LV2_Atom_Int*>(value)->body;
            if (property->key == host.map("urn:kelo:va#slot"))
                ask.slot = reinterpret_cast<const LV2_Atom_Int*>(value)->body;
            if (property->key == host.map("urn:kelo:va#slot_name") &&
                value->type == host.map(LV2_ATOM__String))
                ask.name = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
        }
        asks.push_back(ask);
    }
    return asks;
}

void pressHeader(EditorHost& host, int button, int presses = 1) {
    const SDL_Rect& face = panel::kHeaderButtonFaces[button];
    clickAt(host, face.x + face.w / 2, face.y + face.h / 2, presses, 600);
}

// The status screen's touch areas: 0 left, 1 centre, 2 right.
void touchStatusScreen(EditorHost& host, int area, int presses = 1) {
    clickAt(host, 554 + 140 * area, 75, presses, 600);
}

// PATCH and the status screen choose a slot of the program's patch folder, LOAD pressed twice asks
// the plugin to load it and the plugin's answer shows; the name entry takes typed text, and SAVE
// pressed twice asks for a save under that name. The first press of each only arms.
TEST_F(EditorTest, ThePatchPagesChooseASlotAndAskThePluginToLoadAndSaveIt) {
    TemporaryHome home;
    auto stored = std::make_unique<formats::PatchContents>();
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    formats::capturePatch(*synth, "DEEP BASS", *stored);
    ASSERT_TRUE(formats::writePatchFile(
        formats::userDataFolder("Patches") / formats::slotFileName(2), *stored));
    host = std::make_unique<EditorHost>(kEditorBinary, display.name());  // in the new home
    ASSERT_TRUE(host->ready()) << host->error();
    const panel::KnobSpot firstRow = {560, 44, 14};
    settledKnob(*host, kCutoff);
    host->forget();

    pressHeader(*host, 0);           // slot 16
    touchStatusScreen(*host, 2, 3);  // slots 1, 2, 3
    pressHeader(*host, 3, 2);        // the first press arms, the second asks
    ASSERT_TRUE(idleUntil(*host, [&] { return !slotRequests(*host).empty(); }));
    EXPECT_EQ(slotRequests(*host), (std::vector<SlotAsk>{{1, 2, ""}}));

    const std::vector<std::uint32_t> waiting = knobPixels(*host, firstRow);
    Report(*host, "urn:kelo:va#slot_result").sendInts({1, 2, 1});
    EXPECT_TRUE(idleUntil(*host, [&] {
        return differing(waiting, knobPixels(*host, firstRow)) > 20;
    })) << "the answer shows on the status screen";

    // The name as loaded, five characters erased and four typed, then saved into the same slot.
    touchStatusScreen(*host, 1);
    const std::string window = std::to_string(host->editorWindow());
    ASSERT_TRUE(xdotool({"key", "--window", window, "BackSpace", "BackSpace", "BackSpace",
                         "BackSpace", "BackSpace", "space", "P", "A", "D", "Return"}));
    host->forget();
    pressHeader(*host, 2, 2);
    ASSERT_TRUE(idleUntil(*host, [&] { return !slotRequests(*host).empty(); }));
    EXPECT_EQ(slotRequests(*host), (std::vector<SlotAsk>{{2, 2, "DEEP PAD"}}));
}

// The plugin tells the name of the performance it plays (a restored session's, say): SAVE pressed
// twice saves under it, not under the name the editor opened with; a name the plugin tells while
// the player types one does not overwrite what is typed.
TEST_F(EditorTest, ASaveGoesUnderTheNameOfThePerformanceThatPlays) {
    TemporaryHome home;
    host = std::make_unique<EditorHost>(kEditorBinary, display.name());
    ASSERT_TRUE(host->ready()) << host->error();
    settledKnob(*host, kCutoff);
    Report(*host, "urn:kelo:va#performance_name").sendString("BRIGHT\x01 LEAD");
    host->forget();
    pressHeader(*host, 2, 2);
    ASSERT_TRUE(idleUntil(*host, [&] { return !slotRequests(*host).empty(); }));
    EXPECT_EQ(slotRequests(*host), (std::vector<SlotAsk>{{2, 0, "BRIGHT LEAD"}}))
        << "the told name, without what the name entry could not have typed";

    // The name as told, five characters erased; the entry shows it before the plugin tells more.
    const panel::KnobSpot statusScreen = {560, 44, 14};
    const std::vector<std::uint32_t> before = settledKnob(*host, statusScreen);
    touchStatusScreen(*host, 1);
    const std::string window = std::to_string(host->editorWindow());
    ASSERT_TRUE(xdotool({"key", "--window", window, "BackSpace", "BackSpace", "BackSpace",
                         "BackSpace", "BackSpace"}));
    ASSERT_TRUE(
        idleUntil(*host, [&] { return differing(before, knobPixels(*host, statusScreen)) > 20; }));
    settledKnob(*host, statusScreen);
    Report(*host, "urn:kelo:va#performance_name").sendString("OTHER");
    ASSERT_TRUE(xdotool({"key", "--window", window, "space", "P", "A", "D", "Return"}));
    host->forget();
    pressHeader(*host, 2, 2);
    ASSERT_TRUE(idleUntil(*host, [&] { return !slotRequests(*host).empty(); }));
    EXPECT_EQ(slotRequests(*host), (std::vector<SlotAsk>{{2, 0, "BRIGHT PAD"}}));
}

struct DragCase {
    int width;
    int height;
};

void PrintTo(const DragCase& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

class EditorDragTest : public EditorTest, public ::testing::WithParamInterface<DragCase> {};

// A drag upwards on the cutoff knob: the host hears the grab, rising cutoff values on the
// cutoff port only, and the release (a touch, and a message on the event input for the plugin
// to say when it has played the last value), whatever size the host gave the window (the panel
// keeps its aspect, with bars where the window is wider or taller).
TEST_P(EditorDragTest, DraggingTheCutoffKnobUpRaisesTheCutoffPort) {
    const DragCase size = GetParam();
    host->resizeEditor(size.width, size.height);
    host->setControl(kCutoffPort, 0.25f);
    settledKnob(*host, kCutoff);
    host->forget();

    const Placement at = placement(size.width, size.height);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(host->rootPosition(at.x(kCutoff.x), at.y(kCutoff.y), x, y));
    const int travel = 60;  // window pixels
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    for (int up = 15; up <= travel; up += 15) {
        ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y - up)}));
        host->idle();
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(idleUntil(*host, [&] { return host->touches().size() == 2; }))
        << host->touches().size() << " touches";

    EXPECT_EQ(host->touches()[0].port, kCutoffPort);
    EXPECT_TRUE(host->touches()[0].grabbed);
    EXPECT_EQ(host->touches()[1].port, kCutoffPort);
    EXPECT_FALSE(host->touches()[1].grabbed);
    ASSERT_GE(host->writes().size(), 2u);
    float previous = 0.25f;
    for (std::size_t i = 0; i + 1 < host->writes().size(); ++i) {
        const editor_test::PortWrite& write = host->writes()[i];
        EXPECT_EQ(write.port, kCutoffPort);
        EXPECT_EQ(write.format, 0u);
        EXPECT_GT(write.value(), previous);
        previous = write.value();
    }
    EXPECT_EQ(host->writes().back().port, lv2::kEventsPort);
    EXPECT_EQ(host->writes().back().format, host->map(LV2_ATOM__eventTransfer));
    // The cutoff knob turns from end to end over 260 pixels of the panel.
    EXPECT_NEAR(previous, 0.25f + float(travel / at.scale / 260.0), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, EditorDragTest,
                         ::testing::Values(DragCase{1152, 648}, DragCase{768, 432},
                                           DragCase{1100, 480}, DragCase{700, 600},
                                           DragCase{960, 540}, DragCase{1000, 700}),
                         [](const ::testing::TestParamInfo<DragCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// A drag that starts beside the knobs turns nothing; a click on a knob without moving grabs and
// lets go of it without a write. The click comes after the drag on the same connection, so once
// its release is heard the drag's events were all read.
TEST_F(EditorTest, ADragBesideTheKnobsOrAClickWithoutMovingWritesNothing) {
    settledKnob(*host, kCutoff);
    host->forget();
    const Placement at = placement(1152, 648);
    int x = 0;
    int y = 0;
    // Between the filter's and the mixer's knobs, on the panel's face.
    ASSERT_TRUE(host->rootPosition(at.x(820), at.y(272), x, y));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y - 50)}));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(host->rootPosition(at.x(kCutoff.x), at.y(kCutoff.y), x, y));
    ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(xdotool({"click", "1"}));
    ASSERT_TRUE(idleUntil(*host, [&] { return host->touches().size() >= 2; }));
    ASSERT_EQ(host->touches().size(), 2u);
    EXPECT_EQ(host->touches()[0].port, kCutoffPort);
    EXPECT_EQ(host->touches()[1].port, kCutoffPort);
    EXPECT_TRUE(host->writes().empty());
}

// The editor's window at the sizes hosts give it (its default of three quarters of the panel, a
// small one, a fractional scale above 1, twice the panel) against the editor at 1 to 1 through
// the reference filter: no tile of lettering or lines may lose its ink or smear.
TEST(EditorSizes, AtEverySizeTheLetteringKeepsTheInkOfTheEditorAtOneToOne) {
    e2e::VirtualDisplay display(3200, 1800);
    ASSERT_TRUE(display.ready());
    EditorHost host(kEditorBinary, display.name());
    ASSERT_TRUE(host.ready()) << host.error();
    // The window at that size with its frame drawn on it (two readings alike).
    const auto shown = [&](int width, int height) {
        host.resizeEditor(width, height);
        likeness::Image image;
        std::vector<std::uint32_t> last;
        std::vector<std::uint32_t> now;
        int w = 0;
        int h = 0;
        idleUntil(host, [&] {
            last = now;
            return host.capture(now, w, h) && w == width && h == height && now == last;
        });
        image.width = w;
        image.height = h;
        for (const std::uint32_t pixel : now) {
            image.rgba.insert(
                image.rgba.end(),
                {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel), 255});
        }
        likeness::savePng(image, std::string(KELO_TEST_ARTIFACTS) + "/editor-" +
                                     std::to_string(width) + "x" + std::to_string(height) + ".png");
        return image;
    };
    const likeness::Image once = shown(1536, 864);
    ASSERT_EQ(once.width, 1536);
    struct Size {
        int width;
        int height;
    };
    for (const Size size :
         {Size{1152, 648}, Size{768, 432}, Size{1000, 700}, Size{1920, 1080}, Size{3072, 1728}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const likeness::Image image = shown(size.width, size.height);
        ASSERT_EQ(image.width, size.width);
        const likeness::Placement place = likeness::letterbox(1536, 864, size.width, size.height);
        const likeness::Verdict verdict = likeness::compare(
            likeness::areaAverage(once, place, size.width, size.height), image, place, 1536, 864);
        EXPECT_TRUE(verdict.passed()) << verdict.failed << " of " << verdict.tiles
                                      << " tiles unlike the reference; worst " << verdict.worst;
        EXPECT_GT(verdict.tiles, 1000);
    }
}

// The status screen's second line tells the rate the host says it runs at, and none when the
// host says none: 44.1 kHz and 48 kHz differ in one digit ("44K" and "48K"), the unknown rate
// leaves the line at "MIDI HOST".
TEST(EditorRate, TheStatusScreenTellsTheHostsRate) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const auto shown = [&](float rate) {
        EditorHost host(kEditorBinary, display.name(), true, {}, rate);
        std::vector<std::uint32_t> pixels;
        if (!host.ready()) return pixels;
        host.resizeEditor(1536, 864);
        std::vector<std::uint32_t> last;
        int width = 0;
        int height = 0;
        idleUntil(host, [&] {
            last = pixels;
            return host.capture(pixels, width, height) && width == 1536 && pixels == last;
        });
        return pixels;
    };
    const std::vector<std::uint32_t> at44 = shown(44100.0f);
    const std::vector<std::uint32_t> at48 = shown(48000.0f);
    const std::vector<std::uint32_t> unknown = shown(0.0f);
    ASSERT_EQ(at44.size(), 1536u * 864u);
    ASSERT_EQ(at48.size(), at44.size());
    ASSERT_EQ(unknown.size(), at44.size());
    // Where two pictures differ.
    const auto box = [](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        SDL_Rect found = {0, 0, 0, 0};
        int left = 1536, right = -1, top = 864, bottom = -1;
        for (int y = 0; y < 864; ++y) {
            for (int x = 0; x < 1536; ++x) {
                if (a[std::size_t(y) * 1536 + x] == b[std::size_t(y) * 1536 + x]) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right >= 0) found = {left, top, right - left + 1, bottom - top + 1};
        return found;
    };
    // "MIDI HOST // 4xK / 24BIT" from x 506 at size 14: the 15th character, the rate's second
    // digit, from x 506 + 14 * 12 on the line from y 68.
    const SDL_Rect digit = box(at44, at48);
    EXPECT_GE(digit.x, 506 + 14 * 12);
    EXPECT_LE(digit.x + digit.w, 506 + 15 * 12);
    EXPECT_GE(digit.y, 68);
    EXPECT_LE(digit.y + digit.h, 68 + 14);
    EXPECT_GT(digit.w, 0);
    // Without a rate the line ends after "MIDI HOST": what followed it is gone.
    const SDL_Rect rest = box(at48, unknown);
    EXPECT_GE(rest.x, 506 + 9 * 12);
    EXPECT_GE(rest.y, 68);
    EXPECT_LE(rest.y + rest.h, 68 + 14);
    EXPECT_GT(rest.w, 10 * 12);
}

// A host that hands the editor a parent the X server does not know: instantiate returns null and
// the host lives on (Xlib's default handler would end it at the editor's first error) with the
// handler it had, which heard none of the editor's errors; an editor in a good window opens after.
class EditorBadParentTest : public ::testing::TestWithParam<editor_test::XErrorCase> {};

TEST_P(EditorBadParentTest, InstantiateFailsAndTheHostLivesOnWithItsHandler) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const editor_test::XErrorCase kind = GetParam();
    const auto host = [&](editor_test::HostChecks& check) {
        if (kind.hostHandler) XSetErrorHandler(editor_test::countHostError);
        const XErrorHandler before = editor_test::installedErrorHandler();
        {
            const auto badParent = [&](Display* connection) {
                return editor_test::makeBadParent(connection, kind.parent);
            };
            EditorHost refused(kEditorBinary, display.name(), true, badParent);
            check.expect(!refused.ready(), "the editor instantiated in a parent the server lacks");
            check.expect(editor_test::installedErrorHandler() == before,
                         "another X error handler is installed after the refusal");
        }
        EditorHost good(kEditorBinary, display.name());
        check.expect(good.ready() && good.idle() == 0, "no editor in a good window after it");
        good.close();
        check.expect(editor_test::installedErrorHandler() == before,
                     "another X error handler is installed at the end");
        check.expect(editor_test::hostErrors() == 0,
                     "the host's handler heard the editor's errors");
    };
    EXPECT_EXIT(editor_test::runHost(host), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Parents, EditorBadParentTest,
                         ::testing::ValuesIn(editor_test::kXErrorCases),
                         [](const ::testing::TestParamInfo<editor_test::XErrorCase>& info) {
                             return editor_test::caseName(info.param);
                         });

// A host that destroys its window while the editor has frames to draw: the editor closes, and
// neither its idle nor its cleanup ends the host or changes the host's handler, which hears none
// of the editor's errors.
class EditorLostParentTest : public ::testing::TestWithParam<bool> {};

TEST_P(EditorLostParentTest, TheEditorClosesAndTheHostLivesOnWithItsHandler) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const bool hostHandler = GetParam();
    const auto host = [&](editor_test::HostChecks& check) {
        if (hostHandler) XSetErrorHandler(editor_test::countHostError);
        const XErrorHandler before = editor_test::installedErrorHandler();
        EditorHost editor(kEditorBinary, display.name());
        check.expect(editor.ready() && editor.idle() == 0, "no editor: " + editor.error());
        // The host destroys its window and goes on at once: the editor may draw on its window
        // before it reads of its end, and draw again.
        editor.destroyParent(false);
        float cutoff = 0.0f;
        check.expect(idleUntil(editor,
                               [&] {
                                   cutoff = 1.0f - cutoff;
                                   editor.setControl(kCutoffPort, cutoff);
                                   return editor.idle() == 1;
                               }),
                     "the editor did not close with its window");
        editor.close();
        check.expect(editor_test::installedErrorHandler() == before,
                     "another X error handler is installed");
        check.expect(editor_test::hostErrors() == 0,
                     "the host's handler heard the editor's errors");
    };
    EXPECT_EXIT(editor_test::runHost(host), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Handlers, EditorLostParentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithTheHostsHandler"
                                                           : "WithXlibsHandler");
                         });

// Two editors idling on threads of their own while the host's thread makes X errors on its own
// connection: the host's handler hears every error of the host's and none of the editors', and
// it is the installed handler when they stop (the editors' handlers came and went one at a time).
TEST(EditorXErrorThreads, EditorsOnThreadsOfTheirOwnLeaveTheHostsErrorsToTheHostsHandler) {
    e2e::VirtualDisplay display;
    ASSERT_TRUE(display.ready());
    const auto host = [&](editor_test::HostChecks& check) {
        XSetErrorHandler(editor_test::countHostError);
        EditorHost first(kEditorBinary, display.name());
        EditorHost second(kEditorBinary, display.name());
        check.expect(first.ready() && second.ready(), "no editors");
        if (!first.ready() || !second.ready()) return;
        // Their first frames, drawn here: the threads below only read events and show frames.
        first.idle();
        second.idle();
        Display* own = XOpenDisplay(display.name().c_str());
        check.expect(own != nullptr, "no connection of the host's");
        if (own == nullptr) return;
        const Window gone = editor_test::makeBadParent(own, editor_test::BadParent::Destroyed);
        std::atomic<bool> stop{false};
        const auto idling = [&](EditorHost* editor) {
            while (!stop.load())
                editor->idle();
        };
        std::thread one(idling, &first);
        std::thread two(idling, &second);
        constexpr int kErrors = 400;
        for (int i = 0; i < kErrors; ++i) {
            XMapWindow(own, gone);
            XSync(own, False);
        }
        stop.store(true);
        one.join();
        two.join();
        check.expect(editor_test::hostErrors() == kErrors,
                     "the host's handler heard " + std::to_string(editor_test::hostErrors()) +
                         " errors, not " + std::to_string(kErrors));
        check.expect(editor_test::installedErrorHandler() == editor_test::countHostError,
                     "the host's handler is no longer installed");
        first.close();
        second.close();
        XCloseDisplay(own);
    };
    EXPECT_EXIT(editor_test::runHost(host), ::testing::ExitedWithCode(0), "");
}

}  // namespace
