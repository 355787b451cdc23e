/*
 * Keeps undo and redo as differences between two captures. record() has differingParts() compare
 * them and stores each changed part twice, as it was before and after; undo() and redo() write one
 * of these sides over the caller's contents through applyTo(). The edits stand in one deque and
 * `undone` counts back from its newest end, so undoing moves a boundary and removes nothing.
 * `held` must change by an edit's bytes() whenever one enters or leaves the deque.
 */
#include "instrument/undo_history.h"

#include <algorithm>
#include <cstring>

namespace instrument {

namespace {

constexpr int kLaneLength = formats::PatchContents::kLaneLength;

bool sameStep(const audio::VaSequenceStep& a, const audio::VaSequenceStep& b) {
    return a.note == b.note && a.velocity == b.velocity &&
           std::memcmp(&a.locks, &b.locks, sizeof a.locks) == 0;
}

// Compares bits, not values: a NaN equals itself, where == would report a change on every
// comparison, and 0.0 differs from −0.0.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

PerformancePart::Lane laneOf(const formats::PatchContents& contents, int parameter) {
    PerformancePart::Lane lane;
    lane.parameter = parameter;
    lane.moves = contents.hasMotion[parameter];
    // A lane without motion is kept as that fact alone, with no points.
    if (lane.moves)
        lane.points.assign(contents.motion[parameter], contents.motion[parameter] + kLaneLength);
    return lane;
}

}  // namespace

void PerformancePart::applyTo(formats::PatchContents& contents) const {
    for (const auto& [id, value] : parameters) {
        contents.parameters[id] = value;
        contents.hasParameter[id] = true;
    }
    for (const auto& [index, step] : steps)
        contents.steps[index] = step;
    for (const Lane& lane : lanes) {
        contents.hasMotion[lane.parameter] = lane.moves;
        if (lane.moves) {
            std::copy(lane.points.begin(), lane.points.end(), contents.motion[lane.parameter]);
        } else {
            // Zeroed so that no points of the lane being replaced stay behind.
            std::fill(std::begin(contents.motion[lane.parameter]),
                      std::end(contents.motion[lane.parameter]), 0.0f);
        }
    }
    if (hasLength) {
        contents.length = length;
        contents.hasLength = true;
    }
    if (hasTempo) {
        contents.tempo = tempo;
        contents.hasTempo = true;
    }
    if (hasName) {
        contents.name = name;
        contents.hasName = true;
    }
    // A null tuning means the edit did not change it, and the one in contents stays.
    if (tuning) audio::copyTuning(*tuning, contents.tuning);
}

// Counts sizes, not capacities, so the result is the same whenever it is asked of an unchanged
// part. The history relies on this: what it adds for an edit is exactly what it later subtracts.
std::size_t PerformancePart::bytes() const {
    std::size_t total = sizeof(*this) + name.size() + parameters.size() * sizeof(parameters[0]) +
                        steps.size() * sizeof(steps[0]);
    for (const Lane& lane : lanes)
        total += sizeof(lane) + lane.points.size() * sizeof(float);
    if (tuning) total += sizeof(audio::Tuning);
    return total;
}

// Both sides list the same parameters, steps and lanes in the same order, so either can be applied
// over the other's state. They are emptied first, and whatever they held is lost.
bool differingParts(const formats::PatchContents& a, const formats::PatchContents& b,
                    PerformancePart& inA, PerformancePart& inB) {
    inA = {};
    inB = {};
    bool differ = false;
    for (int id = 0; id < audio::kParameterCount; ++id) {
        if (a.hasParameter[id] == b.hasParameter[id] &&
            sameBits(a.parameters[id], b.parameters[id])) {
            continue;
        }
        inA.parameters.emplace_back(id, a.parameters[id]);
        inB.parameters.emplace_back(id, b.parameters[id]);
        differ = true;
    }
    for (int index = 0; index < audio::kSequenceStepCount; ++index) {
        if (sameStep(a.steps[index], b.steps[index])) continue;
        inA.steps.emplace_back(index, a.steps[index]);
        inB.steps.emplace_back(index, b.steps[index]);
        differ = true;
    }
    for (int id = 0; id < audio::kParameterCount; ++id) {
        // Two lanes without motion are the same whatever their point arrays hold.
        const bool same =
            a.hasMotion[id] == b.hasMotion[id] &&
            (!a.hasMotion[id] || std::memcmp(a.motion[id], b.motion[id], sizeof a.motion[id]) == 0);
        if (same) continue;
        inA.lanes.push_back(laneOf(a, id));
        inB.lanes.push_back(laneOf(b, id));
        differ = true;
    }
    if (a.length != b.length || a.hasLength != b.hasLength) {
        inA.hasLength = inB.hasLength = true;
        inA.length = a.length;
        inB.length = b.length;
        differ = true;
    }
    if (!sameBits(a.tempo, b.tempo) || a.hasTempo != b.hasTempo) {
        inA.hasTempo = inB.hasTempo = true;
        inA.tempo = a.tempo;
        inB.tempo = b.tempo;
        differ = true;
    }
    if (!audio::sameTuning(a.tuning, b.tuning)) {
        auto inATuning = std::make_shared<audio::Tuning>();
        auto inBTuning = std::make_shared<audio::Tuning>();
        audio::copyTuning(a.tuning, *inATuning);
        audio::copyTuning(b.tuning, *inBTuning);
        inA.tuning = std::move(inATuning);
        inB.tuning = std::move(inBTuning);
        differ = true;
    }
    if (a.name != b.name || a.hasName != b.hasName) {
        inA.hasName = inB.hasName = true;
        inA.name = a.name;
        inB.name = b.name;
        differ = true;
    }
    return differ;
}

void UndoHistory::record(const std::string& label, const formats::PatchContents& before,
                         const formats::PatchContents& after) {
    Edit edit;
    edit.label = label;
    // Returns before anything is dropped, so an edit that changed nothing leaves the undone edits
    // open to redo.
    if (!differingParts(before, after, edit.before, edit.after)) return;
    // What was undone cannot be redone once something new is done.
    while (undone > 0) {
        held -= edits.back().before.bytes() + edits.back().after.bytes();
        edits.pop_back();
        --undone;
    }
    // Counted before the move below, which empties the edit's vectors.
    held += edit.before.bytes() + edit.after.bytes();
    edits.push_back(std::move(edit));
    // Both limits must be passed before an edit goes: 150 small edits within the byte limit all
    // stay, and 100 large ones stay even above it. `undone` is 0 by now, so dropping from the
    // front cannot upset it.
    while (edits.size() > kKeptEdits && held > kKeptBytes) {
        held -= edits.front().before.bytes() + edits.front().after.bytes();
        edits.pop_front();
    }
}

const std::string* UndoHistory::undo(formats::PatchContents& current) {
    if (!canUndo()) return nullptr;
    // With 5 edits and none undone this is index 4, and the next undo takes index 3. The label
    // returned points into the deque and lasts only as long as the edit is kept.
    const Edit& edit = edits[edits.size() - 1 - undone];
    edit.before.applyTo(current);
    ++undone;
    return &edit.label;
}

const std::string* UndoHistory::redo(formats::PatchContents& current) {
    if (!canRedo()) return nullptr;
    // Stepping back first lands on the edit undone last: with 5 edits and 1 undone, the count
    // becomes 0 and the index 4.
    --undone;
    const Edit& edit = edits[edits.size() - 1 - undone];
    edit.after.applyTo(current);
    return &edit.label;
}

void UndoHistory::clear() {
    edits.clear();
    // Must be reset along with the deque: a count left at 2 would let canRedo() pass with no edit
    // to index.
    undone = 0;
    held = 0;
}

}  // namespace instrument
