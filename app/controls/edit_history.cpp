/*
 * Captures the performance before and after each outermost edit and hands both to the undo
 * history. begin and end must pair: depth counts the nesting, and undo and redo do nothing until
 * it is back at zero. They capture the present state into the after buffer and then restore the
 * engine from that same buffer.
 */
#include "app/controls/edit_history.h"

namespace app {

namespace {

constexpr std::uint32_t kUndoMessageMs = 1500;

}  // namespace

EditHistory::EditHistory(EngineLink& engine, StatusLine& status)
    : engine(engine),
      status(status),
      before(std::make_unique<formats::PatchContents>()),
      after(std::make_unique<formats::PatchContents>()) {}

bool EditHistory::capture(formats::PatchContents& into) {
    if (!engine.captureOwnPerformance(into)) return false;
    into.hasName = name != nullptr;
    into.name = name != nullptr ? *name : std::string();
    return true;
}

void EditHistory::begin(const std::string& named) {
    if (depth++ > 0) return;
    label = named;
    captured = capture(*before);
}

void EditHistory::end() {
    if (depth == 0 || --depth > 0) return;
    // If either capture fails the edit is left out of the history, while the change itself stays
    // in the engine.
    if (captured && capture(*after)) history.record(label, *before, *after);
    captured = false;
}

void EditHistory::takeBack(const std::string* taken, const char* words) {
    if (taken == nullptr) {
        status.post(std::string("NOTHING TO ") + words, kUndoMessageMs);
        return;
    }
    engine.restorePerformance(*after);
    if (name != nullptr && after->hasName) *name = after->name;
    status.post(std::string(words) + " // " + *taken, kUndoMessageMs);
}

void EditHistory::undo() {
    if (depth > 0 || !capture(*after)) return;
    takeBack(history.undo(*after), "UNDO");
}

void EditHistory::redo() {
    if (depth > 0 || !capture(*after)) return;
    takeBack(history.redo(*after), "REDO");
}

}  // namespace app
