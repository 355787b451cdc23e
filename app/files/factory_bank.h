// The factory performances: a folder of patch files shipped with the program, copied into the
// patch slots at the first start and on request. A slot that holds a file is never written.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "formats/patch_slots.h"

namespace app {

// One factory performance for each patch slot.
inline constexpr int kFactorySlots = formats::kPatchSlots;

// The first folder of factory performances found where the program's data is looked for
// ("factory" beside "skin", see assetFolderCandidates), or an empty path.
std::filesystem::path findFactoryBank();

// The bank's performances in slot order: its .kva files sorted by name, at most 16.
std::vector<std::filesystem::path> factoryPerformances(const std::filesystem::path& bank);

// What filling the slots came to, by slot (0..15).
struct FactoryFill {
    std::vector<int> filled;    // got the factory performance
    std::vector<int> kept;      // held a file already, left as it was
    std::vector<int> skipped;   // the factory file could not be read or is no performance
    bool folderFailed = false;  // the patch folder could not be made
    std::vector<int> failed;    // the slot's file could not be written
};

// Copies performance i of the bank into slot i of the patch folder (made when missing) wherever
// the slot holds no file. The copy is created exclusively, so a file that appears meanwhile is
// not replaced either.
FactoryFill fillEmptySlots(const std::filesystem::path& bank,
                           const std::filesystem::path& patchFolder);

// The first start's fill, made to survive being cut short (a full disk, a crash): the patch folder
// is made with a mark in it, and the mark goes only once every slot is written. A folder with
// the mark is filled again at the next start, into the slots still empty; a folder without it
// is the user's and is left alone, even when empty.
inline constexpr const char* kFactoryFillMark = ".factory-fill-pending";
bool firstStartFillDue(const std::filesystem::path& patchFolder);
// Fills as above; complete is false when a slot could not be written (tried again next start).
struct FirstStartFill {
    FactoryFill fill;
    bool complete = false;
};
FirstStartFill fillAtFirstStart(const std::filesystem::path& bank,
                                const std::filesystem::path& patchFolder);

}  // namespace app
