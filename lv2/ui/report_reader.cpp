// A report read through the plugin's own bounded atom reading.
#include "lv2/ui/report_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <lv2/atom/atom.h>

#include "formats/patch_slots.h"
#include "plugin/parameter_table.h"

namespace lv2 {

namespace {

// A whole number or a switch of the play state, as told.
bool readNumber(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                instrument::PlayState& play) {
    // An atom:Bool carries a 32-bit integer body just as an atom:Int does, so one read serves
    // both.
    if ((value.type != urids.atomInt && value.type != urids.atomBool) ||
        value.size < sizeof(std::int32_t))
        return false;
    const std::int32_t number = atomBody<std::int32_t>(value);
    if (property == urids.running) {
        play.running = number != 0;
    } else if (property == urids.playingStep) {
        play.playingStep = number;
    } else if (property == urids.motionLanes) {
        play.motionLanes = number;
    } else if (property == urids.recordStep) {
        play.recordStep = number;
    } else if (property == urids.sequenceLength) {
        // Numbers are stored here as they came, even negative or huge ones; applyProperty passes
        // the whole play state through boundedPlayState before it reaches the editor.
        play.length = number;
    } else {
        // Any property that no reader knows ends here, and the editor's state stays as it was.
        return false;
    }
    return true;
}

// A vector of whole numbers, one per step: its child size and type, then the numbers, as many as
// the pattern has steps at most.
bool readSteps(const MessageUrids& urids, const AtomRef& value,
               instrument::PlayState::Steps& steps) {
    LV2_Atom_Vector_Body body;
    if (value.type != urids.atomVector || value.size < sizeof body) return false;
    std::memcpy(&body, value.body, sizeof body);
    if (body.child_type != urids.atomInt || body.child_size != sizeof(std::int32_t)) return false;
    // The subtraction cannot wrap, since the size was checked above. A 20-byte value has 8 bytes
    // of vector header and so tells (20 - 8) / 4 = 3 steps; the steps after them keep what the
    // caller passed in.
    const std::uint32_t count = std::min<std::uint32_t>(
        (value.size - sizeof body) / sizeof(std::int32_t), audio::kSequenceStepCount);
    for (std::uint32_t s = 0; s < count; ++s)
        std::memcpy(&steps[s], value.body + sizeof body + s * sizeof(std::int32_t),
                    sizeof(std::int32_t));
    return true;
}

bool readTempo(const MessageUrids& urids, const AtomRef& value, float& tempo) {
    // The plugin's tempo arrives as a double and is narrowed to the float the play state holds.
    if (value.type != urids.atomDouble || value.size < sizeof(double)) return false;
    tempo = float(atomBody<double>(value));
    return true;
}

// The object in the buffer when it fits it.
bool readObject(const MessageUrids& urids, const void* buffer, std::uint32_t size,
                AtomRef& object) {
    LV2_Atom header;
    if (buffer == nullptr || size < sizeof header) return false;
    // Copied out rather than read through a cast pointer, so the buffer needs no particular
    // alignment.
    std::memcpy(&header, buffer, sizeof header);
    // Summed in 64 bits: a claimed size of 0xFFFFFFFC plus the 8-byte header would wrap to 4 in 32
    // bits and seem to fit.
    if (std::uint64_t(header.size) + sizeof header > size) return false;
    if (header.type != urids.atomObject && header.type != urids.atomBlank) return false;
    // The reference points into the host's buffer and copies nothing, so it may be used only while
    // that buffer lives; Lv2Editor::portEvent finishes with it before returning.
    object = {header.type, header.size, static_cast<const std::uint8_t*>(buffer) + sizeof header};
    return true;
}

}  // namespace

// Sorts the message into one of two states for next(): a single property held in setProperty, or a
// body to walk with putting set. Each early return leaves both unset, so next() then reports
// nothing.
ReportReader::ReportReader(const MessageUrids& urids, const void* buffer, std::uint32_t size)
    : body(AtomRef{}) {
    AtomRef atom;
    if (!readObject(urids, buffer, size, atom)) return;
    ObjectReader object(atom);
    if (!object.valid()) return;
    const bool set = object.objectType() == urids.patchSet;
    if (!set && object.objectType() != urids.patchPut) return;
    LV2_URID property = 0;
    bool hasValue = false;
    std::uint32_t key = 0;
    AtomRef item;
    // The fields may come in either order, so the property is kept in a local until the whole
    // object has been read.
    while (object.next(key, item)) {
        if (set && key == urids.patchProperty && item.type == urids.atomUrid &&
            item.size >= sizeof(LV2_URID)) {
            property = atomBody<LV2_URID>(item);
        } else if (set && key == urids.patchValue) {
            setValue = item;
            hasValue = true;
        } else if (!set && key == urids.patchBody &&
                   (item.type == urids.atomObject || item.type == urids.atomBlank)) {
            body = ObjectReader(item);
            putting = body.valid();
        }
    }
    // Without a value the property is dropped. Without a property it is still 0, which LV2 never
    // gives as a URID and which next() takes as none.
    if (set && hasValue) setProperty = property;
}

// Clearing setProperty makes a patch:Set come out once; the next call falls through to the body,
// which a Set never has.
bool ReportReader::next(LV2_URID& property, AtomRef& value) {
    if (setProperty != 0) {
        property = setProperty;
        value = setValue;
        setProperty = 0;
        return true;
    }
    std::uint32_t key = 0;
    if (!putting || !body.next(key, value)) return false;
    property = key;
    return true;
}

bool readPerformanceName(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                         std::string& name) {
    if (property != urids.performanceName || value.type != urids.atomString) return false;
    const auto* text = reinterpret_cast<const char*>(value.body);
    // The search ends at the value's size or the name limit, whichever is smaller, so text without
    // a NUL is not read past its end. An empty value gives an empty name and still counts as read.
    const std::size_t bytes = std::min<std::size_t>(value.size, plugin::kMaxSlotNameBytes);
    name.assign(text, std::find(text, text + bytes, '\0'));
    return true;
}

bool readSlotResult(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                    plugin::SlotResult& result) {
    if (property != urids.slotResult) return false;
    std::int32_t fields[3] = {};
    LV2_Atom_Vector_Body body;
    // The size must match exactly: 8 bytes of vector header and three 4-byte numbers, 20 in all.
    // They are the request's kind, the slot counted from 0, and whether it was done.
    if (value.type != urids.atomVector || value.size != sizeof body + sizeof fields) return false;
    std::memcpy(&body, value.body, sizeof body);
    if (body.child_type != urids.atomInt || body.child_size != sizeof(std::int32_t)) return false;
    std::memcpy(fields, value.body + sizeof body, sizeof fields);
    const bool save = fields[0] == std::int32_t(plugin::SlotRequest::Kind::Save);
    if (!save && fields[0] != std::int32_t(plugin::SlotRequest::Kind::Load)) return false;
    // Every check comes before the first write, so a refused answer leaves the result untouched.
    if (fields[1] < 0 || fields[1] >= formats::kPatchSlots) return false;
    result.kind = save ? plugin::SlotRequest::Kind::Save : plugin::SlotRequest::Kind::Load;
    result.slot = fields[1];
    result.done = fields[2] != 0;
    return true;
}

bool readParameterValue(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                        audio::VaParameter& parameter, float& number) {
    for (int p = 0; p < audio::kParameterCount; ++p) {
        if (urids.properties[p] != property) continue;
        // The property is known but its value is not a float, so no later parameter is tried.
        if (value.type != urids.atomFloat || value.size < sizeof(float)) return false;
        number = atomBody<float>(value);
        parameter = static_cast<audio::VaParameter>(p);
        // The outputs are already written when a NaN or infinity is refused, so callers may use
        // them only after true.
        return std::isfinite(number);
    }
    return false;
}

bool readEditsPlayed(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                     std::uint32_t (&changes)[audio::kParameterCount]) {
    if (property != urids.editsPlayed) return false;
    LV2_Atom_Vector_Body body;
    constexpr std::uint32_t kNumbers = audio::kParameterCount;
    // One number for every parameter or none at all: a shorter or longer vector is refused, so no
    // entry of changes is left unset on success.
    if (value.type != urids.atomVector || value.size != sizeof body + 4 * kNumbers) return false;
    std::memcpy(&body, value.body, sizeof body);
    if (body.child_type != urids.atomInt || body.child_size != sizeof(std::int32_t)) return false;
    // In the order of the ports, which is the panel's.
    for (const plugin::ParameterInfo& info : plugin::kSoundParameters) {
        std::int32_t change = 0;
        // The number is found by the parameter's place on the panel and stored by its id. Place 3,
        // for example, starts at byte 8 + 4 * 3 = 20 of the value.
        std::memcpy(&change, value.body + sizeof body + 4 * plugin::panelPosition(info.parameter),
                    sizeof change);
        // Change numbers travel as signed integers; the cast restores the upper half of the range,
        // so -1 becomes 4294967295.
        changes[audio::parameterIndex(info.parameter)] = std::uint32_t(change);
    }
    return true;
}

bool applyProperty(const MessageUrids& urids, LV2_URID property, const AtomRef& value,
                   editor::EditorState& state) {
    // Works on a copy, so a value that cannot be read, or only in part, never reaches the state
    // shown.
    instrument::PlayState told = state.play;
    const bool read = property == urids.sequenceNotes ? readSteps(urids, value, told.notes)
                      : property == urids.stepLocks   ? readSteps(urids, value, told.locks)
                      : property == urids.tempo       ? readTempo(urids, value, told.tempo)
                                                      : readNumber(urids, property, value, told);
    if (!read) return false;
    const instrument::PlayState bounded = instrument::boundedPlayState(told, state.play.tempo);
    // Compared after bounding, so a repeated report, or one that is bounded back to what is
    // already shown, returns false and causes no redraw.
    if (bounded == state.play) return false;
    state.play = bounded;
    return true;
}

}  // namespace lv2
