// A patch slot served and taken as every format takes it: a save is written into the slot and the
// performance takes its name, a load adopts the slot's performance while the engine is held and
// asks the host to read the values again, and a request that was not done (an empty slot, a
// request that is not whole) changes nothing and holds nothing. The slots are in a folder of the
// test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "formats/patch_slots.h"
#include "plugin/slot_service.h"
#include "tests/user_files.h"

namespace {

using plugin::SlotRequest;

struct CountingHold {
    int holds = 0;
    bool held = false;
    void hold() {
        ++holds;
        held = true;
    }
    void release() { held = false; }
};

SlotRequest request(SlotRequest::Kind kind, int slot, const char* name = "") {
    SlotRequest made;
    made.kind = kind;
    made.slot = slot;
    std::strncpy(made.name, name, plugin::kMaxSlotNameBytes);
    return made;
}

TEST(SlotService, ASaveNamesThePerformanceAndALoadBringsItBackWhileHeld) {
    TemporaryHome home;
    plugin::SlotFiles files(home.path() / "Patches");
    std::filesystem::create_directories(home.path() / "Patches");
    plugin::InstrumentCore core(48000.0);
    CountingHold hold;
    int learnt = 0;
    int rereads = 0;
    bool learntWhileHeld = false;
    const auto learn = [&] {
        ++learnt;
        learntWhileHeld = hold.held;
    };
    const auto reread = [&] { ++rereads; };

    core.moveParameter(audio::VaParameter::FilterCutoff, 0.3f);
    core.endBlock(0);  // published for the save
    const std::uint32_t changes = core.changesByPlayer();
    plugin::SlotResult result = plugin::serveSlot(
        files, core, request(SlotRequest::Kind::Save, 4, "WARM PAD"), hold, learn, reread);
    EXPECT_TRUE(result.done);
    EXPECT_TRUE(std::filesystem::exists(home.path() / "Patches" / formats::slotFileName(4)));
    EXPECT_EQ(core.performanceName(), "WARM PAD");
    EXPECT_EQ(hold.holds, 1);
    EXPECT_EQ(learnt, 0);
    EXPECT_EQ(rereads, 0) << "a save changes no value";
    EXPECT_GT(core.changesByPlayer(), changes);

    core.moveParameter(audio::VaParameter::FilterCutoff, 0.9f);
    core.rename("OTHER");
    result =
        plugin::serveSlot(files, core, request(SlotRequest::Kind::Load, 4), hold, learn, reread);
    EXPECT_TRUE(result.done);
    EXPECT_EQ(core.performanceName(), "WARM PAD");
    EXPECT_EQ(core.ownValue(audio::VaParameter::FilterCutoff), 0.3f);
    EXPECT_EQ(hold.holds, 2);
    EXPECT_EQ(learnt, 1);
    EXPECT_TRUE(learntWhileHeld);
    EXPECT_EQ(rereads, 1);
    EXPECT_FALSE(hold.held);
}

TEST(SlotService, ARequestNotDoneChangesAndHoldsNothing) {
    TemporaryHome home;
    plugin::SlotFiles files(home.path() / "Patches");
    std::filesystem::create_directories(home.path() / "Patches");
    plugin::InstrumentCore core(48000.0);
    CountingHold hold;
    int calls = 0;
    const auto count = [&] { ++calls; };
    const std::uint32_t changes = core.changesByPlayer();
    for (const SlotRequest& asked :
         {request(SlotRequest::Kind::Load, 2), request(SlotRequest::Kind::Save, 2, ""),
          request(SlotRequest::Kind::Save, 16, "NAME"), request(SlotRequest::Kind::Load, -1)}) {
        EXPECT_FALSE(plugin::serveSlot(files, core, asked, hold, count, count).done);
    }
    EXPECT_EQ(hold.holds, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(core.performanceName(), "INIT VA");
    EXPECT_EQ(core.changesByPlayer(), changes);
}

}  // namespace
