// Undo and redo of the player's edits, the same in every front end: each edit (a knob gesture, a
// step or lock edit, a recorded motion pass, clearing the pattern, a load) is kept as the parts of
// the performance it changed, as they were before and after, so that the history holds a turned
// knob in a few bytes and a cleared pattern in the lanes it emptied. At least 100 edits are kept;
// beyond that, the oldest go once the history holds more than a few megabytes.
//
// The front end captures the performance before and after an edit (formats::capturePerformance's
// contents) and records the two; undo and redo write the kept parts into a capture of what
// plays now, which the front end then restores. Not for a real-time thread (it allocates).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/patch_file.h"

namespace instrument {

// The parts of a performance that one edit changed, as one side of it had them.
struct PerformancePart {
    std::vector<std::pair<int, float>> parameters;
    std::vector<std::pair<int, audio::VaSequenceStep>> steps;
    struct Lane {
        int parameter = 0;
        bool moves = false;         // whether the lane holds motion
        std::vector<float> points;  // its points when it does
    };
    std::vector<Lane> lanes;
    bool hasLength = false;
    int length = 16;
    bool hasTempo = false;
    float tempo = 120.0f;
    bool hasName = false;
    std::string name;
    std::shared_ptr<const audio::Tuning> tuning;  // when the tuning changed

    // Writes these parts into contents, leaving the rest as it is.
    void applyTo(formats::PatchContents& contents) const;
    std::size_t bytes() const;
};

// The parts in which a and b differ, as each has them; false when they hold the same performance.
bool differingParts(const formats::PatchContents& a, const formats::PatchContents& b,
                    PerformancePart& inA, PerformancePart& inB);

class UndoHistory {
public:
    static constexpr std::size_t kKeptEdits = 100;
    static constexpr std::size_t kKeptBytes = 8u << 20;

    // An edit made, under a label the status screen names it by ("CUTOFF", "STEP 3"); an edit
    // that changed nothing is not kept. The edits undone before it can no longer be redone.
    void record(const std::string& label, const formats::PatchContents& before,
                const formats::PatchContents& after);
    bool canUndo() const { return undone < edits.size(); }
    bool canRedo() const { return undone > 0; }
    // The newest edit not undone, written out of current (what plays now becomes what played
    // before it); its label, or null when there is none.
    const std::string* undo(formats::PatchContents& current);
    // The newest edit undone, written into current again; its label, or null.
    const std::string* redo(formats::PatchContents& current);
    void clear();

    std::size_t size() const { return edits.size(); }
    std::size_t bytes() const { return held; }

private:
    struct Edit {
        std::string label;
        PerformancePart before;
        PerformancePart after;
    };

    std::deque<Edit> edits;  // oldest first
    std::size_t undone = 0;  // how many of the newest are undone
    std::size_t held = 0;
};

}  // namespace instrument
