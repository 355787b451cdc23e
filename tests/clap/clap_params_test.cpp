// The plugin's parameters as a host lists and moves them: the LV2 ports' names, ranges, defaults
// and steps; value events that change the sound on their frame; values as text and back; flush
// outside of processing; and MIDI controllers' changes reported to the host.
#include <lilv/lilv.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "clap/clap_parameter_ids.h"
#include "tests/clap/clap_fixture.h"

namespace {

using claptest::Instance;
using claptest::rmsOf;

// What the LV2 description says of one control port. lv2Controls fills it by position, so a field
// moved here must move in that initialiser too. The numbers are floats because lilv hands them
// over as floats, which is why the tests narrow CLAP's doubles before comparing.
struct PortFacts {
    std::string name;
    float minimum;
    float maximum;
    float defaultValue;
    // Set from the port's integer or toggled property only; an enumeration shows in positions
    // instead, and the tests join the two.
    bool stepped;
    // An enumeration's positions, lowest first: the engine's values and their names.
    std::vector<std::pair<float, std::string>> positions;
};

// Returns an empty list for a port without the enumeration property, even if it has scale points.
// The callers take an empty list to mean that the port is no selector.
std::vector<std::pair<float, std::string>> enumerationOf(const LilvPlugin* plugin,
                                                         const LilvPort* port) {
    std::vector<std::pair<float, std::string>> positions;
    LilvNode* enumeration = lv2test::world().uri("http://lv2plug.in/ns/lv2core#enumeration");
    if (!lilv_port_has_property(plugin, port, enumeration)) return positions;
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
    LILV_FOREACH(scale_points, i, points) {
        const LilvScalePoint* point = lilv_scale_points_get(points, i);
        // The label is copied into a std::string here, since the points it belongs to are freed
        // below.
        positions.emplace_back(lilv_node_as_float(lilv_scale_point_get_value(point)),
                               lilv_node_as_string(lilv_scale_point_get_label(point)));
    }
    lilv_scale_points_free(points);
    // lilv promises no order for scale points, and the place in this list is compared with the
    // CLAP value. Points read as 2, 0, 1 become places 0, 1, 2.
    std::sort(positions.begin(), positions.end());
    return positions;
}

// The position of a value among an enumeration's, or -1.
int positionOf(const PortFacts& port, float value) {
    // Exact comparison of floats works because the value looked up and the positions are both read
    // from the same description through lilv_node_as_float.
    for (std::size_t k = 0; k < port.positions.size(); ++k)
        if (port.positions[k].first == value) return int(k);
    return -1;
}

// Every control input of the LV2 plugin, by its port index, as its description gives it.
std::map<std::uint32_t, PortFacts> lv2Controls() {
    lv2test::TestWorld& world = lv2test::world();
    const LilvPlugin* plugin = world.plugin();
    LilvNode* control = world.uri(LILV_URI_CONTROL_PORT);
    LilvNode* input = world.uri(LILV_URI_INPUT_PORT);
    LilvNode* integer = world.uri("http://lv2plug.in/ns/lv2core#integer");
    LilvNode* toggled = world.uri("http://lv2plug.in/ns/lv2core#toggled");
    std::map<std::uint32_t, PortFacts> facts;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        if (!lilv_port_is_a(plugin, port, control) || !lilv_port_is_a(plugin, port, input))
            continue;
        LilvNode* name = lilv_port_get_name(plugin, port);
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        // lilv gives default, minimum, maximum, in that order, while PortFacts takes minimum,
        // maximum, default. The three nodes and the name belong to the caller and are freed once
        // their values are copied.
        lilv_port_get_range(plugin, port, &def, &min, &max);
        // Keyed by the port's index among all ports, not by a count of controls, so that a
        // parameter id can be looked up directly.
        facts[i] = {lilv_node_as_string(name),
                    lilv_node_as_float(min),
                    lilv_node_as_float(max),
                    lilv_node_as_float(def),
                    lilv_port_has_property(plugin, port, integer) ||
                        lilv_port_has_property(plugin, port, toggled),
                    enumerationOf(plugin, port)};
        lilv_node_free(name);
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }
    return facts;
}

// A selector, an enumeration of the engine's values on its LV2 port, is a stepped parameter of
// its positions, 0 up.
TEST(ClapParameters, EveryLv2ControlIsAParameterWithItsNameRangeDefaultAndSteps) {
    Instance plugin(48000.0);
    const clap_plugin_params_t* params = plugin.params();
    ASSERT_NE(params, nullptr);
    const std::map<std::uint32_t, PortFacts> ports = lv2Controls();
    ASSERT_EQ(ports.size(), std::size_t(audio::kParameterCount + 2));
    ASSERT_EQ(params->count(plugin.plugin()), ports.size());
    std::set<clap_id> ids;
    for (std::uint32_t i = 0; i < params->count(plugin.plugin()); ++i) {
        clap_param_info_t info;
        ASSERT_TRUE(params->get_info(plugin.plugin(), i, &info));
        SCOPED_TRACE(info.name);
        // Every id must be a port, the counts are equal, and the set's size is checked after the
        // loop: together these prove one parameter for each port, with no id used twice.
        ids.insert(info.id);
        ASSERT_EQ(ports.count(info.id), 1u) << "the id is the LV2 port's index";
        const PortFacts& port = ports.at(info.id);
        const bool selector = !port.positions.empty();
        // The port's default is an engine value, but the parameter's is a place in the list. A
        // default missing from the enumeration becomes -1 and fails against the plugin's own.
        const float defaultValue =
            selector ? float(positionOf(port, port.defaultValue)) : port.defaultValue;
        EXPECT_EQ(port.name, info.name);
        EXPECT_EQ(selector ? 0.0f : port.minimum, float(info.min_value));
        // Three positions give the range 0 to 2.
        EXPECT_EQ(selector ? float(port.positions.size() - 1) : port.maximum,
                  float(info.max_value));
        EXPECT_EQ(defaultValue, float(info.default_value));
        EXPECT_EQ(port.stepped || selector, (info.flags & CLAP_PARAM_IS_STEPPED) != 0);
        EXPECT_TRUE(info.flags & CLAP_PARAM_IS_AUTOMATABLE);
        EXPECT_STRNE(info.module, "") << "the panel's section";
        double value = -1.0;
        ASSERT_TRUE(params->get_value(plugin.plugin(), info.id, &value));
        EXPECT_EQ(float(value), defaultValue) << "a new instance stands at the defaults";
    }
    EXPECT_EQ(ids.size(), ports.size());
    clap_param_info_t info;
    // The count itself is the first index past the end.
    EXPECT_FALSE(params->get_info(plugin.plugin(), params->count(plugin.plugin()), &info));
    double value = 0.0;
    // Ids are port indices, so they need not start at 0: the lookup has to refuse an id that is no
    // control, low or high.
    EXPECT_FALSE(params->get_value(plugin.plugin(), 0, &value));
    EXPECT_FALSE(params->get_value(plugin.plugin(), 9999, &value));
}

// Each position of a selector plays the engine's value of that position on the LV2 port, is
// read back as the position, and is named as the LV2 port names it.
TEST(ClapParameters, ASelectorsPositionsAreTheLv2PortsPositions) {
    const std::map<std::uint32_t, PortFacts> ports = lv2Controls();
    int selectors = 0;
    for (const auto& [id, port] : ports) {
        // The check on the saved state below needs the address of a sound parameter, so ids from
        // the run switch up are left out.
        if (port.positions.empty() || id >= ::clap::idOf(::plugin::ParameterAddress::runSwitch()))
            continue;
        ++selectors;
        SCOPED_TRACE(port.name);
        for (std::size_t k = 0; k < port.positions.size(); ++k) {
            SCOPED_TRACE(k);
            // A new instance for each position, so no earlier event can account for the value read
            // back.
            Instance plugin(48000.0);
            plugin.parameter(0, id, double(k));
            plugin.play(256);
            EXPECT_EQ(plugin.value(port.name), double(k));
            const auto parameter = ::clap::addressOf(id).sound();
            // The same event seen from both sides: the host reads the position, while the saved
            // text holds the engine's value for it.
            EXPECT_EQ(lv2test::savedParameter(plugin.saveState(), parameter),
                      port.positions[k].first);
            char text[64];
            ASSERT_TRUE(
                plugin.params()->value_to_text(plugin.plugin(), id, double(k), text, sizeof text));
            EXPECT_EQ(text, port.positions[k].second);
        }
    }
    // Keeps the test from passing with selectors missed by the loop.
    EXPECT_EQ(selectors, 7);
}

// The master level to nothing on frame 24000, in the middle of a block: silence from there.
TEST(ClapParameters, AValueEventChangesTheSoundOnItsFrame) {
    Instance plugin(48000.0);
    claptest::setCleanSine(plugin);
    plugin.noteOn(0, 45);
    // With blocks of 4096 the sixth starts at frame 20480, so this event falls 3520 frames into
    // it. The two measurements stop and start 10 frames away from the change.
    plugin.set(24000, "Master Level", 0.0);
    plugin.play(48000, 4096);
    EXPECT_GT(rmsOf(plugin.left, 12000, 11990), 0.05);
    EXPECT_LT(rmsOf(plugin.left, 24010, 12000), 1e-3);
    EXPECT_EQ(plugin.value("Master Level"), 0.0);
}

struct TextCase {
    const char* parameter;
    double value;
    const char* text;
};

// Each case goes from value to text, to value, and to text again. The texts are compared, not the
// values, because a text may show fewer digits than the value has.
TEST(ClapParameters, ValuesReadAsTextAndBack) {
    Instance plugin(48000.0);
    const clap_plugin_params_t* params = plugin.params();
    const TextCase cases[] = {
        {"Pattern", 0.0, "Follow Host"}, {"Pattern", 1.0, "Free Run"},
        {"Pattern", 2.0, "Off"},         {"Sequencer Run", 1.0, "On"},
        {"Osc 1 Shape", 3.0, "Sine"},    {"LFO 1 Shape", 4.0, "Sample & Hold"},
        {"Osc 1 Tune", 0.5, "0 st"},     {"Filter Cutoff", 0.25, "0.250"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parameter << " " << c.value);
        const clap_id id = plugin.idOf(c.parameter);
        char text[64];
        ASSERT_TRUE(params->value_to_text(plugin.plugin(), id, c.value, text, sizeof text));
        EXPECT_STREQ(text, c.text);
        double back = -1.0;
        ASSERT_TRUE(params->text_to_value(plugin.plugin(), id, c.text, &back));
        char again[64];
        ASSERT_TRUE(params->value_to_text(plugin.plugin(), id, back, again, sizeof again));
        EXPECT_STREQ(again, c.text);
    }
    const clap_id cutoff = plugin.idOf("Filter Cutoff");
    double value = -1.0;
    EXPECT_FALSE(params->text_to_value(plugin.plugin(), cutoff, "loud", &value));
    EXPECT_FALSE(params->text_to_value(plugin.plugin(), 9999, "0.5", &value));
    // A number outside the range is accepted and limited, unlike a word that is no number, which
    // is refused above.
    ASSERT_TRUE(params->text_to_value(plugin.plugin(), cutoff, "7", &value));
    EXPECT_EQ(value, 1.0) << "clamped into the range";
    // Room for three characters and the terminator, so "0.250" is cut to "0.2" and the call still
    // succeeds. With a size of 0 not even the terminator fits, and the call fails.
    char small[4];
    ASSERT_TRUE(params->value_to_text(plugin.plugin(), cutoff, 0.25, small, sizeof small));
    EXPECT_STREQ(small, "0.2");
    EXPECT_FALSE(params->value_to_text(plugin.plugin(), cutoff, 0.25, small, 0));
}

// Stepped parameters take whole steps only: a value between them is the nearest step.
TEST(ClapParameters, SteppedParametersTakeWholeSteps) {
    Instance plugin(48000.0);
    // 1.4 must go down to 1 and 0.8 up to 1, which tells rounding from both cutting off and always
    // rounding up.
    plugin.set(0, "Pattern", 1.4);
    plugin.set(0, "Sequencer Run", 0.8);
    plugin.play(256);
    EXPECT_EQ(plugin.value("Pattern"), 1.0);
    EXPECT_EQ(plugin.value("Sequencer Run"), 1.0);
    // Frames count from the first block, so 256 is the start of the next play. A value past the
    // last position ends on that position, 2.
    plugin.set(256, "Pattern", 9.0);
    plugin.play(256);
    EXPECT_EQ(plugin.value("Pattern"), 2.0);
}

// A host that is not processing hands its changes over through flush.
TEST(ClapParameters, FlushTakesChangesOutsideOfProcessing) {
    // The false leaves the instance inactive, so no block can run and flush is the only way in for
    // the event.
    Instance plugin(48000.0, false);
    clap_event_param_value_t event = {};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = plugin.idOf("Filter Resonance");
    event.note_id = -1;
    event.value = 0.75;
    const clap_event_header_t* list[] = {&event.header};
    // The list is plain C: lambdas without captures turn into function pointers, and the
    // one-element array reaches them through ctx. Array and event must live until flush returns.
    const clap_input_events_t in = {
        list, [](const clap_input_events_t*) { return 1u; },
        [](const clap_input_events_t* l, std::uint32_t i) {
            return static_cast<const clap_event_header_t* const*>(l->ctx)[i];
        }};
    // No output list is given, so flush has to manage without one.
    plugin.params()->flush(plugin.plugin(), &in, nullptr);
    EXPECT_FLOAT_EQ(float(plugin.value("Filter Resonance")), 0.75f);
    EXPECT_FLOAT_EQ(
        lv2test::savedParameter(plugin.saveState(), audio::VaParameter::FilterResonance), 0.75f);
}

// A MIDI controller moves the cutoff from inside: the host hears of it, once.
TEST(ClapParameters, ControllerChangesAreReportedToTheHost) {
    Instance plugin(48000.0);
    // Control change on the first channel, controller 74, at its highest value, 127, which is
    // expected to arrive as 1.0, the top of the cutoff's range.
    plugin.midi(100, 0xB0, 74, 127);
    plugin.play(1024);
    const clap_id cutoff = plugin.idOf("Filter Cutoff");
    // The 1024 frames run as four blocks of 256 with the controller in the first, so a report
    // repeated in a later block would raise the count above one.
    int told = 0;
    for (const claptest::Report& report : plugin.reports) {
        if (report.id != cutoff) continue;
        ++told;
        EXPECT_EQ(report.value, 1.0);
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(plugin.value("Filter Cutoff"), 1.0);
}

}  // namespace
