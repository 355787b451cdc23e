// The plugin's report of its parameters on the notification output: after a state load the host
// hears the restored values, not what its own controls still show; a parameter is told again only
// when it changes, all of them when the host asks; a small output buffer delays messages but never
// loses or overruns them.
#include <cmath>

#include "plugin/parameter_table.h"
#include "tests/lv2/plugin_fixture.h"

namespace {

using audio::VaParameter;
using lv2test::PluginInstance;
using lv2test::world;

constexpr double kRate = 48000.0;

std::string restoredCutoff(float cutoff) {
    auto synth = probe::makeSynth();
    synth->setParameterValue(VaParameter::FilterCutoff, cutoff);
    synth->setParameterValue(VaParameter::FilterResonance, 0.72f);
    return lv2test::patchText(*synth, "REPORTED");
}

TEST(PluginReport, AStateLoadIsReportedOverTheHostsOwnControls) {
    PluginInstance plugin(world(), kRate);
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), std::size_t(audio::kParameterCount)) << "all at first";
    EXPECT_EQ(plugin.reported("cutoff"), 0.62f);
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), 0u) << "nothing changed";

    ASSERT_EQ(plugin.restoreText(restoredCutoff(0.301f)), LV2_STATE_SUCCESS);
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), std::size_t(audio::kParameterCount));
    EXPECT_EQ(plugin.control("cutoff"), 0.62f) << "the host's port is the host's";
    EXPECT_EQ(plugin.reported("cutoff"), 0.301f);
    EXPECT_EQ(plugin.reported("resonance"), 0.72f);

    // A moved control and a controller are told once each.
    plugin.setControl("drive", 0.4f);
    plugin.midi(plugin.framesPlayed() + 10, {0xB0, 11, 127});
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), 2u);
    EXPECT_EQ(plugin.reported("drive"), 0.4f);
    EXPECT_EQ(plugin.reported("master_level"), 1.0f);

    plugin.askForParameters(plugin.framesPlayed());
    plugin.run(64);
    EXPECT_EQ(plugin.reportsInLastBlock(), std::size_t(audio::kParameterCount));
    EXPECT_EQ(plugin.allocationsInRun(), 0u);
}

TEST(PluginReport, ASmallOutputBufferSpreadsTheReportOverBlocks) {
    PluginInstance plugin(world(), kRate);
    // Room for the sequence header and one report (a patch:Put of 48 bytes around its body) of
    // five parameters of 24 bytes.
    plugin.limitNotifyBuffer(8 + 8 + 48 + 5 * 24);
    ASSERT_EQ(plugin.restoreText(restoredCutoff(0.301f)), LV2_STATE_SUCCESS);
    std::size_t told = 0;
    for (int block = 0; block < 8; ++block) {
        plugin.run(64);
        EXPECT_LE(plugin.reportsInLastBlock(), 5u);
        told += plugin.reportsInLastBlock();
    }
    EXPECT_EQ(told, std::size_t(audio::kParameterCount));
    for (const plugin::ParameterInfo& port : plugin::kSoundParameters)
        EXPECT_FALSE(std::isnan(plugin.reported(port.symbol))) << port.symbol;
    EXPECT_EQ(plugin.reported("cutoff"), 0.301f);

    // A buffer too small for a sequence gets nothing written.
    PluginInstance tiny(world(), kRate);
    tiny.limitNotifyBuffer(8);
    tiny.run(64);
    EXPECT_EQ(tiny.reportsInLastBlock(), 0u);
}

}  // namespace
