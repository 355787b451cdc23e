// A block's events from the host, each read only as far as its declared size reaches and only
// when that size holds the whole event of its type: notes (CLAP's and MIDI's), parameter values
// and the transport. The block renders up to each event's frame before the event acts.
#include <clap/events.h>

#include <algorithm>
#include <cstring>

#include "clap/clap_instrument.h"
#include "clap/clap_parameter_ids.h"
#include "clap/clap_transport.h"
#include "plugin/host_parameters.h"

namespace clap {

namespace {

// The event of type T behind a header whose size holds it, copied out (the host's list need not
// align it); false when the size falls short.
template <typename T>
bool eventAs(const clap_event_header_t& header, T& event) {
    if (header.size < sizeof(T)) return false;
    std::memcpy(&event, &header, sizeof(T));
    return true;
}

}  // namespace

void ClapInstrument::playEvents(const clap_input_events_t* in, float* left, float* right,
                                std::uint32_t frames) {
    std::uint32_t done = 0;
    if (in != nullptr && in->size != nullptr && in->get != nullptr) {
        const std::uint32_t count = std::min(in->size(in), kMostEventsPerBlock);
        for (std::uint32_t i = 0; i < count; ++i) {
            const clap_event_header_t* header = in->get(in, i);
            if (header == nullptr || header->size < sizeof(clap_event_header_t)) continue;
            // Events come in time order; one outside the block acts at its edge.
            const std::uint32_t at = std::clamp(header->time, done, frames);
            if (left != nullptr) core.render(left, right, done, at);
            done = at;
            takeEvent(*header);
        }
    }
    if (left != nullptr) core.render(left, right, done, frames);
}

void ClapInstrument::takeEvent(const clap_event_header_t& header) {
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
    switch (header.type) {
        case CLAP_EVENT_NOTE_ON: {
            clap_event_note_t note;
            if (eventAs(header, note)) core.noteOn(note.key, plugin::hostVelocity(note.velocity));
            break;
        }
        case CLAP_EVENT_NOTE_OFF:
        case CLAP_EVENT_NOTE_CHOKE: {
            clap_event_note_t note;
            if (!eventAs(header, note)) break;
            if (note.key >= 0) {
                core.noteOff(note.key);
            } else if (header.type == CLAP_EVENT_NOTE_OFF) {  // -1: every key
                core.releaseAllNotes();
            } else {
                core.silenceAllNotes();
            }
            break;
        }
        case CLAP_EVENT_PARAM_VALUE:
            takeParameter(header);
            break;
        case CLAP_EVENT_TRANSPORT: {
            clap_event_transport_t transport;
            if (eventAs(header, transport)) takeTransport(transport);
            break;
        }
        case CLAP_EVENT_MIDI: {
            clap_event_midi_t midi;
            if (eventAs(header, midi)) core.playMidi(midi.data, sizeof midi.data);
            break;
        }
        default:
            break;
    }
}

void ClapInstrument::takeParameter(const clap_event_header_t& header) {
    clap_event_param_value_t event;
    if (eventAs(header, event)) hostParameters.set(core, addressOf(event.param_id), event.value);
}

void ClapInstrument::takeTransport(const clap_event_transport_t& transport) {
    core.takeTransport(transportReport(transport, core.sampleRate()));
}

namespace {

bool pushGesture(const clap_output_events_t* out, std::uint16_t type, clap_id id) {
    clap_event_param_gesture_t event = {};
    event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
    event.param_id = id;
    return out->try_push(out, &event.header);
}

}  // namespace

// The editor's knob turns play from the block's start, and the host hears them as a gesture on
// that parameter, as it would from its own controls. Its pattern edits apply there too.
void ClapInstrument::playEditorEdits(const clap_output_events_t* out) {
    plugin::SequenceEdit sequenceEdit;
    while (edits.take(sequenceEdit))
        core.editSequence(sequenceEdit);
    const bool tell = out != nullptr && out->try_push != nullptr;
    plugin::KnobEdit edit;
    while (edits.take(edit)) {
        if (!edit.address.known()) continue;
        const clap_id id = idOf(edit.address);
        switch (edit.kind) {
            case plugin::KnobEdit::Kind::Begin:
                if (tell) pushGesture(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, id);
                break;
            case plugin::KnobEdit::Kind::Change: {
                // The editor's value is the engine's; the host's is the listed one.
                const double value = edit.address.isSound()
                                         ? plugin::listedValue(edit.address.sound(), edit.value)
                                         : double(edit.value);
                hostParameters.set(core, edit.address, value);
                if (!tell) break;
                clap_event_param_value_t event = {};
                event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE,
                                0};
                event.param_id = id;
                event.note_id = -1;
                event.port_index = -1;
                event.channel = -1;
                event.key = -1;
                event.value = value;
                out->try_push(out, &event.header);
                break;
            }
            case plugin::KnobEdit::Kind::End:
                if (tell) pushGesture(out, CLAP_EVENT_PARAM_GESTURE_END, id);
                break;
        }
    }
}

// What moved from inside (MIDI controllers), and where the engine stored a value other than the
// host's (a tuning snapped to its step), goes to the host; a value the host's list has no room for
// goes in a later block. The values all stand at the block's start, in the order of the
// parameters' ids.
void ClapInstrument::reportParameters(const clap_output_events_t* out) {
    if (out == nullptr || out->try_push == nullptr) return;
    for (int p = 0; p < audio::kParameterCount; ++p) {
        const auto parameter = static_cast<audio::VaParameter>(p);
        const float own = core.ownValue(parameter);
        if (own == hostParameters.knownByEngine(parameter)) continue;
        clap_event_param_value_t event = {};
        event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
        event.param_id = idOf(parameter);
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = plugin::listedValue(parameter, own);
        if (!out->try_push(out, &event.header)) return;
        hostParameters.tellOwn(parameter, own);
    }
}

}  // namespace clap
