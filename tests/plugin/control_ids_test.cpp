// Every format names each control by the number and symbol hosts keep in their projects and
// automation, as the first releases numbered them: the LV2 port (its index and symbol), the
// CLAP and the VST3 parameter id, each the same number, found by the name the host shows. The
// numbers are written out here, not taken from the plugins' own tables.
#include <gtest/gtest.h>

#include <lilv/lilv.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tests/clap/clap_host.h"
#include "tests/lv2/plugin_fixture.h"
#include "tests/vst3/vst3_host.h"

namespace {

struct KeptControl {
    const char* symbol;
    const char* name;
    std::uint32_t number;
};

constexpr KeptControl kKept[] = {
    {"lfo1_amount", "LFO 1 Amount", 3},
    {"lfo1_shape", "LFO 1 Shape", 4},
    {"lfo1_rate", "LFO 1 Rate", 5},
    {"lfo1_destination", "LFO 1 Destination", 6},
    {"lfo2_amount", "LFO 2 Amount", 7},
    {"lfo2_shape", "LFO 2 Shape", 8},
    {"lfo2_rate", "LFO 2 Rate", 9},
    {"lfo2_destination", "LFO 2 Destination", 10},
    {"osc1_tune", "Osc 1 Tune", 11},
    {"osc1_shape", "Osc 1 Shape", 12},
    {"osc2_tune", "Osc 2 Tune", 13},
    {"osc2_shape", "Osc 2 Shape", 14},
    {"noise_type", "Noise Type", 15},
    {"pulse_width", "Pulse Width", 16},
    {"sync", "Osc Sync", 17},
    {"cross_mod", "Cross Mod", 18},
    {"osc1_level", "Osc 1 Level", 19},
    {"osc2_level", "Osc 2 Level", 20},
    {"noise_level", "Noise Level", 21},
    {"master_level", "Master Level", 22},
    {"cutoff", "Filter Cutoff", 23},
    {"resonance", "Filter Resonance", 24},
    {"filter_env_amount", "Filter Env Amount", 25},
    {"key_track", "Filter Key Track", 26},
    {"drive", "Filter Drive", 27},
    {"amp_attack", "Amp Attack", 28},
    {"amp_decay", "Amp Decay", 29},
    {"amp_sustain", "Amp Sustain", 30},
    {"amp_release", "Amp Release", 31},
    {"filter_attack", "Filter Attack", 32},
    {"filter_decay", "Filter Decay", 33},
    {"filter_sustain", "Filter Sustain", 34},
    {"filter_release", "Filter Release", 35},
    {"delay_feedback", "Delay Feedback", 36},
    {"delay_time", "Delay Time", 37},
    {"delay_mix", "Delay Mix", 38},
    {"delay_modulation", "Delay Modulation", 39},
    {"delay_stereo", "Delay Stereo", 40},
    {"sequencer_run", "Sequencer Run", 41},
    {"pattern", "Pattern", 42},
};

enum class Format { Lv2, Clap, Vst3 };

// The LV2 port's index, when the port of that symbol has that name; 0 for none.
std::uint32_t lv2Port(const KeptControl& control) {
    lv2test::TestWorld& world = lv2test::world();
    LilvNode* symbol = lilv_new_string(world.world(), control.symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(world.plugin(), symbol);
    lilv_node_free(symbol);
    if (port == nullptr) return 0;
    LilvNode* name = lilv_port_get_name(world.plugin(), port);
    const bool named = name != nullptr && std::string(lilv_node_as_string(name)) == control.name;
    lilv_node_free(name);
    return named ? lilv_port_get_index(world.plugin(), port) : 0;
}

class ControlIds : public ::testing::TestWithParam<Format> {};

TEST_P(ControlIds, EveryControlKeepsItsNumber) {
    std::unique_ptr<claptest::Instance> clap;
    std::unique_ptr<vst3test::Instance> vst3;
    if (GetParam() == Format::Clap) clap = std::make_unique<claptest::Instance>(48000.0);
    if (GetParam() == Format::Vst3) vst3 = std::make_unique<vst3test::Instance>(48000.0);
    for (const KeptControl& control : kKept) {
        const std::uint32_t number = clap != nullptr   ? clap->idOf(control.name)
                                     : vst3 != nullptr ? vst3->idOf(control.name)
                                                       : lv2Port(control);
        EXPECT_EQ(number, control.number) << control.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ControlIds,
                         ::testing::Values(Format::Lv2, Format::Clap, Format::Vst3),
                         [](const ::testing::TestParamInfo<Format>& info) {
                             return std::string(info.param == Format::Lv2    ? "Lv2"
                                                : info.param == Format::Clap ? "Clap"
                                                                             : "Vst3");
                         });

}  // namespace
