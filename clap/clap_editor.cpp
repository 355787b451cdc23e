// The editor's ticks, sizes and window.
#include "clap/clap_editor.h"

#include "editor/played_feed.h"

namespace clap {

namespace {

// Runs the editor inside the host's window on the host's timer. The constructor registers the
// timer, attach opens the core's window, and each tick hands the core a Link, through which edits
// are posted to the instance and slot requests are answered. Size and visibility are kept here
// with or without a window, so setSize and show may come before attach, which then applies them.
void showPlayed(ClapInstrument& instrument, editor::EditorCore& core) {
    editor::showPlayed(instrument.instrumentCore(), instrument.editsPlayed(), core);
}

}  // namespace

struct ClapEditor::Link {
    ClapInstrument& instrument;

    void knob(const plugin::KnobEdit& edit) { instrument.post(edit); }
    void pattern(const plugin::SequenceEdit& edit) { instrument.post(edit); }
    bool slot(const plugin::SlotRequest& request, plugin::SlotResult& result) {
        // The request is served within this call, so result is already filled when true is
        // returned.
        result = instrument.serveSlot(request);
        return true;
    }
    // The edits go to the block, which the host is asked for, before the editor shows what plays.
    void follow(editor::EditorCore& core) {
        if (instrument.sendEditorEdits()) instrument.requestFlush();
        showPlayed(instrument, core);
    }
};

const clap_host_timer_support_t* ClapEditor::hostTimers(const clap_host_t* host) {
    // A table that lacks either function counts as none, because the constructor calls one and the
    // destructor the other without testing them again.
    if (host == nullptr || host->get_extension == nullptr) return nullptr;
    const auto* timers = static_cast<const clap_host_timer_support_t*>(
        host->get_extension(host, CLAP_EXT_TIMER_SUPPORT));
    if (timers == nullptr || timers->register_timer == nullptr ||
        timers->unregister_timer == nullptr)
        return nullptr;
    return timers;
}

ClapEditor::ClapEditor(ClapInstrument& instrument, const clap_host_timer_support_t* timers)
    : instrument(instrument), timers(timers) {
    clap_id id = CLAP_INVALID_ID;
    // The id is kept only when the host accepts the timer. Otherwise timerId stays
    // CLAP_INVALID_ID, ticking() is false and the destructor has nothing to unregister.
    if (timers != nullptr &&
        timers->register_timer(instrument.clapHost(), editor::EditorCore::kTickMilliseconds, &id))
        timerId = id;
}

ClapEditor::~ClapEditor() {
    if (timerId != CLAP_INVALID_ID) timers->unregister_timer(instrument.clapHost(), timerId);
}

bool ClapEditor::attach(unsigned long parent) {
    if (attached || parent == 0) return false;
    if (!core.open(parent, windowSize.width, windowSize.height)) return false;
    attached = true;
    // The played values go in before the window is shown and drawn, so that the first picture
    // already holds them.
    showPlayed(instrument, core);
    core.setVisible(visible);
    core.draw();
    return true;
}

void ClapEditor::size(std::uint32_t& w, std::uint32_t& h) const {
    w = std::uint32_t(windowSize.width);
    h = std::uint32_t(windowSize.height);
}

bool ClapEditor::setSize(std::uint32_t w, std::uint32_t h) {
    // A refused size leaves both windowSize and the open window as they were.
    if (!editor::takesSize(w, h)) return false;
    windowSize = {int(w), int(h)};
    if (attached) core.resize(windowSize.width, windowSize.height);
    return true;
}

bool ClapEditor::show(bool shown) {
    visible = shown;
    if (attached) core.setVisible(shown);
    return true;
}

void ClapEditor::tick() {
    // The timer runs from construction on, so ticks can come before there is a window.
    if (!attached) return;
    Link link{instrument};
    core.tick(link);
}

void ClapEditor::adjust(std::uint32_t& w, std::uint32_t& h) {
    const editor::WindowSize fitted = editor::fittedSize(double(w), double(h));
    w = std::uint32_t(fitted.width);
    h = std::uint32_t(fitted.height);
}

}  // namespace clap
