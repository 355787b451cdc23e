// What the status screen says after an edit on the sequencer screen, and for how long, in the
// same words whichever front end made the edit. Steps are counted from 1 here, as on the screen.
#pragma once

#include <string>

namespace panel {

struct StatusMessage {
    std::string text;
    int milliseconds = 0;
};

StatusMessage stepPitchMessage(int step, int note);
StatusMessage stepClearedMessage(int step);
StatusMessage phraseMessage(int page, int pages);
StatusMessage sequenceLengthMessage(int length);
StatusMessage sequenceClearedMessage();
StatusMessage recordingMessage(bool armed);
// Held while the safety waits for the second press.
inline constexpr const char* kClearSafetyText = "CLEAR SAFETY // PRESS CLEAR AGAIN";

}  // namespace panel
