// A block's notes and parameter points in time order. The event list and each parameter queue
// come in time order of their own; the block takes whichever comes next of the event list's next
// and every queue's next point, a parameter point before a note at the same frame, and renders up
// to its frame before it acts. A queue's points are steps at their frames (the engine smooths
// its controls). Nothing is allocated: each queue's place is a cursor in a fixed table.
#include <travesty/events.h>

#include <algorithm>
#include <cstring>

#include "vst3/vst3_calls.h"
#include "vst3/vst3_instrument.h"
#include "vst3/vst3_parameter_ids.h"

namespace vst3 {

namespace {

// An event or point's frame inside the block, not before the frames already played.
std::uint32_t frameOf(std::int32_t offset, std::uint32_t done, std::uint32_t frames) {
    if (offset < 0) return done;
    return std::clamp(static_cast<std::uint32_t>(offset), done, frames);
}

// The event at `index` of the list, when the host hands it over.
bool eventAt(v3_event_list** list, const v3_event_list& methods, std::uint32_t index,
             v3_event& event) {
    std::memset(&event, 0, sizeof event);
    return methods.get_event(list, static_cast<std::int32_t>(index), &event) == V3_OK;
}

}  // namespace

std::int32_t Vst3Instrument::openQueues(v3_param_changes** changes) {
    const v3_param_changes* methods = methodsOf(changes);
    if (methods == nullptr || methods->get_param_count == nullptr ||
        methods->get_param_data == nullptr) {
        return 0;
    }
    const std::int32_t count =
        std::clamp(methods->get_param_count(changes), std::int32_t{0}, kMostQueuesPerBlock);
    std::int32_t open = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        v3_param_value_queue** queue = methods->get_param_data(changes, i);
        const v3_param_value_queue* queueMethods = methodsOf(queue);
        if (queueMethods == nullptr || queueMethods->get_param_id == nullptr ||
            queueMethods->get_point_count == nullptr || queueMethods->get_point == nullptr) {
            continue;
        }
        QueueCursor& cursor = cursors[open];
        cursor.queue = queue;
        cursor.address = addressOf(queueMethods->get_param_id(queue));
        if (!cursor.address.known()) continue;  // not one of ours
        cursor.count =
            std::clamp(queueMethods->get_point_count(queue), std::int32_t{0}, kMostPointsPerQueue);
        cursor.next = 0;
        if (readPoint(cursor)) ++open;
    }
    return open;
}

// Reads the cursor's next point; false when the queue has no more.
bool Vst3Instrument::readPoint(QueueCursor& cursor) {
    const v3_param_value_queue* methods = methodsOf(cursor.queue);
    while (cursor.next < cursor.count) {
        std::int32_t offset = 0;
        double value = 0.0;
        if (methods->get_point(cursor.queue, cursor.next, &offset, &value) == V3_OK) {
            cursor.offset = offset;
            cursor.value = value;
            return true;
        }
        ++cursor.next;  // a point the host would not hand over is skipped
    }
    return false;
}

void Vst3Instrument::playBlock(const v3_process_data& data, float* left, float* right,
                               std::uint32_t frames) {
    std::int32_t open = openQueues(data.input_params);

    v3_event_list** list = data.input_events;
    const v3_event_list* listMethods = methodsOf(list);
    std::uint32_t eventCount = 0;
    if (listMethods != nullptr && listMethods->get_event_count != nullptr &&
        listMethods->get_event != nullptr) {
        eventCount = std::min(listMethods->get_event_count(list), kMostEventsPerBlock);
    }
    std::uint32_t nextEvent = 0;
    v3_event event;
    bool haveEvent = false;
    const auto fetchEvent = [&] {
        haveEvent = false;
        while (!haveEvent && nextEvent < eventCount)
            haveEvent = eventAt(list, *listMethods, nextEvent++, event);
    };
    fetchEvent();

    std::uint32_t done = 0;
    while (true) {
        std::int32_t earliest = -1;
        std::uint32_t earliestAt = frames;
        for (std::int32_t q = 0; q < open; ++q) {
            const std::uint32_t at = frameOf(cursors[q].offset, done, frames);
            if (earliest < 0 || at < earliestAt) {
                earliest = q;
                earliestAt = at;
            }
        }
        const bool eventFirst =
            haveEvent && (earliest < 0 || frameOf(event.sample_offset, done, frames) < earliestAt);
        if (!eventFirst && earliest < 0) break;
        const std::uint32_t at =
            eventFirst ? frameOf(event.sample_offset, done, frames) : earliestAt;
        if (left != nullptr) core.render(left, right, done, at);
        done = at;
        if (eventFirst) {
            takeEvent(event);
            fetchEvent();
            continue;
        }
        // The host's normalised value, as the parameter's plain one.
        QueueCursor& cursor = cursors[earliest];
        plugin::ListedParameter listed;
        plugin::listedParameter(cursor.address, listed);
        hostParameters.set(core, cursor.address,
                           listed.minimum + cursor.value * (listed.maximum - listed.minimum));
        unplayed.played(cursor.address);
        ++cursor.next;
        if (!readPoint(cursor)) cursors[earliest] = cursors[--open];
    }
    if (left != nullptr) core.render(left, right, done, frames);
}

void Vst3Instrument::takeEvent(const v3_event& event) {
    if (event.bus_index != 0) return;
    switch (event.type) {
        case V3_EVENT_NOTE_ON:
            core.noteOn(event.note_on.pitch, plugin::hostVelocity(event.note_on.velocity));
            break;
        case V3_EVENT_NOTE_OFF:
            core.noteOff(event.note_off.pitch);
            break;
        default:
            break;
    }
}

}  // namespace vst3
