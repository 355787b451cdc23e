// The plugin as a host sees it before playing a note: found in the build folder's bundle, an
// instrument that needs only urid:map and offers state, with its ports in the panel's order under
// musicians' names, each parameter's 0..1 range and the engine's default, and selectors whose
// named positions are exactly where the engine stores them; and its editor.
#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/port-groups/port-groups.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tests/lv2/plugin_fixture.h"

namespace {

using audio::VaParameter;
using lv2test::world;

// One row of the table the tests walk. A row's index also fixes its port: row i is checked against
// port 3 + i, so inserting or moving a row shifts the expectation for the rows after it.
struct ExpectedControl {
    // Compared with the port's name and also with the label of the parameter the plugin reports
    // for that port, so both must carry the same text.
    const char* name;
    // Selects the engine value that the port's default and its scale points are compared with.
    VaParameter parameter;
    std::vector<const char*> positions;  // a selector's named positions; empty otherwise
};

// Listed by ascending control value, because the scale points are sorted by value and compared
// with these names index by index. With six evenly spaced positions "Sine", at index 3, lies at
// 3/5 = 0.6, the value setCleanSine() gives osc1_shape.
const std::vector<const char*> kWaves = {"Saw", "Pulse", "Triangle", "Sine", "Super", "Metal"};
const std::vector<const char*> kLfoShapes = {"Sine", "Triangle", "Saw", "Square", "Sample & Hold"};
// Shared by both LFO destination rows, so a destination added to one LFO alone would need a list
// of its own.
const std::vector<const char*> kDestinations = {"Pitch", "Shape", "Pulse Width", "Cutoff",
                                                "Amp",   "Pan",   "Delay"};
const std::vector<const char*> kNoises = {"White", "Pink", "Digital"};

// The panel's order: LFO 1 and 2, the oscillators, the utility row, the mixer, the filter
// (cutoff, resonance, envelope amount, tracking, drive), both envelopes and the delay.
const std::vector<ExpectedControl> kControls = {
    {"LFO 1 Amount", VaParameter::Lfo1Amount, {}},
    {"LFO 1 Shape", VaParameter::Lfo1Shape, kLfoShapes},
    {"LFO 1 Rate", VaParameter::Lfo1Rate, {}},
    {"LFO 1 Destination", VaParameter::Lfo1Destination, kDestinations},
    {"LFO 2 Amount", VaParameter::Lfo2Amount, {}},
    {"LFO 2 Shape", VaParameter::Lfo2Shape, kLfoShapes},
    {"LFO 2 Rate", VaParameter::Lfo2Rate, {}},
    {"LFO 2 Destination", VaParameter::Lfo2Destination, kDestinations},
    {"Osc 1 Tune", VaParameter::Osc1Tune, {}},
    {"Osc 1 Shape", VaParameter::Osc1Shape, kWaves},
    {"Osc 2 Tune", VaParameter::Osc2Tune, {}},
    {"Osc 2 Shape", VaParameter::Osc2Shape, kWaves},
    {"Noise Type", VaParameter::NoiseType, kNoises},
    {"Pulse Width", VaParameter::PulseWidth, {}},
    {"Osc Sync", VaParameter::SyncAmount, {}},
    {"Cross Mod", VaParameter::CrossMod, {}},
    {"Osc 1 Level", VaParameter::Osc1Level, {}},
    {"Osc 2 Level", VaParameter::Osc2Level, {}},
    {"Noise Level", VaParameter::NoiseLevel, {}},
    {"Master Level", VaParameter::MasterLevel, {}},
    {"Filter Cutoff", VaParameter::FilterCutoff, {}},
    {"Filter Resonance", VaParameter::FilterResonance, {}},
    {"Filter Env Amount", VaParameter::FilterEnvAmount, {}},
    {"Filter Key Track", VaParameter::FilterKeyTrack, {}},
    {"Filter Drive", VaParameter::FilterDrive, {}},
    {"Amp Attack", VaParameter::AmpAttack, {}},
    {"Amp Decay", VaParameter::AmpDecay, {}},
    {"Amp Sustain", VaParameter::AmpSustain, {}},
    {"Amp Release", VaParameter::AmpRelease, {}},
    {"Filter Attack", VaParameter::FilterAttack, {}},
    {"Filter Decay", VaParameter::FilterDecay, {}},
    {"Filter Sustain", VaParameter::FilterSustain, {}},
    {"Filter Release", VaParameter::FilterRelease, {}},
    {"Delay Feedback", VaParameter::DelayFeedback, {}},
    {"Delay Time", VaParameter::DelayTime, {}},
    {"Delay Mix", VaParameter::DelayMix, {}},
    {"Delay Modulation", VaParameter::DelayModulation, {}},
    {"Delay Stereo", VaParameter::DelayStereo, {}},
};

// Takes ownership: the text is copied out before the node is freed, and a null node gives an empty
// string. Pass it nodes the caller owns, such as those from lilv_port_get_name(). A borrowed node,
// such as a port's symbol or a plugin's URI, would be freed while lilv still uses it.
std::string nodeText(LilvNode* node) {
    std::string text = node != nullptr ? lilv_node_as_string(node) : "";
    lilv_node_free(node);
    return text;
}

// Frees the collection it is given, so the caller must not use or free it afterwards. The strings
// are copied first because the nodes inside belong to the collection. The order is the one lilv
// iterates in.
std::vector<std::string> uris(LilvNodes* nodes) {
    std::vector<std::string> result;
    LILV_FOREACH(nodes, i, nodes)
    result.push_back(lilv_node_as_uri(lilv_nodes_get(nodes, i)));
    lilv_nodes_free(nodes);
    return result;
}

// A scale point copied out of lilv, so that it outlives the collection it came from.
struct Point {
    std::string label;
    float value;
};

// Gives a port's scale points in ascending order of value, which lets the tests address them by
// index. A port that has none gives an empty vector, as the last test expects of plain controls.
std::vector<Point> scalePoints(const LilvPlugin* plugin, const LilvPort* port) {
    std::vector<Point> points;
    LilvScalePoints* found = lilv_port_get_scale_points(plugin, port);
    LILV_FOREACH(scale_points, i, found) {
        const LilvScalePoint* point = lilv_scale_points_get(found, i);
        // Label and value are borrowed from the scale point, so they are copied here and not freed
        // one by one; freeing the collection below ends their life.
        points.push_back({lilv_node_as_string(lilv_scale_point_get_label(point)),
                          lilv_node_as_float(lilv_scale_point_get_value(point))});
    }
    lilv_scale_points_free(found);
    // lilv promises no order by value, so without this sort the index checks on names, ends and
    // centre would depend on how the description happened to be loaded.
    std::sort(points.begin(), points.end(),
              [](const Point& a, const Point& b) { return a.value < b.value; });
    return points;
}

// Reads the description through lilv first, then tries to create instances that must be refused.
// The plugin pointer is asserted before use, since a failed search would otherwise be dereferenced
// by the checks that follow.
TEST(PluginDescription, TheBuildFoldersBundleHoldsAnInstrumentThatNeedsOnlyUridMap) {
    const LilvPlugin* plugin = world().plugin();
    ASSERT_NE(plugin, nullptr) << "urn:kelo:va not found on LV2_PATH=" << KELO_LV2_PATH;
    // The bundle's URI carries a scheme in front of the path, so the path is searched for within
    // it rather than compared whole. Finding it shows that the plugin came from the build folder
    // and not from an installed copy.
    EXPECT_NE(std::string(lilv_node_as_uri(lilv_plugin_get_bundle_uri(plugin)))
                  .find(KELO_LV2_PATH "/kelo-va.lv2/"),
              std::string::npos);
    EXPECT_TRUE(lilv_plugin_verify(plugin));
    EXPECT_EQ(nodeText(lilv_plugin_get_name(plugin)), "Kelo VA");
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))),
                 LV2_CORE__InstrumentPlugin);
    // Comparing whole vectors makes a second required feature fail as surely as a missing
    // urid:map.
    EXPECT_EQ(uris(lilv_plugin_get_required_features(plugin)),
              std::vector<std::string>{LV2_URID__map});
    // Asks the description whether it declares the state interface; no instance is created for
    // this.
    EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, world().uri(LV2_STATE__interface)));

    // Without the one feature it needs, or at a rate nothing plays at, there is no instance.
    const LV2_Feature* none[] = {nullptr};
    EXPECT_EQ(lilv_plugin_instantiate(plugin, 48000.0, none), nullptr);
    // The full feature list is passed here, so the rate is what is left to refuse. NaN needs its
    // own case: it compares false with everything, so a test such as rate <= 0 would let it
    // through.
    for (const double rate : {0.0, -48000.0, std::nan(""), 1e9}) {
        EXPECT_EQ(lilv_plugin_instantiate(plugin, rate, world().features()), nullptr) << rate;
    }
}

// The editor as a host finds it: the plugin's one UI, an X11 UI that needs only the host's parent
// window and URID map and offers the idle interface. Its sizes travel as its window's normal
// hints, which hosts read; ui:resize, whose feature and interface are deprecated, is neither in
// its description nor offered by its binary's descriptor.
TEST(PluginDescription, TheEditorIsAnX11UiWithTheIdleInterfaceAndNoResizeExtension) {
    const LilvPlugin* plugin = world().plugin();
    ASSERT_NE(plugin, nullptr);
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    ASSERT_EQ(lilv_uis_size(uis), 1u);
    const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
    const LilvNode* uri = lilv_ui_get_uri(ui);
    EXPECT_STREQ(lilv_node_as_uri(uri), "urn:kelo:va:ui");
    EXPECT_TRUE(lilv_ui_is_a(ui, world().uri(LV2_UI__X11UI)));
    // Its own description, as a host reads it before it shows the editor.
    EXPECT_EQ(lilv_world_load_resource(world().world(), uri), 1);
    auto values = [&](const char* property) {
        const std::vector<std::string> found =
            uris(lilv_world_find_nodes(world().world(), uri, world().uri(property), nullptr));
        return std::set<std::string>(found.begin(), found.end());
    };
    EXPECT_EQ(values(LV2_CORE__requiredFeature),
              (std::set<std::string>{LV2_UI__parent, LV2_URID__map}));
    EXPECT_EQ(values(LV2_CORE__optionalFeature),
              (std::set<std::string>{LV2_UI__touch, LV2_UI__idleInterface, LV2_OPTIONS__options}));
    EXPECT_EQ(values(LV2_CORE__extensionData), std::set<std::string>{LV2_UI__idleInterface});

    char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    lilv_free(path);
    lilv_uis_free(uis);
    ASSERT_NE(library, nullptr) << dlerror();
    using Entry = const LV2UI_Descriptor* (*)(std::uint32_t);
    const auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2ui_descriptor"));
    const LV2UI_Descriptor* descriptor = entry != nullptr ? entry(0) : nullptr;
    ASSERT_NE(descriptor, nullptr);
    ASSERT_NE(descriptor->extension_data, nullptr);
    EXPECT_NE(descriptor->extension_data(LV2_UI__idleInterface), nullptr);
    EXPECT_EQ(descriptor->extension_data(LV2_UI__resize), nullptr);
    dlclose(library);
}

// Walks the ports by index: 0 takes events, 1 and 2 are the audio outputs, 3 to 40 the 38 rows of
// kControls, 41 the run switch, 42 the pattern mode and 43 the notification output, 44 in all. The
// count is asserted first so that the indices used later exist.
TEST(PluginDescription, PortsComeInThePanelsOrderWithMusiciansNamesRangesAndDefaults) {
    const LilvPlugin* plugin = world().plugin();
    ASSERT_NE(plugin, nullptr);
    // The parameters, the run switch, the pattern's mode and the notification output.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), 3 + kControls.size() + 3);
    LilvNode* input = world().uri(LV2_CORE__InputPort);
    LilvNode* output = world().uri(LV2_CORE__OutputPort);
    LilvNode* control = world().uri(LV2_CORE__ControlPort);
    LilvNode* audioPort = world().uri(LV2_CORE__AudioPort);

    const LilvPort* events = lilv_plugin_get_port_by_index(plugin, 0);
    EXPECT_TRUE(lilv_port_is_a(plugin, events, input));
    EXPECT_TRUE(lilv_port_is_a(plugin, events, world().uri(LV2_ATOM__AtomPort)));
    EXPECT_TRUE(lilv_port_supports_event(plugin, events, world().uri(LV2_MIDI__MidiEvent)));
    EXPECT_TRUE(lilv_port_supports_event(plugin, events, world().uri(LV2_TIME__Position)));
    for (const std::uint32_t index : {1u, 2u}) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        EXPECT_TRUE(lilv_port_is_a(plugin, port, output));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, audioPort));
    }

    // Nothing is set on this engine in the test, so the values read from it are those it starts
    // with.
    auto engine = probe::makeSynth();
    // Duplicates collapse in a set, so two ports sharing a symbol leave it smaller than kControls.
    std::set<std::string> symbols;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ExpectedControl& expected = kControls[i];
        SCOPED_TRACE(expected.name);
        // Skips the event port and the two audio outputs: "Filter Cutoff", at index 20, is port
        // 23.
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, std::uint32_t(3 + i));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, input));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, control));
        EXPECT_EQ(nodeText(lilv_port_get_name(plugin, port)), expected.name);
        // The symbol still belongs to the port, so it is read directly and not through nodeText(),
        // which would free it.
        symbols.insert(lilv_node_as_string(lilv_port_get_symbol(plugin, port)));
        // Starting from null makes a missing default, minimum or maximum show up in the assertion
        // below instead of being read as a number. The three nodes filled in are owned by the
        // caller and freed at the end of the pass.
        LilvNode* def = nullptr;
        LilvNode* min = nullptr;
        LilvNode* max = nullptr;
        lilv_port_get_range(plugin, port, &def, &min, &max);
        ASSERT_TRUE(def && min && max);
        EXPECT_EQ(lilv_node_as_float(min), 0.0f);
        EXPECT_EQ(lilv_node_as_float(max), 1.0f);
        // A new engine's own value, exactly.
        EXPECT_EQ(lilv_node_as_float(def), engine->parameterValue(expected.parameter));
        lilv_node_free(def);
        lilv_node_free(min);
        lilv_node_free(max);
    }
    EXPECT_EQ(symbols.size(), kControls.size()) << "symbols must differ";

    const LilvPort* run =
        lilv_plugin_get_port_by_index(plugin, std::uint32_t(3 + kControls.size()));
    EXPECT_EQ(nodeText(lilv_port_get_name(plugin, run)), "Sequencer Run");
    EXPECT_TRUE(lilv_port_has_property(plugin, run, world().uri(LV2_CORE__toggled)));

    const LilvPort* pattern =
        lilv_plugin_get_port_by_index(plugin, std::uint32_t(3 + kControls.size() + 1));
    EXPECT_EQ(nodeText(lilv_port_get_name(plugin, pattern)), "Pattern");
    EXPECT_TRUE(lilv_port_is_a(plugin, pattern, input));
    EXPECT_TRUE(lilv_port_has_property(plugin, pattern, world().uri(LV2_CORE__enumeration)));
    EXPECT_TRUE(lilv_port_has_property(plugin, pattern, world().uri(LV2_CORE__integer)));
    // Sorted by value, so the label checks and the loop below together pin Follow Host to 0, Free
    // Run to 1 and Off to 2.
    const std::vector<Point> modes = scalePoints(plugin, pattern);
    ASSERT_EQ(modes.size(), 3u);
    EXPECT_EQ(modes[0].label, "Follow Host");
    EXPECT_EQ(modes[1].label, "Free Run");
    EXPECT_EQ(modes[2].label, "Off");
    for (std::size_t k = 0; k < modes.size(); ++k)
        EXPECT_EQ(modes[k].value, float(k));
    LilvNode* def = nullptr;
    // Null pointers tell lilv that the minimum and maximum are not wanted, which leaves one node
    // to free.
    lilv_port_get_range(plugin, pattern, &def, nullptr, nullptr);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(lilv_node_as_float(def), 0.0f) << "following the host unless told otherwise";
    lilv_node_free(def);

    const LilvPort* notify =
        lilv_plugin_get_port_by_index(plugin, std::uint32_t(3 + kControls.size() + 2));
    EXPECT_TRUE(lilv_port_is_a(plugin, notify, output));
    EXPECT_TRUE(lilv_port_is_a(plugin, notify, world().uri(LV2_ATOM__AtomPort)));
    // Patch messages go both ways: the notification port sends them and the event input, checked
    // next, accepts them beside MIDI and time positions.
    EXPECT_TRUE(lilv_port_supports_event(plugin, notify, world().uri(LV2_PATCH__Message)));
    EXPECT_TRUE(lilv_port_supports_event(plugin, events, world().uri(LV2_PATCH__Message)));
}

// What a host shows of the plugin beside its controls: the licence, the maintainer (hosts show
// it as the maker), the version of this build, the panel's sections as port groups, and the
// parameters it reports as they play.
TEST(PluginDescription, LicenceMaintainerVersionSectionsAndReportedParameters) {
    const LilvPlugin* plugin = world().plugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(nodeText(lilv_plugin_get_author_name(plugin)), "Kelo VA developers");
    LilvNodes* licences =
        lilv_plugin_get_value(plugin, world().uri("http://usefulinc.com/ns/doap#license"));
    EXPECT_EQ(uris(licences),
              std::vector<std::string>{"https://spdx.org/licenses/GPL-3.0-or-later"});
    auto number = [&](const char* uri) {
        LilvNodes* values = lilv_plugin_get_value(plugin, world().uri(uri));
        const int value = values != nullptr ? lilv_node_as_int(lilv_nodes_get_first(values)) : -1;
        lilv_nodes_free(values);
        return value;
    };
    EXPECT_EQ(number(LV2_CORE__minorVersion), KELO_VERSION_MINOR);
    EXPECT_EQ(number(LV2_CORE__microVersion), KELO_VERSION_PATCH);
    // And the whole version, as a release of the project.
    LilvNodes* releases =
        lilv_plugin_get_value(plugin, world().uri("http://usefulinc.com/ns/doap#release"));
    ASSERT_EQ(releases != nullptr ? lilv_nodes_size(releases) : 0u, 1u);
    LilvNodes* revisions =
        lilv_world_find_nodes(world().world(), lilv_nodes_get_first(releases),
                              world().uri("http://usefulinc.com/ns/doap#revision"), nullptr);
    ASSERT_EQ(revisions != nullptr ? lilv_nodes_size(revisions) : 0u, 1u);
    EXPECT_STREQ(lilv_node_as_string(lilv_nodes_get_first(revisions)), KELO_VERSION);
    lilv_nodes_free(revisions);
    lilv_nodes_free(releases);

    // Each control port in the section of the panel it sits in.
    LilvNode* groupKey = world().uri(LV2_PORT_GROUPS__group);
    LilvNode* label = world().uri(LILV_NS_RDFS "label");
    auto sectionOf = [&](const std::string& symbol) {
        LilvNode* node = lilv_new_string(world().world(), symbol.c_str());
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, node);
        lilv_node_free(node);
        if (port == nullptr) return std::string("<no port>");
        LilvNodes* groups = lilv_port_get_value(plugin, port, groupKey);
        std::string name = "<no group>";
        if (groups != nullptr && lilv_nodes_size(groups) == 1) {
            LilvNodes* labels = lilv_world_find_nodes(world().world(), lilv_nodes_get_first(groups),
                                                      label, nullptr);
            if (labels != nullptr) name = lilv_node_as_string(lilv_nodes_get_first(labels));
            lilv_nodes_free(labels);
        }
        lilv_nodes_free(groups);
        return name;
    };
    const std::pair<const char*, const char*> sections[] = {
        {"lfo1_amount", "LFO 1"},       {"lfo2_destination", "LFO 2"},
        {"osc1_tune", "Oscillators"},   {"cross_mod", "Oscillators"},
        {"osc1_level", "Mixer"},        {"master_level", "Mixer"},
        {"cutoff", "Filter"},           {"drive", "Filter"},
        {"amp_attack", "Amp Envelope"}, {"filter_release", "Filter Envelope"},
        {"delay_feedback", "Delay"},    {"delay_stereo", "Delay"},
        {"sequencer_run", "Sequencer"}, {"pattern", "Sequencer"},
    };
    for (const auto& [symbol, section] : sections)
        EXPECT_EQ(sectionOf(symbol), section) << symbol;

    // The parameters it reports: one for each control of the panel, labelled as its port (the
    // other properties it reports are the next test's).
    LilvNodes* readable =
        lilv_plugin_get_value(plugin, world().uri("http://lv2plug.in/ns/ext/patch#readable"));
    const std::vector<std::string> reported = uris(readable);
    ASSERT_GE(reported.size(), kControls.size());
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, std::uint32_t(3 + i));
        const std::string uri =
            std::string("urn:kelo:va#") + lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        EXPECT_NE(std::find(reported.begin(), reported.end(), uri), reported.end()) << uri;
        LilvNodes* labels =
            lilv_world_find_nodes(world().world(), world().uri(uri.c_str()), label, nullptr);
        ASSERT_NE(labels, nullptr) << uri;
        EXPECT_EQ(std::string(lilv_node_as_string(lilv_nodes_get_first(labels))),
                  kControls[i].name);
        lilv_nodes_free(labels);
    }
}

// Every property the plugin tells on its notification output is one its description declares,
// with the type it is told with as its range, and readable by a host (patch:readable) unless it
// is told as a vector, which no host can show; every readable one is told: what the plugin forges
// while it plays its pattern, answers a patch slot request and is asked for everything, against
// the bundle's description.
TEST(PluginDescription, DeclaresEveryPropertyItReportsWithTheTypeItIsToldWith) {
    // Without the host's worker, a slot request is answered at once, and no slot's file is read.
    lv2test::PluginInstance player(world(), 48000.0, 0, 0, false);
    ASSERT_TRUE(player.valid());
    player.setControl("pattern", 1.0f);  // Free Run
    player.setControl("sequencer_run", 1.0f);
    player.slotRequest(0, 1, 3);
    player.play(48000);
    player.askForParameters(player.framesPlayed());
    player.play(256);
    const std::map<std::string, LV2_URID>& told = player.toldProperties();
    ASSERT_GT(told.size(), std::size_t(audio::kParameterCount));

    const LilvPlugin* plugin = world().plugin();
    ASSERT_NE(plugin, nullptr);
    std::set<std::string> declared;
    for (const std::string& uri :
         uris(lilv_plugin_get_value(plugin, world().uri(LV2_PATCH__readable))))
        declared.insert(uri);
    LilvNode* range = world().uri(LILV_NS_RDFS "range");
    for (const auto& [uri, type] : told) {
        const bool vector = type == world().map(LV2_ATOM__Vector);
        EXPECT_EQ(declared.count(uri), vector ? 0u : 1u) << uri << " is told, readable or not";
        LilvNodes* ranges =
            lilv_world_find_nodes(world().world(), world().uri(uri.c_str()), range, nullptr);
        EXPECT_EQ(uris(ranges), std::vector<std::string>{world().unmap(type)}) << uri;
    }
    for (const std::string& uri : declared)
        EXPECT_EQ(told.count(uri), 1u) << uri << " is declared, never told";
}

// Each named position of a selector is a value the engine stores and reports back unchanged, one
// position per name; the tuning controls name the semitone steps they snap to.
TEST(PluginDescription, ScalePointsLandExactlyOnTheEnginesPositions) {
    const LilvPlugin* plugin = world().plugin();
    ASSERT_NE(plugin, nullptr);
    LilvNode* enumeration = world().uri(LV2_CORE__enumeration);
    // One engine serves all rows; each check sets the parameter it is about to read, so values
    // left by earlier rows do not matter.
    auto engine = probe::makeSynth();
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        const ExpectedControl& expected = kControls[i];
        SCOPED_TRACE(expected.name);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, std::uint32_t(3 + i));
        const std::vector<Point> points = scalePoints(plugin, port);
        // Tuning ports are a third kind: they have scale points but an empty positions list, so
        // the check below expects them not to be marked as enumerations.
        const bool tuning = expected.parameter == VaParameter::Osc1Tune ||
                            expected.parameter == VaParameter::Osc2Tune;
        EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), !expected.positions.empty());
        if (!expected.positions.empty()) {
            ASSERT_EQ(points.size(), expected.positions.size());
            for (std::size_t k = 0; k < points.size(); ++k) {
                EXPECT_EQ(points[k].label, expected.positions[k]);
                // The value must come back bit for bit. A description that rounds a position
                // differently from the engine fails here even if it selects the same name.
                engine->setParameterValue(expected.parameter, points[k].value);
                EXPECT_EQ(engine->parameterValue(expected.parameter), points[k].value)
                    << points[k].label;
                // Looks for engine positions the description does not name. If two neighbours are
                // 0.4 and 0.6, setting 0.5 must read back as one of them; a third value would be
                // an unnamed position. Either is accepted, so the direction of rounding at the
                // midpoint stays open. The first point has no predecessor and is skipped.
                if (k > 0) {
                    // Halfway to the previous point already selects a neighbour of this one.
                    engine->setParameterValue(expected.parameter,
                                              (points[k - 1].value + points[k].value) / 2.0f);
                    const float between = engine->parameterValue(expected.parameter);
                    EXPECT_TRUE(between == points[k - 1].value || between == points[k].value);
                }
            }
            EXPECT_EQ(points.front().value, 0.0f);
            EXPECT_EQ(points.back().value, 1.0f);
        } else if (tuning) {
            // Ten steps, then three, then ten make 23; -2 and +2 are not among them. The ten
            // negative steps and -1 fill indices 0 to 10, which puts 0 st at index 11, the
            // control's centre.
            ASSERT_EQ(points.size(), 23u);  // -12..-3, -1, 0, +1, +3..+12
            for (const Point& point : points) {
                // A named step must already be a fixed point of the snapping, compared exactly, so
                // choosing it by name does not move the control.
                EXPECT_EQ(audio::VirtualAnalogSynth::quantizeTuningControl(point.value),
                          point.value)
                    << point.label;
                // The conversion to semitones is float arithmetic, so the result may miss a whole
                // number slightly; the label is then built from the rounded value.
                const float semitones = audio::VirtualAnalogSynth::tuningSemitones(point.value);
                const long whole = std::lround(semitones);
                EXPECT_NEAR(semitones, float(whole), 1e-5) << point.label;
                // Only positive steps need a sign added, as std::to_string() writes the minus
                // itself: "+3 st", "0 st", "-12 st".
                std::string label = whole > 0 ? "+" : "";
                label += std::to_string(whole) + " st";
                EXPECT_EQ(point.label, label);
            }
            EXPECT_EQ(points.front().label, "-12 st");
            EXPECT_EQ(points[11].value, 0.5f);
            EXPECT_EQ(points.back().label, "+12 st");
        } else {
            // A continuous control must name no positions, since a host could otherwise present it
            // as a list of choices.
            EXPECT_TRUE(points.empty());
        }
    }
}

}  // namespace
