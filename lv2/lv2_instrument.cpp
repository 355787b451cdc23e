// One plugin instance: a block of `run` split at its events, which the instrument takes on their
// frames, and the performance saved and restored as patch text.
#include "lv2/lv2_instrument.h"

#include <algorithm>
#include <memory>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include "lv2/atom_reader.h"
#include "lv2/plugin_uris.h"
#include "lv2/port_numbers.h"
#include "plugin/slot_service.h"
#include "plugin/state_keeping.h"

namespace lv2 {

Lv2Instrument::Lv2Instrument(double sampleRate, LV2_URID_Map* map, std::uint32_t capacity,
                             const LV2_Worker_Schedule* schedule)
    : stateKeys{map->map(map->handle, kPatchStateKey), map->map(map->handle, LV2_ATOM__String)},
      core(sampleRate),
      transport(map),
      report(map),
      sequenceEdits(map),
      knobReleases(map),
      slotRequests(map),
      slots(schedule),
      midiEvent(map->map(map->handle, LV2_MIDI__MidiEvent)),
      sequenceType(map->map(map->handle, LV2_ATOM__Sequence)),
      eventCapacity(capacity) {}

void Lv2Instrument::connectPort(std::uint32_t port, void* data) {
    switch (port) {
        case kEventsPort:
            events = data;
            break;
        case kLeftOutPort:
            left = static_cast<float*>(data);
            break;
        case kRightOutPort:
            right = static_cast<float*>(data);
            break;
        case kNotifyPort:
            report.connect(data);
            break;
        default:
            controls.connect(addressOfPort(port), static_cast<const float*>(data));
            break;
    }
}

// A fresh start of the sound; the performance and the host's transport stay as they were.
void Lv2Instrument::activate() {
    blocksRun.store(false, std::memory_order_relaxed);
    core.resetSound();
    report.tellAll();
}

void Lv2Instrument::deactivate() {
    blocksRun.store(false, std::memory_order_relaxed);
}

void Lv2Instrument::run(std::uint32_t frames) {
    if (left == nullptr || right == nullptr) return;
    blocksRun.store(true, std::memory_order_relaxed);
    controls.apply(core);
    plugin::SlotResult told;
    if (bool applies = false; slots.serve(frames, core.sampleRate(), told, applies))
        takeSlotResult(told, applies);
    std::uint32_t done = 0;
    SequenceReader sequence(events, eventCapacity, sequenceType);
    std::int64_t time = 0;
    AtomRef atom;
    while (sequence.next(time, atom)) {
        // Events come in time order; one outside the block plays at its edge.
        const auto at = static_cast<std::uint32_t>(std::clamp<std::int64_t>(time, done, frames));
        core.render(left, right, done, at);
        done = at;
        if (atom.type == midiEvent) {
            core.playMidi(atom.body, atom.size);
        } else if (transport.isPosition(atom)) {
            audio::TransportReport position;
            if (transport.readPosition(atom, position)) core.takeTransport(position);
        } else if (report.isRequest(atom)) {
            report.tellAll();
        } else if (plugin::SequenceEdit edit; sequenceEdits.read(atom, edit)) {
            core.editSequence(edit);
        } else if (KnobRelease release; knobReleases.read(atom, release)) {
            controls.expect(release.parameter, release.change, release.value);
        } else if (plugin::SlotRequest request; slotRequests.read(atom, request)) {
            if (blockRequestCount < kRequestsPerBlock)
                blockRequests[blockRequestCount++] = request;
            else
                report.tellSlot(plugin::SlotResult::notDone(request));
        }
    }
    core.render(left, right, done, frames);
    core.endBlock(frames);
    askSlots();
    if (changeNotice.due(core.changesByPlayer())) report.tellStateChanged();
    if (controls.publishPlayed()) report.tellEditsPlayed();
    report.write(core, controls.editsPlayed());
}

// After the block's end, which published its parameters and pattern: a save made now holds what
// the block played, also where the host's worker runs at once.
void Lv2Instrument::askSlots() {
    for (int i = 0; i < blockRequestCount; ++i) {
        if (plugin::SlotRequest notDone; slots.ask(blockRequests[i], notDone))
            report.tellSlot(plugin::SlotResult::notDone(notDone));
    }
    blockRequestCount = 0;
}

std::string Lv2Instrument::saveState() const {
    return plugin::savedState(core, changeNotice, plugin::SettingsInState::InPorts,
                              [this](formats::PatchContents& contents, plugin::HostSettings&) {
                                  if (!blocksRun.load(std::memory_order_relaxed))
                                      controls.putInto(contents);
                              });
}

// A host restores only between blocks: nothing is held.
bool Lv2Instrument::restoreState(std::string_view text) {
    plugin::NoHold between;
    return plugin::restoreState(core, changeNotice, text, plugin::SettingsInState::InPorts, between,
                                [this] {
                                    slots.restored();
                                    controls.adoptNextValues();
                                    report.tellAll();
                                });
}

LV2_Worker_Status Lv2Instrument::work(LV2_Worker_Respond_Function respond,
                                      LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                      const void* data) {
    return slots.work(core, respond, handle, size, data);
}

LV2_Worker_Status Lv2Instrument::workResponse(std::uint32_t size, const void* data) {
    plugin::SlotResult result;
    bool applies = false;
    if (!slots.answer(size, data, result, applies)) return LV2_WORKER_ERR_UNKNOWN;
    takeSlotResult(result, applies);
    return LV2_WORKER_SUCCESS;
}

// A slot loaded plays from here on, as a restored state does: the host's controls are taken as
// they are told next, and everything is reported.
void Lv2Instrument::takeSlotResult(const plugin::SlotResult& result, bool applies) {
    if (applies) {
        plugin::takeSlot(core, result, slots.slotFiles(), slots.answered().name, [this] {
            controls.adoptNextValues();
            report.tellAll();
        });
    }
    report.tellSlot(result);
}

}  // namespace lv2
