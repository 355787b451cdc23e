/*
 * Hosts one LV2 plugin through lilv, so that tests can feed it events block by block and look at
 * its sound, reports, worker calls and saved state. A TestWorld loads the bundles and hands out
 * URIDs, and it must outlive the PluginInstance built on it, which keeps a reference. Events wait
 * in a queue until run writes the due ones into an atom sequence. Then runConnected calls the
 * plugin, delivers worker answers, does newly scheduled work, appends the sound and reads the
 * notify port. The state methods bypass the queue and call the plugin's state interface directly
 * or through lilv.
 */
#include "tests/lv2/lilv_host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/allocation_counter.h"

namespace lv2test {

namespace {

// The handle is the TestWorld that its constructor put in mapData, so a plugin's ids and the ones
// the tests compare with come from one table.
LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
    return static_cast<TestWorld*>(handle)->map(uri);
}

const char* unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    return static_cast<const TestWorld*>(handle)->unmap(urid);
}

// Room for a single property: a second store call overwrites the first. The stored flag tells a
// plugin that stored nothing from one that stored an empty value.
struct StoredProperty {
    bool stored = false;
    LV2_URID key = 0;
    std::string value;
    LV2_URID type = 0;
    std::uint32_t flags = 0;
};

// Copies the bytes by their given size, so a terminating zero stays inside the string, where
// savedText looks for it.
LV2_State_Status storeProperty(LV2_State_Handle handle, std::uint32_t key, const void* value,
                               std::size_t size, std::uint32_t type, std::uint32_t flags) {
    auto& property = *static_cast<StoredProperty*>(handle);
    property = {true, key, std::string(static_cast<const char*>(value), size), type, flags};
    return LV2_STATE_SUCCESS;
}

// Only borrows the value, which must stay alive during the restore call. A null value stands for a
// state without the property.
struct OfferedProperty {
    LV2_URID key = 0;
    const void* value = nullptr;
    std::size_t size = 0;
    LV2_URID type = 0;
};

// Returns null, leaving the out parameters untouched, both when nothing is offered and when the
// plugin asks for another key.
const void* retrieveProperty(LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                             std::uint32_t* type, std::uint32_t* flags) {
    const auto& offered = *static_cast<const OfferedProperty*>(handle);
    if (offered.value == nullptr || key != offered.key) return nullptr;
    *size = offered.size;
    *type = offered.type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return offered.value;
}

}  // namespace

// LV2_PATH has to be set before lilv_world_load_all, which reads it to find the bundles. When the
// plugin is not among them, keloPlugin is null and PluginInstance stops early.
TestWorld::TestWorld() {
    // As a user's LV2_PATH would: the build folder first, then the system's LV2 bundles and
    // vocabularies.
    ::setenv("LV2_PATH", KELO_LV2_PATH ":/usr/lib/lv2", 1);
    // These structs point at this object and at each other, so a copied or moved TestWorld would
    // still lead to the old one.
    mapData = {this, mapUri};
    unmapData = {this, unmapUri};
    mapFeature = {LV2_URID__map, &mapData};
    unmapFeature = {LV2_URID__unmap, &unmapData};
    featureList[0] = &mapFeature;
    featureList[1] = &unmapFeature;
    // LV2 feature lists carry no count; the null marks the end.
    featureList[2] = nullptr;
    lilvWorld = lilv_world_new();
    lilv_world_load_all(lilvWorld);
    keloPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), uri(kPluginUri));
}

// Nodes belong to the lilv world, so they are freed before it.
TestWorld::~TestWorld() {
    for (LilvNode* node : nodes)
        lilv_node_free(node);
    lilv_world_free(lilvWorld);
}

// Ids are positions in uris plus one, because LV2 keeps 0 for "no URID". The first URI is pushed,
// making the size 1, and gets id 1; unmap(1) then reads uris[0]. A URI seen before gets its old id
// back.
LV2_URID TestWorld::map(const std::string& uri) {
    const auto found = ids.find(uri);
    if (found != ids.end()) return found->second;
    uris.push_back(uri);
    const auto id = static_cast<LV2_URID>(uris.size());
    ids.emplace(uri, id);
    return id;
}

const char* TestWorld::unmap(LV2_URID urid) const {
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

// The world keeps the node and frees it in its destructor, so callers must not free it. Each call
// makes a new node, even for a text used before.
LilvNode* TestWorld::uri(const char* text) {
    nodes.push_back(lilv_new_uri(lilvWorld, text));
    return nodes.back();
}

// The event buffer is lengthened by the offset it starts at: with offset 4, the sequence begins 4
// bytes in and still has 65536 bytes of room. This lets a test choose the alignment the plugin
// sees. If the plugin is missing or cannot be instantiated, the constructor returns with no port
// connected.
PluginInstance::PluginInstance(TestWorld& world, double rate, std::size_t offset,
                               std::uint32_t announcedSequenceSize, bool withWorker)
    : host(world),
      sampleRate(rate),
      outLeft(kMaxBlock),
      outRight(kMaxBlock),
      eventBuffer((1 << 16) + offset),
      eventOffset(offset),
      sequenceSize(std::int32_t(announcedSequenceSize)) {
    const LilvPlugin* plugin = host.plugin();
    if (plugin == nullptr) return;
    // Copies the world's features without their closing null, so that more can be appended. The
    // null goes on last, just before the list is handed over.
    for (const LV2_Feature* const* feature = host.features(); *feature != nullptr; ++feature)
        instanceFeatures.push_back(*feature);
    // The option holds the address of sequenceSize, which is therefore a member and not a local. A
    // size of 0 means the host announces none.
    if (announcedSequenceSize > 0) {
        options[0] = {LV2_OPTIONS_INSTANCE,
                      0,
                      host.map(LV2_BUF_SIZE__sequenceSize),
                      sizeof sequenceSize,
                      host.map(LV2_ATOM__Int),
                      &sequenceSize};
        optionsFeature = {LV2_OPTIONS__options, options};
        instanceFeatures.push_back(&optionsFeature);
    }
    if (withWorker) {
        schedule = {this, scheduleWork};
        scheduleFeature = {LV2_WORKER__schedule, &schedule};
        instanceFeatures.push_back(&scheduleFeature);
    }
    instanceFeatures.push_back(nullptr);
    instance = lilv_plugin_instantiate(plugin, rate, instanceFeatures.data());
    if (instance == nullptr) return;
    if (withWorker) {
        // Null if the plugin has no worker interface, which doScheduledWork and deliverAnswers
        // check for.
        worker = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
    }
    const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(ports);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    // Sized once, before the loop, because the plugin keeps the address of its control's element.
    // Resizing controls later would leave the ports pointing at freed memory.
    controls.assign(ports, 0.0f);
    LilvNode* controlClass = host.uri(LV2_CORE__ControlPort);
    LilvNode* audioClass = host.uri(LV2_CORE__AudioPort);
    LilvNode* atomClass = host.uri(LV2_ATOM__AtomPort);
    for (std::uint32_t i = 0; i < ports; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        portIndex[symbol] = i;
        if (lilv_port_is_a(plugin, port, controlClass)) {
            controls[i] = defaults[i];
            lilv_instance_connect_port(instance, i, &controls[i]);
        } else if (lilv_port_is_a(plugin, port, audioClass)) {
            // An audio port with a symbol other than out_left is given the right buffer.
            lilv_instance_connect_port(instance, i,
                                       symbol == "out_left" ? outLeft.data() : outRight.data());
        } else if (lilv_port_is_a(plugin, port, atomClass) &&
                   lilv_port_is_a(plugin, port, host.uri(LV2_CORE__OutputPort))) {
            // The output port is tested before the plain atom port, since both are AtomPorts and
            // the test below would match either. The 8192 elements of 8 bytes make 65536 bytes,
            // aligned to 8 as atoms need.
            notifyBuffer.assign(1 << 13, 0);
            notifyCapacity = std::uint32_t(notifyBuffer.size() * sizeof(std::uint64_t));
            lilv_instance_connect_port(instance, i, notifyBuffer.data());
        } else if (lilv_port_is_a(plugin, port, atomClass)) {
            eventsPort = i;
            lilv_instance_connect_port(instance, i, eventBuffer.data() + eventOffset);
        }
    }
    // The forge looks up its atom type ids here, through the same map as the plugin, so this must
    // come before run writes events.
    lv2_atom_forge_init(&forge, host.mapFeatureData());
    lilv_instance_activate(instance);
}

PluginInstance::~PluginInstance() {
    if (instance == nullptr) return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

// Writes the float the port is connected to, so the plugin sees it from its next run. The value is
// not limited to the port's range, and an unknown symbol throws std::out_of_range.
void PluginInstance::setControl(const std::string& symbol, float value) {
    controls.at(portIndex.at(symbol)) = value;
}

float PluginInstance::control(const std::string& symbol) const {
    return controls.at(portIndex.at(symbol));
}

// Only queues the event. The frame counts from the start of all playing, not from the next block;
// run turns it into a time within the block.
void PluginInstance::midi(std::uint64_t frame, std::vector<std::uint8_t> bytes) {
    pending.push_back({frame, std::move(bytes), std::nullopt, false});
}

void PluginInstance::position(std::uint64_t frame, const Position& position) {
    pending.push_back({frame, {}, position, false});
}

// Reaches the plugin as an empty patch:Get object.
void PluginInstance::askForParameters(std::uint64_t frame) {
    pending.push_back({frame, {}, std::nullopt, true});
}

// Type and field names are given bare, and run puts "urn:kelo:va#" before them. The type must not
// be empty, because run tells these events from MIDI by it.
void PluginInstance::intObject(std::uint64_t frame, const std::string& type,
                               const std::vector<std::pair<std::string, std::int32_t>>& fields) {
    pending.push_back({frame, {}, std::nullopt, false, type, fields});
}

// The name is sent only when it means something: action 2 with an empty name still carries
// slot_name, while action 1 with an empty name sends just the two numbers.
void PluginInstance::slotRequest(std::uint64_t frame, std::int32_t action, std::int32_t slot,
                                 const std::string& name) {
    Event event{
        frame, {}, std::nullopt, false, "SlotRequest", {{"slot_action", action}, {"slot", slot}},
        name};
    event.hasSlotName = action == 2 || !name.empty();  // a save's name, even an empty one
    pending.push_back(event);
}

// The plugin may call this inside its run, where allocations are counted, so the message is copied
// into a fixed array. A message that is too large, or one more than the array holds, is refused
// with an error the plugin has to cope with.
LV2_Worker_Status PluginInstance::scheduleWork(LV2_Worker_Schedule_Handle handle,
                                               std::uint32_t size, const void* data) {
    auto& self = *static_cast<PluginInstance*>(handle);
    if (size > kWorkRoom || self.scheduledCount == std::size(self.scheduled))
        return LV2_WORKER_ERR_NO_SPACE;
    Work& work = self.scheduled[self.scheduledCount++];
    work.size = size;
    std::memcpy(work.bytes, data, size);
    // Does the work before the schedule call returns, as a host without a separate worker thread
    // may. Its answers still wait for deliverAnswers.
    if (self.workingAtOnce) self.doScheduledWork();
    return LV2_WORKER_SUCCESS;
}

// Called by the plugin from within its work function. The answer is copied because the data need
// only last for this call; losingAnswers refuses it, as a host with a full queue would.
LV2_Worker_Status PluginInstance::respond(LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                          const void* data) {
    auto& self = *static_cast<PluginInstance*>(handle);
    if (size > kWorkRoom || self.losingAnswers) return LV2_WORKER_ERR_NO_SPACE;
    Work answer;
    answer.size = size;
    std::memcpy(answer.bytes, data, size);
    self.answers.push_back(answer);
    return LV2_WORKER_SUCCESS;
}

// Without a worker interface the messages are dropped, as the count is reset either way.
void PluginInstance::doScheduledWork() {
    for (std::size_t i = 0; worker != nullptr && i < scheduledCount; ++i) {
        worker->work(lilv_instance_get_handle(instance), respond, this, scheduled[i].size,
                     scheduled[i].bytes);
    }
    scheduledCount = 0;
}

// Runs right after the plugin's run, in the same context, as LV2 asks of work_response. Work
// normally follows this step, so a block's answers arrive with the next block; with workingAtOnce
// they arrive in the same one. While holdingAnswers is set they stay queued and end_run is not
// called either.
void PluginInstance::deliverAnswers() {
    if (worker == nullptr || holdingAnswers) return;
    for (const Work& answer : answers)
        worker->work_response(lilv_instance_get_handle(instance), answer.size, answer.bytes);
    answers.clear();
    if (worker->end_run != nullptr) worker->end_run(lilv_instance_get_handle(instance));
}

// Gives the latest value told in any block so far, or NaN if there was none. NaN equals nothing,
// so a comparison with an expected number fails.
float PluginInstance::reported(const std::string& symbol) const {
    const auto found = reports.find(symbol);
    return found != reports.end() ? found->second : std::nanf("");
}

std::vector<std::int32_t> PluginInstance::reportedNumbers(const std::string& name) const {
    const auto found = numberReports.find(name);
    return found != numberReports.end() ? found->second : std::vector<std::int32_t>{};
}

// An empty result means either that the text was never told or that it was told as empty.
std::string PluginInstance::reportedText(const std::string& name) const {
    const auto found = textReports.find(name);
    return found != textReports.end() ? found->second : std::string{};
}

double PluginInstance::reportedDouble(const std::string& name) const {
    const auto found = doubleReports.find(name);
    return found != doubleReports.end() ? found->second : std::nan("");
}

// A Bool, an Int or a Vector of Int: kept as whole numbers under the property's name.
bool PluginInstance::readNumbers(const std::string& name, const LV2_Atom* value) {
    std::vector<std::int32_t> numbers;
    if (value->type == host.map(LV2_ATOM__Bool) || value->type == host.map(LV2_ATOM__Int)) {
        // LV2 gives Bool and Int atoms the same layout, so one cast serves both.
        numbers.push_back(reinterpret_cast<const LV2_Atom_Int*>(value)->body);
    } else if (value->type == host.map(LV2_ATOM__Vector) &&
               value->size >= sizeof(LV2_Atom_Vector_Body)) {
        const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(value);
        if (vector->body.child_type != host.map(LV2_ATOM__Int) || vector->body.child_size != 4)
            return false;
        // The numbers follow the vector's header directly. The atom's size counts the 8 bytes of
        // child size and type too: a size of 24 leaves (24 - 8) / 4 = 4 numbers.
        const auto* first = reinterpret_cast<const std::int32_t*>(vector + 1);
        numbers.assign(first, first + (value->size - sizeof(LV2_Atom_Vector_Body)) / 4);
    } else {
        // Lets readReport go on to try the other types.
        return false;
    }
    numberReports[name] = numbers;
    ++lastNumberReports;
    return true;
}

// The two counters cover the last block alone, while the reported values and stateChanges carry
// over from block to block.
void PluginInstance::readReports() {
    lastReports = 0;
    lastNumberReports = 0;
    if (notifyBuffer.empty()) return;
    const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(notifyBuffer.data());
    // runConnected clears the type before the run, so a plugin that wrote no sequence is caught
    // here and the previous block's events are not read again.
    if (sequence->atom.type != host.map(LV2_ATOM__Sequence)) return;
    LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
        if (event->body.type != host.map(LV2_ATOM__Object)) continue;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
        if (object->body.otype == host.map(LV2_STATE__StateChanged)) ++stateChanges;
        if (object->body.otype == host.map(LV2_PATCH__Set)) {
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            // Pointers stay null for keys the object lacks, hence the checks that follow. The
            // closing 0 ends the list of keys.
            lv2_atom_object_get(object, host.map(LV2_PATCH__property), &property,
                                host.map(LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr &&
                property->type == host.map(LV2_ATOM__URID))
                readReport(reinterpret_cast<const LV2_Atom_URID*>(property)->body, value);
        } else if (object->body.otype == host.map(LV2_PATCH__Put)) {
            const LV2_Atom* body = nullptr;
            lv2_atom_object_get(object, host.map(LV2_PATCH__body), &body, 0);
            // A Put carries many properties in one nested object, where a Set carries one; both
            // end in readReport.
            if (body == nullptr || body->type != host.map(LV2_ATOM__Object)) continue;
            LV2_ATOM_OBJECT_FOREACH(reinterpret_cast<const LV2_Atom_Object*>(body), property) {
                readReport(property->key, &property->value);
            }
        }
    }
}

// One property the plugin told, kept by its name after the plugin's URI and "#", with its value.
void PluginInstance::readReport(LV2_URID key, const LV2_Atom* value) {
    const char* uri = host.unmap(key);
    if (uri == nullptr) return;
    // Noted before the prefix check, so types are also kept for properties outside the plugin's
    // own URI.
    toldTypes[uri] = value->type;
    const std::string prefix = std::string(kPluginUri) + "#";
    // Searching backwards from position 0 can match only at the start, which makes this a "starts
    // with" test.
    if (std::string(uri).rfind(prefix, 0) != 0) return;
    const std::string name = std::string(uri).substr(prefix.size());
    if (readNumbers(name, value)) return;
    if (value->type == host.map(LV2_ATOM__Double)) {
        doubleReports[name] = reinterpret_cast<const LV2_Atom_Double*>(value)->body;
    } else if (value->type == host.map(LV2_ATOM__String)) {
        const auto* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
        // Stops at the terminator or at the atom's size, whichever comes first, so a text without
        // a terminator is not read past its end.
        textReports[name] = std::string(text, strnlen(text, value->size));
    } else if (value->type == host.map(LV2_ATOM__Float)) {
        reports[name] = reinterpret_cast<const LV2_Atom_Float*>(value)->body;
        // Counts floats only. Whole numbers are counted in readNumbers; texts and doubles are in
        // neither count.
        ++lastReports;
    }
}

// Writes only the fields that are set, so a test can send a partial position; a field set to 0 is
// still written. The event's frame time must already be in the sequence.
void PluginInstance::forgePosition(const Position& p) {
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, host.map(LV2_TIME__Position));
    if (p.frame) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, *p.frame);
    }
    if (p.speed) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, float(*p.speed));
    }
    if (p.bar) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__bar));
        lv2_atom_forge_long(&forge, *p.bar);
    }
    if (p.barBeat) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge, float(*p.barBeat));
    }
    if (p.beatUnit) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge, *p.beatUnit);
    }
    if (p.beatsPerBar) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge, float(*p.beatsPerBar));
    }
    if (p.beatsPerMinute) {
        lv2_atom_forge_key(&forge, host.map(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, float(*p.beatsPerMinute));
    }
    // Closes the object. Left open, its size would go on growing with the events written after it.
    lv2_atom_forge_pop(&forge, &frame);
}

// Builds the block's sequence in the buffer connected at construction, then hands over to
// runConnected. At most kMaxBlock frames are played, as the output buffers hold no more.
void PluginInstance::run(std::uint32_t frames) {
    frames = std::min(frames, kMaxBlock);
    // This block's events, in time order (events for one frame keep the order they were given).
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    lv2_atom_forge_set_buffer(&forge, eventBuffer.data() + eventOffset,
                              eventBuffer.size() - eventOffset);
    LV2_Atom_Forge_Frame sequence;
    // Unit 0 makes the time stamps audio frames.
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    auto due = pending.begin();
    for (; due != pending.end() && due->frame < played + frames; ++due) {
        // With 256 frames played and a block of 128, events before frame 384 are due: one at 300
        // gets time 44, and a late one at 200 is raised to 256 and gets time 0. Sorting lets the
        // loop stop at the first event that belongs to a later block.
        lv2_atom_forge_frame_time(&forge, std::int64_t(std::max(due->frame, played) - played));
        if (due->position) {
            forgePosition(*due->position);
        } else if (!due->objectType.empty()) {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object(&forge, &object, 0, host.map("urn:kelo:va#" + due->objectType));
            for (const auto& [key, value] : due->fields) {
                lv2_atom_forge_key(&forge, host.map("urn:kelo:va#" + key));
                lv2_atom_forge_int(&forge, value);
            }
            if (due->hasSlotName) {
                lv2_atom_forge_key(&forge, host.map("urn:kelo:va#slot_name"));
                lv2_atom_forge_string(&forge, due->slotName.c_str(),
                                      std::uint32_t(due->slotName.size()));
            }
            lv2_atom_forge_pop(&forge, &object);
        } else if (due->askForParameters) {
            LV2_Atom_Forge_Frame get;
            lv2_atom_forge_object(&forge, &get, 0, host.map(LV2_PATCH__Get));
            lv2_atom_forge_pop(&forge, &get);
        } else {
            // Whatever is none of the kinds above is sent as MIDI. The header goes first with the
            // byte count, then the bytes, which the forge pads to a multiple of 8.
            lv2_atom_forge_atom(&forge, std::uint32_t(due->midi.size()),
                                host.map(LV2_MIDI__MidiEvent));
            lv2_atom_forge_write(&forge, due->midi.data(), std::uint32_t(due->midi.size()));
        }
    }
    pending.erase(pending.begin(), due);
    lv2_atom_forge_pop(&forge, &sequence);
    runConnected(frames);
}

// Plays a block from raw bytes, which need not form a valid sequence. They are copied to a heap
// block of exactly their size, so a memory checker can notice a read past the end. Queued events
// stay queued, though played still moves on.
void PluginInstance::runSequence(const std::vector<std::uint8_t>& bytes, std::uint32_t frames) {
    frames = std::min(frames, kMaxBlock);
    const auto buffer = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), buffer.get());
    lilv_instance_connect_port(instance, eventsPort, buffer.get());
    runConnected(frames);
    // The port must lead back to the usual buffer before the copy is freed on return, and because
    // run writes its events there.
    lilv_instance_connect_port(instance, eventsPort, eventBuffer.data() + eventOffset);
}

void PluginInstance::runConnected(std::uint32_t frames) {
    if (!notifyBuffer.empty()) {
        // As hosts do: the output's atom header gives the room after it.
        auto* atom = reinterpret_cast<LV2_Atom*>(notifyBuffer.data());
        // Type 0 lets readReports see whether the plugin wrote anything. The size is the room
        // after the header: 65536 - 8 = 65528 bytes.
        atom->type = 0;
        atom->size = notifyCapacity - std::uint32_t(sizeof(LV2_Atom));
    }
    // Counting covers the plugin's run and its work_response calls, the parts that must keep to
    // real time. Work done afterwards, and the recording below, may allocate freely.
    const std::size_t before = probe::countedAllocations();
    probe::countAllocationsOnThisThread(true);
    lilv_instance_run(instance, frames);
    deliverAnswers();
    probe::countAllocationsOnThisThread(false);
    runAllocations += probe::countedAllocations() - before;
    doScheduledWork();

    // The sound of all blocks is strung together, so left[n] is the frame n that events are timed
    // by.
    left.insert(left.end(), outLeft.begin(), outLeft.begin() + frames);
    right.insert(right.end(), outRight.begin(), outRight.begin() + frames);
    played += frames;
    readReports();
}

// The last block may be shorter: 1000 frames in blocks of 256 run as 256, 256, 256 and 232. Give a
// blockSize from 1 to kMaxBlock, so that the frames taken off match those run plays.
void PluginInstance::play(std::uint64_t frames, std::uint32_t blockSize) {
    while (frames > 0) {
        const auto block = std::uint32_t(std::min<std::uint64_t>(frames, blockSize));
        run(block);
        frames -= block;
    }
}

// The callers use the result unchecked, so they need an instance whose plugin offers the state
// interface.
const LV2_State_Interface* PluginInstance::stateInterface() const {
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
}

// Problems come back as a text in angle brackets, which a failing comparison then shows.
std::string PluginInstance::savedText() {
    StoredProperty property;
    const LV2_State_Status status =
        stateInterface()->save(lilv_instance_get_handle(instance), storeProperty, &property,
                               LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features());
    if (status != LV2_STATE_SUCCESS || !property.stored) return "<no state>";
    if (property.key != host.map(kPatchKey) || property.type != host.map(LV2_ATOM__String) ||
        property.value.empty() || property.value.back() != '\0') {
        return "<not a C string under the patch key>";
    }
    // Drops the terminator, just checked to be there, so the result can be compared with ordinary
    // strings.
    property.value.pop_back();
    return property.value;
}

// Offers the bytes under the patch key with whatever size and type the caller gives, so wrong ones
// can be tried too. The return value is the plugin's own status.
LV2_State_Status PluginInstance::restoreBytes(const void* value, std::size_t size, LV2_URID type) {
    OfferedProperty offered{host.map(kPatchKey), value, size, type};
    return stateInterface()->restore(lilv_instance_get_handle(instance), retrieveProperty, &offered,
                                     0, host.features());
}

LV2_State_Status PluginInstance::restoreText(const std::string& text) {
    // The extra byte is the terminator: "abc" is offered as 4 bytes, the same form savedText
    // expects from a save.
    return restoreBytes(text.c_str(), text.size() + 1, host.map(LV2_ATOM__String));
}

LV2_State_Status PluginInstance::restoreWithoutProperty() {
    // Its value is null, so retrieveProperty answers null whatever key is asked for.
    OfferedProperty nothing;
    return stateInterface()->restore(lilv_instance_get_handle(instance), retrieveProperty, &nothing,
                                     0, host.features());
}

namespace {

const void* portValue(const char* symbol, void* user, std::uint32_t* size, std::uint32_t* type) {
    auto& self = *static_cast<std::pair<PluginInstance*, LV2_URID>*>(user);
    // The caller reads the value after this function has returned, so it cannot be an ordinary
    // local. It holds until the next call on the same thread.
    static thread_local float value = 0.0f;
    value = self.first->control(symbol);
    *size = sizeof(float);
    *type = self.second;
    return &value;
}

void setPortValue(const char* symbol, void* user, const void* value, std::uint32_t size,
                  std::uint32_t type) {
    auto& self = *static_cast<std::pair<PluginInstance*, LV2_URID>*>(user);
    // A value of another type or size is ignored, and the control keeps what it had.
    if (type == self.second && size == sizeof(float)) {
        float v = 0.0f;
        std::memcpy(&v, value, sizeof v);
        self.first->setControl(symbol, v);
    }
}

}  // namespace

// Has lilv save the state as a host's project would: control values come through portValue, the
// rest from the plugin's own save. The result is empty if either lilv step fails.
std::string PluginInstance::projectText() {
    std::pair<PluginInstance*, LV2_URID> self{this, host.map(LV2_ATOM__Float)};
    LilvState* state = lilv_state_new_from_instance(
        host.plugin(), instance, host.mapFeatureData(), nullptr, nullptr, nullptr, nullptr,
        portValue, &self, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, host.features());
    if (state == nullptr) return {};
    char* text = lilv_state_to_string(host.world(), host.mapFeatureData(), host.unmapFeatureData(),
                                      state, "urn:kelo:test-project", "file:///tmp/");
    // Copied first, because the text is lilv's allocation and is released on the next line.
    std::string result = text != nullptr ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return result;
}

// False means that the text could not be read as a state. True does not tell whether the plugin
// accepted it, as lilv_state_restore returns nothing.
bool PluginInstance::loadProject(const std::string& text) {
    LilvState* state =
        lilv_state_new_from_string(host.world(), host.mapFeatureData(), text.c_str());
    if (state == nullptr) return false;
    std::pair<PluginInstance*, LV2_URID> self{this, host.map(LV2_ATOM__Float)};
    lilv_state_restore(state, instance, setPortValue, &self, 0, host.features());
    lilv_state_free(state);
    return true;
}

bool PluginInstance::loadPreset(const std::string& uri) {
    LilvNode* preset = lilv_new_uri(host.world(), uri.c_str());
    // Loading the world reads the bundles' manifests, which may only point to a preset's own file.
    // This reads that file, so that the state can be found below.
    lilv_world_load_resource(host.world(), preset);
    LilvState* state = lilv_state_new_from_world(host.world(), host.mapFeatureData(), preset);
    // This node was made here and not through host.uri, so it has to be freed here, after its last
    // use.
    lilv_node_free(preset);
    if (state == nullptr) return false;
    std::pair<PluginInstance*, LV2_URID> self{this, host.map(LV2_ATOM__Float)};
    lilv_state_restore(state, instance, setPortValue, &self, 0, host.features());
    lilv_state_free(state);
    return true;
}

}  // namespace lv2test
