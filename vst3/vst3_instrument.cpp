// The instance: its faces and references, setup and activation, the controller's own values, and
// the block of `process`.
#include "vst3/vst3_instrument.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "vst3/vst3_calls.h"
#include "vst3/vst3_faces.h"
#include "vst3/vst3_parameter_ids.h"
#include "vst3/vst3_transport.h"

namespace vst3 {

namespace {

// The host's stereo output, or false for buffers that are not what the bus declares.
bool stereoOutput(const v3_process_data& data, float*& left, float*& right) {
    // Only the first bus is looked at. On false, `left` and `right` may still be null, so the
    // caller must not write through them.
    if (data.outputs == nullptr || data.num_output_buses < 1) return false;
    const v3_audio_bus_buffers& bus = data.outputs[0];
    if (bus.num_channels < 2 || bus.channel_buffers_32 == nullptr) return false;
    left = bus.channel_buffers_32[0];
    right = bus.channel_buffers_32[1];
    return left != nullptr && right != nullptr;
}

}  // namespace

const v3_tuid Vst3Instrument::kClassId = V3_ID(0x4B656C6F, 0x2D56412D, 0x56535433, 0x496E7374);

Vst3Instrument::Vst3Instrument()
    : component{&kComponentTable, this},
      processor{&kProcessorTable, this},
      controller{&kControllerTable, this},
      requirements{&kRequirementsTable, this} {
    for (const plugin::ParameterAddress address : plugin::kPanelOrder) {
        plugin::ListedParameter listed;
        plugin::listedParameter(address, listed);
        controllerValues[address.slot()] = listed.defaultValue;
    }
}

// Private, so that only unref ends an instance; the handler's reference is given back here.
Vst3Instrument::~Vst3Instrument() {
    setHandler(nullptr);
}

v3_result Vst3Instrument::query(const v3_tuid iid, void** object) {
    Vst3Face* face = nullptr;
    // The base interfaces share the component's face, so asking any face for FUnknown yields the
    // same pointer, which hosts may compare to tell objects apart.
    if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_base_iid) ||
        v3_tuid_match(iid, v3_component_iid)) {
        face = &component;
    } else if (v3_tuid_match(iid, v3_audio_processor_iid)) {
        face = &processor;
    } else if (v3_tuid_match(iid, v3_edit_controller_iid)) {
        face = &controller;
    } else if (v3_tuid_match(iid, v3_process_context_requirements_iid)) {
        face = &requirements;
    }
    *object = face;
    if (face == nullptr) return V3_NO_INTERFACE;
    ref();
    return V3_OK;
}

std::uint32_t Vst3Instrument::ref() {
    // Relaxed order is enough, as the caller already holds a reference that keeps the instance
    // alive.
    return references.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t Vst3Instrument::unref() {
    // The last thread to let go must see what the others wrote before theirs, hence acquire and
    // release. The count is kept in a local because the members are gone after the delete.
    const std::uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// The rate and the largest block change only while the component is inactive, as a host sets
// them up before it activates: refused while active, when a block may be playing.
bool Vst3Instrument::setup(const v3_process_setup& setup) {
    if (active || setup.symbolic_sample_size != V3_SAMPLE_32 || setup.max_block_size < 1 ||
        !plugin::InstrumentCore::supportsRate(setup.sample_rate)) {
        return false;
    }
    setupRate = setup.sample_rate;
    maxBlock.store(setup.max_block_size, std::memory_order_relaxed);
    return true;
}

// Activated again while active, nothing changes: the engine is made anew only on the way from
// inactive to active, and only while it is held, so that even a host that processes meanwhile
// never has a block play on an engine that is gone.
v3_result Vst3Instrument::setActive(bool on) {
    if (!on || active) {
        active = on;
        return V3_OK;
    }
    v3_result result = V3_OK;
    if (setupRate != 0.0) {  // else no setup yet: the provisional rate plays
        try {
            const plugin::Held<plugin::EngineHold> held(engine);
            result = core.activate(setupRate) ? V3_OK : V3_FALSE;
        } catch (const std::bad_alloc&) {
            result = V3_NOMEM;  // no exception may cross into the host
        }
    }
    active = result == V3_OK;
    return result;
}

v3_result Vst3Instrument::process(v3_process_data& data) {
    if (data.symbolic_sample_size != V3_SAMPLE_32 || data.nframes < 0 ||
        data.nframes > maxBlock.load(std::memory_order_relaxed))
        return V3_INVALID_ARG;
    const auto frames = static_cast<std::uint32_t>(data.nframes);
    float* left = nullptr;
    float* right = nullptr;
    // A block of no frames only carries parameter changes; any other needs the stereo output.
    if (!stereoOutput(data, left, right) && frames > 0) return V3_INVALID_ARG;
    if (!engine.tryHold()) {  // a state load is adopting its performance
        if (frames > 0) {
            std::fill_n(left, frames, 0.0f);
            std::fill_n(right, frames, 0.0f);
        }
        return V3_OK;
    }
    if (data.ctx != nullptr) core.takeTransport(transportReport(*data.ctx));
    plugin::SequenceEdit edit;
    while (patternEdits.take(edit))
        core.editSequence(edit);
    playBlock(data, frames > 0 ? left : nullptr, right, frames);
    core.endBlock(frames);
    hostParameters.publishPlayed();
    engine.release();
    if (frames > 0) data.outputs[0].channel_silence_bitset = 0;
    return V3_OK;
}

double Vst3Instrument::normalisedValue(v3_param_id id) const {
    const plugin::ParameterAddress address = addressOf(id);
    plugin::ListedParameter listed;
    if (!plugin::listedParameter(address, listed)) return 0.0;
    return (controllerValues[address.slot()] - listed.minimum) / (listed.maximum - listed.minimum);
}

v3_result Vst3Instrument::setNormalisedValue(v3_param_id id, double normalised) {
    const plugin::ParameterAddress address = addressOf(id);
    plugin::ListedParameter listed;
    double plain = 0.0;
    if (!plugin::listedParameter(address, listed) ||
        !plugin::boundedValue(
            listed, listed.minimum + normalised * (listed.maximum - listed.minimum), plain)) {
        return V3_INVALID_ARG;
    }
    controllerValues[address.slot()] = plain;
    unplayed.set(address, plain);
    return V3_OK;
}

void Vst3Instrument::setHandler(v3_component_handler** given) {
    if (given != nullptr) {
        const v3_funknown* unknown = unknownOf(given);
        // Both methods are called unguarded later, so a handler lacking either is treated as none.
        if (unknown == nullptr || unknown->ref == nullptr || unknown->unref == nullptr)
            given = nullptr;
    }
    // The new handler is referenced before the old one is released. If both are the same object,
    // the other order could drop its last reference and destroy it.
    if (given != nullptr) unknownOf(given)->ref(given);
    if (handler != nullptr) unknownOf(handler)->unref(handler);
    handler = given;
}

v3_plugin_view** Vst3Instrument::createView(const char* name) {
    return makeView != nullptr ? makeView(*this, name) : nullptr;
}

void Vst3Instrument::beginEdit(v3_param_id id) {
    if (const v3_component_handler* calls = methodsOf(handler))
        if (calls->begin_edit != nullptr) calls->begin_edit(handler, id);
}

// The editor's value is the engine's, which for a selector is its position's normalised value;
// the host is told the controller's value as it stands after the edit, on its step.
void Vst3Instrument::performEdit(v3_param_id id, double normalised, std::uint32_t change) {
    if (setNormalisedValue(id, normalised) != V3_OK) return;
    const plugin::ParameterAddress address = addressOf(id);
    hostParameters.expect(address, change, controllerValues[address.slot()]);
    if (const v3_component_handler* calls = methodsOf(handler))
        if (calls->perform_edit != nullptr) calls->perform_edit(handler, id, normalisedValue(id));
}

void Vst3Instrument::endEdit(v3_param_id id) {
    if (const v3_component_handler* calls = methodsOf(handler))
        if (calls->end_edit != nullptr) calls->end_edit(handler, id);
}

void Vst3Instrument::markDirty() {
    if (!changeNotice.due(core.changesByPlayer())) return;
    const v3_funknown* unknown = unknownOf(handler);
    if (unknown == nullptr || unknown->query_interface == nullptr) return;
    v3_component_handler2** second = nullptr;
    if (unknown->query_interface(handler, v3_component_handler2_iid,
                                 reinterpret_cast<void**>(&second)) != V3_OK ||
        second == nullptr)
        return;
    if (const v3_component_handler2* calls = methodsOf(second))
        if (calls->set_dirty != nullptr) calls->set_dirty(second, true);
    unknownOf(second)->unref(second);
}

}  // namespace vst3
