// The sequencer's status messages.
#include "panel/sequence_messages.h"

#include "panel/note_name.h"

namespace panel {

// Builds each message as a text paired with its display time in milliseconds. Steps and pages
// arrive counted from 0 and are printed from 1.
StatusMessage stepPitchMessage(int step, int note) {
    return {"STEP " + std::to_string(step + 1) + " // PITCH " + noteName(note), 850};
}

StatusMessage stepClearedMessage(int step) {
    return {"STEP " + std::to_string(step + 1) + " CLEARED", 850};
}

// Only page is an index; pages is already a count, so page 1 of 4 reads "2/4".
StatusMessage phraseMessage(int page, int pages) {
    return {"SEQUENCE PHRASE // " + std::to_string(page + 1) + "/" + std::to_string(pages), 900};
}

StatusMessage sequenceLengthMessage(int length) {
    return {"SEQUENCE LENGTH // " + std::to_string(length) + " STEPS", 1200};
}

StatusMessage sequenceClearedMessage() {
    return {"SEQUENCE + MOTION CLEARED", 1500};
}

StatusMessage recordingMessage(bool armed) {
    return {armed ? "REC ARMED // RUN + MOVE RECORDS MOTION" : "STEP RECORD SAFE", 1800};
}

}  // namespace panel
