// The extension tables: every function checks what the host hands it (indices, ids, buffers)
// before the instance sees it.
#include "clap/clap_extensions.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "clap/clap_instrument.h"
#include "clap/clap_parameter_ids.h"
#include "plugin/parameter_list.h"

namespace clap {

namespace {

// Answers the host's questions about ports, parameters and state through constant tables that
// clapExtension finds by id. Ports and parameter descriptions need no instance, as they come from
// constants and the parameter list. Reading a value, flushing, saving and loading fetch the
// instance from the plugin pointer and pass the work on. The host learns a parameter's id by index
// from parameterInfo, and uses that id in the value and text calls.
void copyName(char* to, std::size_t size, const char* from) {
    // snprintf writes at most size bytes, the ending zero included, so a name too long for the
    // host's field is cut short and still ends properly.
    std::snprintf(to, size, "%s", from);
}

// One stereo output, the main one.
std::uint32_t audioPortCount(const clap_plugin_t*, bool isInput) {
    return isInput ? 0 : 1;
}

bool audioPortInfo(const clap_plugin_t*, std::uint32_t index, bool isInput,
                   clap_audio_port_info_t* info) {
    // The count for outputs is 1, so index 0 is the one valid index, and only when the host asks
    // about outputs.
    if (isInput || index != 0 || info == nullptr) return false;
    info->id = 0;
    copyName(info->name, sizeof info->name, "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = 2;
    info->port_type = CLAP_PORT_STEREO;
    // There is no audio input whose buffer this output could share, hence no pair.
    info->in_place_pair = CLAP_INVALID_ID;
    return true;
}

// One note input that takes CLAP's notes and MIDI alike.
std::uint32_t notePortCount(const clap_plugin_t*, bool isInput) {
    return isInput ? 1 : 0;
}

bool notePortInfo(const clap_plugin_t*, std::uint32_t index, bool isInput,
                  clap_note_port_info_t* info) {
    if (!isInput || index != 0 || info == nullptr) return false;
    info->id = 0;
    // Both dialects match what takeEvent handles: CLAP note events and raw MIDI messages. CLAP's
    // is preferred.
    info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
    info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
    copyName(info->name, sizeof info->name, "Notes");
    return true;
}

std::uint32_t parameterCount(const clap_plugin_t*) {
    return kListedCount;
}

bool parameterInfo(const clap_plugin_t*, std::uint32_t index, clap_param_info_t* info) {
    plugin::ListedParameter listed;
    // An index that leads to no listed parameter gives false and leaves info untouched.
    if (info == nullptr || !plugin::listedParameter(listedAt(index), listed)) return false;
    info->id = idOf(listed.address);
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    // Stepped is added to the automatable flag and does not replace it; it tells the host that the
    // parameter takes whole values only.
    if (listed.stepped) info->flags |= CLAP_PARAM_IS_STEPPED;
    // Parameter events are matched by param_id alone (takeParameter), so the host has no cookie to
    // hand back.
    info->cookie = nullptr;
    copyName(info->name, sizeof info->name, listed.name);
    copyName(info->module, sizeof info->module, listed.section);
    // The range is in the listed values, the same scale in which reportParameters and the editor's
    // edits tell the host a value.
    info->min_value = listed.minimum;
    info->max_value = listed.maximum;
    info->default_value = listed.defaultValue;
    return true;
}

bool parameterValue(const clap_plugin_t* plugin, clap_id id, double* value) {
    const ClapInstrument* instrument = ClapInstrument::from(plugin);
    return instrument != nullptr && value != nullptr && instrument->parameterValue(id, *value);
}

bool valueToText(const clap_plugin_t*, clap_id id, double value, char* display,
                 std::uint32_t size) {
    plugin::ListedParameter listed;
    if (display == nullptr || !plugin::listedParameter(addressOf(id), listed)) return false;
    // CLAP calls this through a C function pointer, which an exception must not cross, so running
    // out of memory becomes a plain false.
    try {
        return plugin::valueText(listed, value, display, size);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool textToValue(const clap_plugin_t*, clap_id id, const char* display, double* value) {
    plugin::ListedParameter listed;
    if (display == nullptr || value == nullptr || !plugin::listedParameter(addressOf(id), listed))
        return false;
    try {
        return plugin::textValue(listed, display, *value);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void flush(const clap_plugin_t* plugin, const clap_input_events_t* in,
           const clap_output_events_t* out) {
    // Null event lists may pass: the instance tests both lists itself before it uses them.
    if (ClapInstrument* instrument = ClapInstrument::from(plugin)) instrument->flush(in, out);
}

bool saveState(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    const ClapInstrument* instrument = ClapInstrument::from(plugin);
    return instrument != nullptr && stream != nullptr && instrument->save(stream);
}

bool loadState(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    ClapInstrument* instrument = ClapInstrument::from(plugin);
    return instrument != nullptr && stream != nullptr && instrument->load(stream);
}

constexpr clap_plugin_audio_ports_t kAudioPorts = {audioPortCount, audioPortInfo};
constexpr clap_plugin_note_ports_t kNotePorts = {notePortCount, notePortInfo};
// The entries are matched by position, so they must keep the order of CLAP's struct.
constexpr clap_plugin_params_t kParams = {parameterCount, parameterInfo, parameterValue,
                                          valueToText,    textToValue,   flush};
constexpr clap_plugin_state_t kState = {saveState, loadState};

}  // namespace

// The id must not be null, since strcmp reads it at once; extensionCallback turns a null away
// before it gets here. A null result lets ClapInstrument::extension try its second lookup.
const void* clapExtension(const char* id) {
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &kParams;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &kState;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &kAudioPorts;
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0) return &kNotePorts;
    return nullptr;
}

}  // namespace clap
