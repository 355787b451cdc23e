// The editor's ticks, sizes and window.
#include "clap/clap_editor.h"

#include <algorithm>
#include <cmath>

#include "editor/played_feed.h"

namespace clap {

const clap_host_timer_support_t* ClapEditor::hostTimers(const clap_host_t* host) {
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
    if (timers != nullptr && timers->register_timer(instrument.clapHost(), kTickMilliseconds, &id))
        timerId = id;
}

ClapEditor::~ClapEditor() {
    if (timerId != CLAP_INVALID_ID) timers->unregister_timer(instrument.clapHost(), timerId);
}

bool ClapEditor::attach(unsigned long parent) {
    if (attached || parent == 0) return false;
    if (!core.open(parent, int(width), int(height))) return false;
    attached = true;
    followCore();
    core.setVisible(visible);
    core.draw();
    return true;
}

void ClapEditor::size(std::uint32_t& w, std::uint32_t& h) const {
    w = width;
    h = height;
}

bool ClapEditor::setSize(std::uint32_t w, std::uint32_t h) {
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    if (attached) core.resize(int(w), int(h));
    return true;
}

bool ClapEditor::show(bool shown) {
    visible = shown;
    if (attached) core.setVisible(shown);
    return true;
}

void ClapEditor::tick() {
    if (!attached || core.closed()) return;
    core.pump();
    sendEdits();
    followCore();
    if (visible) core.draw();
}

void ClapEditor::adjust(std::uint32_t& w, std::uint32_t& h) {
    const double scale =
        std::max(std::min(double(w) / editor::kLogicalWidth, double(h) / editor::kLogicalHeight),
                 double(editor::kMinimumWidth) / editor::kLogicalWidth);
    w = std::uint32_t(std::lround(editor::kLogicalWidth * scale));
    h = std::uint32_t(std::lround(editor::kLogicalHeight * scale));
}

void ClapEditor::sendEdits() {
    waiting.addAll(core.edits());
    core.clearEdits();
    waitingSequence.addAll(core.sequenceEdits());
    core.clearSequenceEdits();
    for (const plugin::SlotRequest& request : core.slotRequests())
        core.answerSlot(instrument.serveSlot(request));
    core.clearSlotRequests();
    if (waiting.empty() && waitingSequence.empty()) return;
    EditorEdits& ring = instrument.editorEdits();
    const std::size_t sentPattern = waitingSequence.sendInOrder(
        [&](const plugin::SequenceEdit& edit) { return ring.sendSequence(edit); });
    const std::size_t sent =
        waiting.sendInOrder([&](const plugin::KnobEdit& edit) { return ring.send(edit); });
    if (sent > 0 || sentPattern > 0) instrument.requestFlush();
}

// What the core plays. A knob whose edits have not all been played yet keeps the value the editor
// gave it.
void ClapEditor::followCore() {
    bool keep[audio::kParameterCount];
    for (int p = 0; p < audio::kParameterCount; ++p)
        keep[p] = !instrument.editorEdits().settled(static_cast<audio::VaParameter>(p));
    editor::showPlayed(instrument.instrumentCore(), keep, core);
}

}  // namespace clap
