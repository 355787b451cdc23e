// The parameters as a VST3 host lists them: the CLAP plugin's, with the same ids, names, ranges,
// defaults and steps; values as text both ways; normalised values over each range.
#include <cmath>

#include "tests/vst3/vst3_fixture.h"
#include "vst3/vst3_parameter_ids.h"

namespace {

using vst3test::Instance;

// Keeps only the low byte of each code unit, so the result is right for ASCII text only. The bound
// of 128 units keeps the read inside the array even when no terminating zero is found.
std::string utf8(const std::int16_t* text) {
    std::string out;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        out.push_back(char(text[i]));
    return out;
}

// Widens each char as it stands, which is correct for ASCII. At most 127 units are copied, so the
// terminating zero always fits in the 128-unit array; longer text is cut.
void utf16(const std::string& text, v3_str_128 out) {
    std::size_t i = 0;
    for (; i < text.size() && i < 127; ++i)
        out[i] = std::int16_t(text[i]);
    out[i] = 0;
}

// Walks both lists by the same index, so the order of the parameters has to agree as well as their
// contents.
TEST(Vst3Parameters, TheListIsTheClapPluginsList) {
    Instance plugin(48000.0);
    claptest::Instance clap(48000.0);
    const v3_edit_controller& ctrl = plugin.controllerTable().ctrl;
    const clap_plugin_params_t* params = clap.params();
    const std::int32_t count = ctrl.get_parameter_count(plugin.controller());
    // Asserted rather than expected, because the loop uses this count to index the CLAP list too.
    ASSERT_EQ(count, 40);
    ASSERT_EQ(std::uint32_t(count), params->count(clap.plugin()));
    for (std::int32_t i = 0; i < count; ++i) {
        v3_param_info info;
        clap_param_info_t expected;
        ASSERT_EQ(ctrl.get_parameter_info(plugin.controller(), i, &info), V3_OK);
        ASSERT_TRUE(params->get_info(clap.plugin(), std::uint32_t(i), &expected));
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(info.param_id, expected.id);
        EXPECT_EQ(utf8(info.title), expected.name);
        EXPECT_TRUE(info.flags & V3_PARAM_CAN_AUTOMATE);
        const double range = expected.max_value - expected.min_value;
        const bool stepped = (expected.flags & CLAP_PARAM_IS_STEPPED) != 0;
        // A step count is the number of moves between positions, not of positions: a stepped range
        // of 0 to 4 has five positions and a count of 4. Zero marks a continuous parameter.
        EXPECT_EQ(info.step_count, stepped ? std::int32_t(range) : 0);
        // CLAP gives the default in plain units, VST3 as a fraction of the range: a default of 3
        // on a range of 0 to 4 would be 0.75.
        EXPECT_DOUBLE_EQ(info.default_normalised_value,
                         (expected.default_value - expected.min_value) / range);
        // The controller starts at the defaults.
        EXPECT_DOUBLE_EQ(ctrl.get_parameter_normalised(plugin.controller(), info.param_id),
                         info.default_normalised_value);
        // Plain and normalised values: over the range, the identity for the 0..1 ones.
        EXPECT_DOUBLE_EQ(
            ctrl.normalised_parameter_to_plain(plugin.controller(), info.param_id, 0.5),
            expected.min_value + 0.5 * range);
        EXPECT_DOUBLE_EQ(ctrl.plain_parameter_to_normalised(plugin.controller(), info.param_id,
                                                            expected.max_value),
                         1.0);
    }
    v3_param_info info;
    // Valid indexes run from 0 to count - 1, so the count itself is the first one past the end.
    EXPECT_NE(ctrl.get_parameter_info(plugin.controller(), count, &info), V3_OK);
    EXPECT_NE(ctrl.get_parameter_info(plugin.controller(), -1, &info), V3_OK);
}

// Each value's text is the CLAP plugin's, and reads back to the same value.
TEST(Vst3Parameters, ValuesAndTheirTextsGoBothWays) {
    Instance plugin(48000.0);
    claptest::Instance clap(48000.0);
    const v3_edit_controller& ctrl = plugin.controllerTable().ctrl;
    const clap_plugin_params_t* params = clap.params();
    for (std::int32_t i = 0; i < ctrl.get_parameter_count(plugin.controller()); ++i) {
        v3_param_info info;
        ASSERT_EQ(ctrl.get_parameter_info(plugin.controller(), i, &info), V3_OK);
        SCOPED_TRACE(utf8(info.title));
        // A continuous parameter reports 0 steps and is tried at 0, 0.25, 0.5, 0.75 and 1. One
        // with four steps or more is tried at each position, and one with fewer also between its
        // positions: with two steps, k = 1 gives 0.25.
        const int steps = std::max(info.step_count, 4);
        for (int k = 0; k <= steps; ++k) {
            const double normalised = double(k) / steps;
            const double plain =
                ctrl.normalised_parameter_to_plain(plugin.controller(), info.param_id, normalised);
            v3_str_128 shown;
            ASSERT_EQ(ctrl.get_parameter_string_for_value(plugin.controller(), info.param_id,
                                                          normalised, shown),
                      V3_OK);
            char expected[128];
            // The CLAP plugin takes the plain value, so the normalised one is converted first and
            // both texts describe the same setting.
            ASSERT_TRUE(params->value_to_text(clap.plugin(), info.param_id, plain, expected,
                                              sizeof expected));
            EXPECT_EQ(utf8(shown), expected);
            double back = -1.0;
            ASSERT_EQ(ctrl.get_parameter_value_for_string(plugin.controller(), info.param_id, shown,
                                                          &back),
                      V3_OK);
            double clapBack = -1.0;
            ASSERT_TRUE(params->text_to_value(clap.plugin(), info.param_id, expected, &clapBack));
            // The VST3 call returns a normalised value and the CLAP call a plain one, so the first
            // is converted before comparing. Both are read from the same text and compared with
            // each other, not with the value it was made from, because text may carry fewer
            // digits.
            EXPECT_DOUBLE_EQ(
                ctrl.normalised_parameter_to_plain(plugin.controller(), info.param_id, back),
                clapBack);
        }
    }
    const v3_param_id pattern = plugin.idOf("Pattern");
    v3_str_128 text;
    utf16("Free Run", text);
    // Starts outside the 0 to 1 range, so a call that reports success without writing a result
    // fails the comparison below.
    double value = -1.0;
    ASSERT_EQ(ctrl.get_parameter_value_for_string(plugin.controller(), pattern, text, &value),
              V3_OK);
    EXPECT_DOUBLE_EQ(value, 0.5);
    utf16("loud", text);
    EXPECT_NE(ctrl.get_parameter_value_for_string(plugin.controller(), pattern, text, &value),
              V3_OK);
    // An id that no parameter has and a value that is no number are both refused, even with a
    // valid buffer.
    EXPECT_NE(ctrl.get_parameter_string_for_value(plugin.controller(), 9999, 0.5, text), V3_OK);
    EXPECT_NE(ctrl.get_parameter_string_for_value(plugin.controller(), pattern, std::nan(""), text),
              V3_OK);
}

// A selector is a list of its positions: the normalised value k / (positions - 1) of its k-th,
// from the host, plays the engine's own value of that position, as the CLAP plugin's position k
// does.
TEST(Vst3Parameters, ASelectorIsAListWhoseStepsAreTheEnginesPositions) {
    claptest::Instance clap(48000.0);
    const clap_plugin_params_t* params = clap.params();
    int selectors = 0;
    for (std::uint32_t i = 0; i < params->count(clap.plugin()); ++i) {
        clap_param_info_t expected;
        ASSERT_TRUE(params->get_info(clap.plugin(), i, &expected));
        // Leaves out continuous parameters, and stepped ones from the run switch's id upwards;
        // only ids below it are turned into a sound parameter further down.
        if ((expected.flags & CLAP_PARAM_IS_STEPPED) == 0 ||
            expected.id >= vst3::idOf(plugin::ParameterAddress::runSwitch()))
            continue;
        ++selectors;
        SCOPED_TRACE(expected.name);
        const auto parameter = vst3::addressOf(expected.id).sound();
        // The highest plain value serves as the last position's number, which relies on positions
        // counting up from 0.
        const int last = int(expected.max_value);
        for (int k = 0; k <= last; ++k) {
            SCOPED_TRACE(k);
            // A new instance for each position, so that no result can be left over from the
            // position before.
            Instance plugin(48000.0);
            v3_param_info info;
            ASSERT_EQ(plugin.controllerTable().ctrl.get_parameter_info(plugin.controller(),
                                                                       std::int32_t(i), &info),
                      V3_OK);
            EXPECT_EQ(info.step_count, last);
            EXPECT_TRUE(info.flags & V3_PARAM_IS_LIST);
            // The VST3 side is sent the fraction and the CLAP reference the position itself: with
            // last = 4 and k = 3, that is 0.75 here and 3.0 there.
            plugin.parameter(0, expected.id, double(k) / last);
            // The change is queued for frame 0 and reaches the engine as the block is processed,
            // so playing has to come before the state is saved.
            plugin.play(256);
            claptest::Instance reference(48000.0);
            reference.parameter(0, expected.id, double(k));
            reference.play(256);
            const float played = lv2test::savedParameter(plugin.saveState(), parameter);
            // Compared exactly, with the division done in single precision, so a value merely
            // close to the position's own does not pass.
            EXPECT_EQ(played, float(k) / float(last));
            EXPECT_EQ(played, lv2test::savedParameter(reference.saveState(), parameter));
        }
    }
    // Guards the loop itself: if the filter above skipped every parameter, the checks inside would
    // never run and the test would still pass.
    EXPECT_EQ(selectors, 7);
}

// Sets and reads values through the controller alone; no block is processed in between.
TEST(Vst3Parameters, TheControllerKeepsWhatItIsSet) {
    Instance plugin(48000.0);
    const v3_edit_controller& ctrl = plugin.controllerTable().ctrl;
    const v3_param_id cutoff = plugin.idOf("Filter Cutoff");
    const v3_param_id pattern = plugin.idOf("Pattern");
    EXPECT_EQ(ctrl.set_parameter_normalised(plugin.controller(), cutoff, 0.25), V3_OK);
    EXPECT_DOUBLE_EQ(ctrl.get_parameter_normalised(plugin.controller(), cutoff), 0.25);
    EXPECT_EQ(ctrl.set_parameter_normalised(plugin.controller(), pattern, 0.9), V3_OK);
    EXPECT_DOUBLE_EQ(ctrl.get_parameter_normalised(plugin.controller(), pattern), 1.0);  // stepped
    // A refused value must leave the earlier one in place, so the next line still reads 0.25.
    EXPECT_NE(ctrl.set_parameter_normalised(plugin.controller(), cutoff, std::nan("")), V3_OK);
    EXPECT_DOUBLE_EQ(ctrl.get_parameter_normalised(plugin.controller(), cutoff), 0.25);
    // No parameter has id 2, although the list holds 40 entries: an id is not an index into the
    // list.
    EXPECT_NE(ctrl.set_parameter_normalised(plugin.controller(), 2, 0.5), V3_OK);
}

}  // namespace
