// Values a host gave the listed controls that no block has played yet, for a save to hold. A
// VST3 host sets the controller's values (a knob of its own turned, values it restores) and sends
// them to the processor with its next block; a host that saves before it processes (offline, or
// a project saved before it plays) would otherwise save what played before, and reopen playing
// that under a control showing its own value. An entry waits from the host's setting until the
// playing thread takes a host's value of it or a state is loaded.
#pragma once

#include <atomic>

#include "formats/patch_file.h"
#include "plugin/host_settings.h"
#include "plugin/parameter_list.h"

namespace plugin {

class UnplayedValues {
public:
    // The host's thread: the control set to the listed value (a bounded one).
    void set(ParameterAddress address, double value);
    // Real-time: the playing thread took a host's value of the control, which from now on is
    // what plays and is published for a save.
    void played(ParameterAddress address) {
        if (address.known()) waiting[address.slot()].store(false, std::memory_order_relaxed);
    }
    // The host's thread: a state or slot loaded holds every value.
    void clear();
    // The host's thread, into a save: the waiting values over those the core published.
    void putInto(formats::PatchContents& contents, HostSettings& settings) const;

private:
    double values[kControlCount] = {};  // by slot; the host's thread's
    std::atomic<bool> waiting[kControlCount] = {};
};

}  // namespace plugin
