// The interfaces' functions: each checks what the host hands it (null pointers, bus numbers,
// indices, ids, values) before the instance sees it.
#include "vst3/vst3_faces.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "plugin/parameter_list.h"
#include "vst3/vst3_instrument.h"
#include "vst3/vst3_parameter_ids.h"
#include "vst3/vst3_text.h"

namespace vst3 {

namespace {

// The host holds a pointer to a face, not to the instance; the owner stored in the face leads
// back. There is no null check, so the pointer must be one the instance handed out.
Vst3Instrument& self(void* face) {
    return *static_cast<Vst3Face*>(face)->owner;
}

// FUnknown, alike on every face.
v3_result V3_API queryInterface(void* face, const v3_tuid iid, void** object) {
    if (object == nullptr) return V3_INVALID_ARG;
    // A null iid is answered here, with the object cleared, so that query is only called with an
    // id it can compare.
    if (iid == nullptr) {
        *object = nullptr;
        return V3_NO_INTERFACE;
    }
    return self(face).query(iid, object);
}

std::uint32_t V3_API ref(void* face) {
    // The count belongs to the instance and not to the face, so a reference taken through one face
    // may be released through another.
    return self(face).ref();
}

std::uint32_t V3_API unref(void* face) {
    return self(face).unref();
}

// The host's context is not needed; the host may initialise the component and the controller,
// the same object, one after the other.
v3_result V3_API initialize(void*, v3_funknown**) {
    return V3_OK;
}

v3_result V3_API terminate(void*) {
    return V3_OK;
}

// The buses: no audio input, one stereo output, one event input.
std::int32_t busCount(std::int32_t mediaType, std::int32_t direction) {
    if (mediaType == V3_AUDIO && direction == V3_OUTPUT) return 1;
    if (mediaType == V3_EVENT && direction == V3_INPUT) return 1;
    return 0;
}

// The one test for a bus's existence, shared by getBusInfo and activateBus. Audio output 0 passes;
// audio output 1, any audio input and any negative index fail.
bool busExists(std::int32_t mediaType, std::int32_t direction, std::int32_t index) {
    return index >= 0 && index < busCount(mediaType, direction);
}

constexpr v3_speaker_arrangement kStereo = V3_SPEAKER_L | V3_SPEAKER_R;

// Component.

// A single component: the controller is this object, which the host finds by asking it for the
// controller's interface; there is no separate controller class to make.
v3_result V3_API controllerClassId(void*, v3_tuid classId) {
    // The id is cleared even though the call reports failure, so the host is not left reading an
    // uninitialised one.
    if (classId != nullptr) std::memset(classId, 0, sizeof(v3_tuid));
    return V3_NOT_IMPLEMENTED;
}

v3_result V3_API setIoMode(void*, std::int32_t) {
    return V3_OK;
}

std::int32_t V3_API getBusCount(void*, std::int32_t mediaType, std::int32_t direction) {
    return busCount(mediaType, direction);
}

v3_result V3_API getBusInfo(void*, std::int32_t mediaType, std::int32_t direction,
                            std::int32_t index, v3_bus_info* info) {
    if (info == nullptr || !busExists(mediaType, direction, index)) return V3_INVALID_ARG;
    info->media_type = mediaType;
    info->direction = direction;
    // Two audio channels for the stereo output; the event bus takes notes on a single channel.
    info->channel_count = mediaType == V3_AUDIO ? 2 : 1;
    toUtf16(mediaType == V3_AUDIO ? "Output" : "Notes", info->bus_name, 128);
    info->bus_type = V3_MAIN;
    info->flags = V3_DEFAULT_ACTIVE;
    return V3_OK;
}

v3_result V3_API getRoutingInfo(void*, v3_routing_info*, v3_routing_info*) {
    return V3_NOT_IMPLEMENTED;
}

v3_result V3_API activateBus(void*, std::int32_t mediaType, std::int32_t direction,
                             std::int32_t index, v3_bool) {
    // Only the bus number is judged. The requested state is not stored, so switching a bus off
    // changes nothing in the instance.
    return busExists(mediaType, direction, index) ? V3_OK : V3_INVALID_ARG;
}

v3_result V3_API setActive(void* face, v3_bool active) {
    return self(face).setActive(active != 0);
}

v3_result V3_API setComponentState(void* face, v3_bstream** stream) {
    return self(face).loadState(stream);
}

v3_result V3_API getComponentState(void* face, v3_bstream** stream) {
    return self(face).saveState(stream);
}

// Audio processor.

v3_result V3_API setBusArrangements(void*, v3_speaker_arrangement*, std::int32_t inputCount,
                                    v3_speaker_arrangement* outputs, std::int32_t outputCount) {
    // Only no inputs with exactly one stereo output is accepted. One input bus beside a stereo
    // output gives V3_FALSE, and so does a mono output; the arrangement stays as it was, since
    // nothing is stored here.
    const bool stereoOut = outputCount == 1 && outputs != nullptr && outputs[0] == kStereo;
    return inputCount == 0 && stereoOut ? V3_OK : V3_FALSE;
}

v3_result V3_API getBusArrangement(void*, std::int32_t direction, std::int32_t index,
                                   v3_speaker_arrangement* arrangement) {
    if (arrangement == nullptr || direction != V3_OUTPUT || index != 0) return V3_INVALID_ARG;
    *arrangement = kStereo;
    return V3_OK;
}

v3_result V3_API canProcessSampleSize(void*, std::int32_t size) {
    // Only 32-bit float buffers are offered, matching the float pointers the block is rendered
    // into.
    return size == V3_SAMPLE_32 ? V3_OK : V3_FALSE;
}

std::uint32_t V3_API latencySamples(void*) {
    return 0;
}

v3_result V3_API setupProcessing(void* face, v3_process_setup* setup) {
    if (setup == nullptr) return V3_INVALID_ARG;
    // A setup the instance turns down becomes V3_FALSE, while V3_INVALID_ARG is kept for a missing
    // structure.
    return self(face).setup(*setup) ? V3_OK : V3_FALSE;
}

v3_result V3_API setProcessing(void*, v3_bool) {
    return V3_OK;
}

v3_result V3_API process(void* face, v3_process_data* data) {
    if (data == nullptr) return V3_INVALID_ARG;
    return self(face).process(*data);
}

std::uint32_t V3_API tailSamples(void*) {
    return 0;
}

// Process context requirements: what the pattern follows.
std::uint32_t V3_API contextRequirements(void*) {
    return V3_PROCESS_CTX_NEED_PROJECT_TIME | V3_PROCESS_CTX_NEED_BAR_POSITION |
           V3_PROCESS_CTX_NEED_TEMPO | V3_PROCESS_CTX_NEED_TIME_SIG |
           V3_PROCESS_CTX_NEED_TRANSPORT_STATE;
}

// Edit controller. Normalised values run 0..1 over each parameter's range.

bool listedOf(v3_param_id id, plugin::ListedParameter& listed) {
    // False for an id that names no listed parameter; each caller must then leave `listed` unread.
    return plugin::listedParameter(addressOf(id), listed);
}

// The same formula playBlock applies to automation points, so both must change together. Over a
// range of −12..12, normalised 0.75 gives −12 + 0.75 × 24 = 6. Values outside 0..1 are not clamped
// here.
double plainOf(const plugin::ListedParameter& listed, double normalised) {
    return listed.minimum + normalised * (listed.maximum - listed.minimum);
}

// The inverse of plainOf: over −12..12, plain 6 gives 18 / 24 = 0.75. It divides by the range, so
// a listed parameter needs a maximum different from its minimum.
double normalisedOf(const plugin::ListedParameter& listed, double plain) {
    return (plain - listed.minimum) / (listed.maximum - listed.minimum);
}

// The host passes the component's saved state here so that the controller can match it. It goes to
// loadControllerState, apart from the loadState that setComponentState uses.
v3_result V3_API controllerSetComponentState(void* face, v3_bstream** stream) {
    return self(face).loadControllerState(stream);
}

// The controller keeps nothing of its own beyond what the component's state holds.
v3_result V3_API controllerSetState(void*, v3_bstream**) {
    return V3_OK;
}

v3_result V3_API controllerGetState(void*, v3_bstream**) {
    return V3_OK;
}

std::int32_t V3_API parameterCount(void*) {
    return std::int32_t(kListedCount);
}

v3_result V3_API parameterInfo(void*, std::int32_t index, v3_param_info* info) {
    plugin::ListedParameter listed;
    // The sign is tested before the cast, which would turn −1 into a huge index. There is no upper
    // bound test here: an index past the end has to be refused by the lookup.
    if (info == nullptr || index < 0 ||
        !plugin::listedParameter(listedAt(std::uint32_t(index)), listed))
        return V3_INVALID_ARG;
    info->param_id = idOf(listed.address);
    toUtf16(listed.name, info->title, 128);
    toUtf16(listed.name, info->short_title, 128);
    toUtf16("", info->units, 128);
    // The count is of steps between values, not of values: a range of 0..3 has 3 steps and four
    // settings. Zero tells the host that the parameter is continuous.
    info->step_count =
        listed.stepped ? static_cast<std::int32_t>(listed.maximum - listed.minimum) : 0;
    info->default_normalised_value = normalisedOf(listed, listed.defaultValue);
    info->unit_id = 0;  // the root unit
    info->flags = V3_PARAM_CAN_AUTOMATE;
    if (listed.stepped) info->flags |= V3_PARAM_IS_LIST;
    return V3_OK;
}

v3_result V3_API stringForValue(void*, v3_param_id id, double normalised, v3_str_128 output) {
    plugin::ListedParameter listed;
    // The finite test keeps a NaN or infinity from the host out of the text formatting.
    if (output == nullptr || !listedOf(id, listed) || !std::isfinite(normalised))
        return V3_INVALID_ARG;
    char text[128];
    if (!plugin::valueText(listed, plainOf(listed, normalised), text, sizeof text)) return V3_FALSE;
    toUtf16(text, output, 128);
    return V3_OK;
}

v3_result V3_API valueForString(void*, v3_param_id id, std::int16_t* input, double* output) {
    plugin::ListedParameter listed;
    if (input == nullptr || output == nullptr || !listedOf(id, listed)) return V3_INVALID_ARG;
    // Converting the host's text builds a string, which may allocate; a failure has to become a
    // result code before it leaves this function.
    try {
        double plain = 0.0;
        // Text that cannot be read as a value leaves the host's output untouched.
        if (!plugin::textValue(listed, fromUtf16(input, 128).c_str(), plain)) return V3_FALSE;
        *output = normalisedOf(listed, plain);
        return V3_OK;
    } catch (const std::bad_alloc&) {
        return V3_NOMEM;  // no exception may cross into the host
    }
}

double V3_API normalisedToPlain(void*, v3_param_id id, double normalised) {
    plugin::ListedParameter listed;
    // The return type has no room for an error, so an unknown id gets its value back unchanged.
    return listedOf(id, listed) ? plainOf(listed, normalised) : normalised;
}

double V3_API plainToNormalised(void*, v3_param_id id, double plain) {
    plugin::ListedParameter listed;
    return listedOf(id, listed) ? normalisedOf(listed, plain) : plain;
}

double V3_API getNormalised(void* face, v3_param_id id) {
    return self(face).normalisedValue(id);
}

v3_result V3_API setNormalised(void* face, v3_param_id id, double normalised) {
    return self(face).setNormalisedValue(id, normalised);
}

v3_result V3_API setComponentHandler(void* face, v3_component_handler** handler) {
    self(face).setHandler(handler);
    return V3_OK;
}

v3_plugin_view** V3_API createView(void* face, const char* name) {
    return self(face).createView(name);
}

}  // namespace

// The tables are constant and shared by all instances; what differs per instance is reached
// through the face passed as first argument. Entries are called by position, so their order must
// follow the interface.
const v3_component_cpp kComponentTable = {
    {queryInterface, ref, unref},
    {initialize, terminate},
    {controllerClassId, setIoMode, getBusCount, getBusInfo, getRoutingInfo, activateBus, setActive,
     setComponentState, getComponentState},
};

const v3_audio_processor_cpp kProcessorTable = {
    {queryInterface, ref, unref},
    {setBusArrangements, getBusArrangement, canProcessSampleSize, latencySamples, setupProcessing,
     setProcessing, process, tailSamples},
};

// The first two groups repeat the component's, so initialize and terminate may be reached through
// either face and must stay harmless when called twice.
const v3_edit_controller_cpp kControllerTable = {
    {queryInterface, ref, unref},
    {initialize, terminate},
    {controllerSetComponentState, controllerSetState, controllerGetState, parameterCount,
     parameterInfo, stringForValue, valueForString, normalisedToPlain, plainToNormalised,
     getNormalised, setNormalised, setComponentHandler, createView},
};

// A small interface of its own, through which the host asks which transport details to fill in for
// each block.
const v3_process_context_requirements_cpp kRequirementsTable = {
    {queryInterface, ref, unref},
    {contextRequirements},
};

}  // namespace vst3
