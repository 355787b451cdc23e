// The controls' addresses: one for each sound parameter, the run switch and the pattern's mode,
// each in the panel's order once, with its place in a table, its section and its names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "plugin/parameter_address.h"
#include "plugin/parameter_table.h"

namespace {

using plugin::ParameterAddress;

TEST(ParameterAddress, EveryControlHasOneAddressAndOneSlot) {
    std::set<int> slots;
    for (int id = 0; id < audio::kParameterCount; ++id) {
        const ParameterAddress sound = static_cast<audio::VaParameter>(id);
        EXPECT_TRUE(sound.known() && sound.isSound());
        EXPECT_EQ(sound.sound(), static_cast<audio::VaParameter>(id));
        slots.insert(sound.slot());
    }
    for (const ParameterAddress other :
         {ParameterAddress::runSwitch(), ParameterAddress::patternMode()}) {
        EXPECT_TRUE(other.known());
        EXPECT_FALSE(other.isSound());
        EXPECT_EQ(other.sound(), audio::VaParameter::Count);
        slots.insert(other.slot());
    }
    EXPECT_EQ(slots.size(), std::size_t(plugin::kControlCount));
    EXPECT_EQ(*slots.begin(), 0);
    EXPECT_EQ(*slots.rbegin(), plugin::kControlCount - 1);
    for (int slot : slots)
        EXPECT_EQ(ParameterAddress::atSlot(slot).slot(), slot);
}

TEST(ParameterAddress, NoParameterIsNoControl) {
    for (const ParameterAddress none :
         {ParameterAddress(), ParameterAddress(audio::VaParameter::Count),
          ParameterAddress::atSlot(-1), ParameterAddress::atSlot(plugin::kControlCount)}) {
        EXPECT_FALSE(none.known());
        EXPECT_FALSE(none.isSound() || none.isRunSwitch() || none.isPatternMode());
        EXPECT_EQ(plugin::panelPosition(none), -1);
        EXPECT_EQ(plugin::soundInfo(none), nullptr);
        EXPECT_EQ(plugin::sectionOf(none), nullptr);
        EXPECT_STREQ(plugin::symbolOf(none), "");
    }
}

// The panel's order holds every control once, the sound parameters first as the table lists
// them; each has a section, a symbol and a name of its own.
TEST(ParameterAddress, ThePanelsOrderHoldsEveryControlOnceWithItsNames) {
    std::set<int> slots;
    std::set<std::string> symbols;
    std::set<std::string> names;
    for (int position = 0; position < plugin::kControlCount; ++position) {
        const ParameterAddress address = plugin::kPanelOrder[std::size_t(position)];
        SCOPED_TRACE(plugin::symbolOf(address));
        EXPECT_EQ(plugin::panelPosition(address), position);
        EXPECT_NE(plugin::sectionOf(address), nullptr);
        slots.insert(address.slot());
        symbols.insert(plugin::symbolOf(address));
        names.insert(plugin::nameOf(address));
        if (position < audio::kParameterCount) {
            ASSERT_NE(plugin::soundInfo(address), nullptr);
            EXPECT_EQ(plugin::soundInfo(address)->parameter,
                      plugin::kSoundParameters[position].parameter);
        }
    }
    EXPECT_EQ(slots.size(), std::size_t(plugin::kControlCount));
    EXPECT_EQ(symbols.size(), std::size_t(plugin::kControlCount));
    EXPECT_EQ(names.size(), std::size_t(plugin::kControlCount));
    EXPECT_EQ(plugin::kPanelOrder[audio::kParameterCount], ParameterAddress::runSwitch());
    EXPECT_EQ(plugin::kPanelOrder[audio::kParameterCount + 1], ParameterAddress::patternMode());
}

}  // namespace
