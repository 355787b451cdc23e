// The patch slots' files as the plugin reads and writes them, away from the thread that renders:
// a slot's performance read whole and checked into contents kept here (made at the first load),
// for the playing thread to adopt; the performance as it would be saved written into a slot under
// a name, replacing the slot's file only once every byte is written. The same files as the
// program's. Every format serves its editor's requests here, checked here.
#pragma once

#include <filesystem>
#include <memory>

#include "formats/patch_file.h"
#include "plugin/instrument_core.h"
#include "plugin/slot_request.h"

namespace plugin {

class SlotFiles {
public:
    // The user's patch folder as the program finds it (as the environment names it at each
    // request), or the given one.
    SlotFiles() = default;
    explicit SlotFiles(std::filesystem::path folder);

    // Reads the slot into loaded(); false for an empty, unreadable or damaged slot, whose contents
    // must not be adopted.
    bool load(int slot);
    const formats::PatchContents& loaded() const { return *contents; }
    // Writes the core's performance into the request's slot under its name.
    bool save(const InstrumentCore& core, const SlotRequest& request);
    // What a request comes to: the load or the save done; not done for a request that is not
    // whole (readSlotRequest) or when memory runs out. Throws nothing.
    SlotResult serve(const InstrumentCore& core, const SlotRequest& request);

private:
    // The slot's file; empty when no folder is known.
    std::filesystem::path slotPath(int slot) const;

    std::filesystem::path folder;  // empty: the program's
    std::unique_ptr<formats::PatchContents> contents;
};

}  // namespace plugin
