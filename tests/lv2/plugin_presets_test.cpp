// The factory performances as the bundle's presets, as a host lists and applies them through lilv:
// one preset for each performance under its name; applying one restores the whole performance
// (the sequence plays as from the performance's file), sets the host's controls to the values the
// plugin then plays and reports, and leaves the state the plugin saves from that performance.
#include <lv2/presets/presets.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "plugin/parameter_table.h"
#include "tests/lv2/plugin_fixture.h"

namespace {

using lv2test::PluginInstance;
using lv2test::world;

constexpr double kRate = 48000.0;

struct FactoryFile {
    std::string name;  // the performance's own name
    std::string text;
    bool hasSequence;  // a note on some step
};

std::vector<FactoryFile> factoryFiles() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(KELO_FACTORY_DIR)) {
        if (entry.path().extension() == ".kva") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<FactoryFile> files;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto contents = std::make_unique<formats::PatchContents>();
        std::istringstream stream(text);
        formats::parsePatch(stream, *contents);
        const bool notes =
            std::any_of(std::begin(contents->steps), std::end(contents->steps),
                        [](const audio::VaSequenceStep& step) { return step.note >= 0; });
        files.push_back({contents->name, text, notes});
    }
    return files;
}

// The presets lilv finds for the plugin: label by URI.
std::map<std::string, std::string> listedPresets() {
    std::map<std::string, std::string> presets;
    const LilvPlugin* plugin = world().plugin();
    LilvNodes* related = lilv_plugin_get_related(plugin, world().uri(LV2_PRESETS__Preset));
    LilvNode* label = world().uri(LILV_NS_RDFS "label");
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        lilv_world_load_resource(world().world(), preset);
        LilvNodes* labels = lilv_world_find_nodes(world().world(), preset, label, nullptr);
        presets[lilv_node_as_uri(preset)] =
            labels != nullptr ? lilv_node_as_string(lilv_nodes_get_first(labels)) : "<no label>";
        lilv_nodes_free(labels);
    }
    lilv_nodes_free(related);
    return presets;
}

std::string presetUriNamed(const std::string& label) {
    for (const auto& [uri, name] : listedPresets()) {
        if (name == label) return uri;
    }
    return "<none>";
}

TEST(PluginPresets, EveryFactoryPerformanceIsAPresetUnderItsName) {
    ASSERT_NE(world().plugin(), nullptr);
    const std::vector<FactoryFile> files = factoryFiles();
    ASSERT_EQ(files.size(), 16u);
    const std::map<std::string, std::string> presets = listedPresets();
    ASSERT_EQ(presets.size(), files.size());
    for (const FactoryFile& file : files) {
        EXPECT_NE(presetUriNamed(file.name), "<none>") << file.name;
    }
    for (const auto& [uri, name] : presets)
        EXPECT_EQ(uri.rfind("urn:kelo:va:preset:", 0), 0u) << uri;
}

// Applied over an instance whose controls a host had moved elsewhere and which played another
// performance: the state is the one the plugin saves from the performance's file, the host's
// controls are the values that play and that the plugin reports, and the pattern plays exactly as
// from the file.
TEST(PluginPresets, APresetLoadsTheWholePerformanceAndTheControlsThatPlay) {
    for (const FactoryFile& file : factoryFiles()) {
        SCOPED_TRACE(file.name);
        PluginInstance fromFile(world(), kRate);
        PluginInstance host(world(), kRate);
        host.setControl("cutoff", 0.9f);
        host.setControl("osc1_level", 0.1f);
        host.play(4800);
        fromFile.play(4800);
        ASSERT_TRUE(host.loadPreset(presetUriNamed(file.name)));
        ASSERT_EQ(fromFile.restoreText(file.text), LV2_STATE_SUCCESS);
        EXPECT_TRUE(host.savedText() == fromFile.savedText());
        for (PluginInstance* instance : {&host, &fromFile})
            instance->run(64);
        for (const plugin::ParameterInfo& port : plugin::kSoundParameters) {
            const float saved = lv2test::savedParameter(host.savedText(), port.parameter);
            EXPECT_EQ(host.control(port.symbol), saved) << port.symbol;
            EXPECT_EQ(host.reported(port.symbol), saved) << port.symbol;
        }

        // The sequence from the preset, running at the performance's own tempo, then a played
        // note, sound as those from the file.
        for (PluginInstance* instance : {&host, &fromFile}) {
            instance->setControl("sequencer_run", 1.0f);
            instance->play(96000);
            instance->setControl("sequencer_run", 0.0f);
            instance->noteOn(instance->framesPlayed(), 57);
            instance->noteOff(instance->framesPlayed() + 24000, 57);
            instance->play(48000);
        }
        const std::size_t start = 4800 + 64;
        EXPECT_TRUE(host.left == fromFile.left);
        EXPECT_TRUE(host.right == fromFile.right);
        if (file.hasSequence) {
            EXPECT_GT(probe::peak(lv2test::segment(host.left, start, 96000)), 0.01)
                << "the pattern plays";
        }
        EXPECT_GT(probe::peak(lv2test::segment(host.left, start + 96000, 48000)), 0.01);
    }
}

}  // namespace
