// Undo and redo in the program: the instrument's history of edits (instrument/undo_history.h) fed
// with the performance as the engine holds it before and after each edit (captured through the
// engine link, the parameters as the performance's own settings), and an undo or redo taken back
// into the engine while the sequencer goes on. Edits may nest (a knob dragged while a controller
// turns another): the outermost one is kept, as one step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/core/engine_link.h"
#include "app/core/status_line.h"
#include "formats/patch_file.h"
#include "instrument/undo_history.h"

namespace app {

class EditHistory {
public:
    EditHistory(EngineLink& engine, StatusLine& status);

    // An edit begins or ends; label names it on the status screen ("FILTER CUTOFF", "STEP 3").
    void begin(const std::string& label);
    void end();
    // begin and end around one change.
    template <typename Change>
    void edit(const std::string& label, Change&& change) {
        begin(label);
        change();
        end();
    }

    void undo();
    void redo();

    // The performance's name, which the patch pages keep apart from the engine: an undone load
    // gives the name back too. Null for none.
    std::string* name = nullptr;

    instrument::UndoHistory history;

private:
    bool capture(formats::PatchContents& into);
    void takeBack(const std::string* label, const char* words);

    EngineLink& engine;
    StatusLine& status;
    int depth = 0;
    bool captured = false;
    std::string label;
    std::unique_ptr<formats::PatchContents> before;
    std::unique_ptr<formats::PatchContents> after;
};

}  // namespace app
