// A host's state of the instrument, saved and restored the same way in every plugin format. The
// save is what plays (the core's performance) with what the host set that no block has played yet
// laid over it, the settings the format keeps beside it and the seal. The restore reads the text
// whole and checks it before anything changes; then, holding the engine, the performance is
// adopted, the settings taken and the format's host values told what now plays. Either way the
// host holds what plays afterwards (ChangeNotice). The streams are the formats' own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "formats/patch_file.h"
#include "plugin/change_notice.h"
#include "plugin/engine_hold.h"
#include "plugin/host_settings.h"
#include "plugin/instrument_core.h"
#include "plugin/saved_performance.h"
#include "plugin/state_seal.h"

namespace plugin {

// Whether a format's state holds the pattern's mode and the run switch (host_settings.h): the
// formats that list parameters keep them there; LV2's are ports, which the host saves itself.
enum class SettingsInState { Kept, InPorts };

// The sealed text of a save; layOver(contents, settings) lays what the host set that no block has
// played yet over what plays. Safe while another thread renders. Throws std::bad_alloc only.
template <typename LayOver>
std::string savedState(const InstrumentCore& core, ChangeNotice& notice, SettingsInState kept,
                       LayOver&& layOver) {
    HostSettings settings{core.patternMode(), core.sequencerRunOn()};
    notice.hostHoldsWhatPlays();  // before the save takes what plays
    auto contents = std::make_unique<formats::PatchContents>();
    core.savePerformance(*contents);
    layOver(*contents, settings);
    std::string patch = savedPerformanceText(*contents);
    if (kept == SettingsInState::Kept) patch = withHostSettings(std::move(patch), settings);
    return sealState(patch);
}

// Restores a state's text: false, with nothing changed, for one that is not a whole saved
// performance. adopted() runs while the engine is held, once the performance plays. A state
// without the settings (saved by an earlier version) keeps the present ones. Throws
// std::bad_alloc only, the engine released.
template <typename Hold, typename Adopted>
bool restoreState(InstrumentCore& core, ChangeNotice& notice, std::string_view text,
                  SettingsInState kept, Hold& hold, Adopted&& adopted) {
    HostSettings settings{core.patternMode(), core.sequencerRunOn()};
    if (!core.stagePerformance(text)) return false;
    if (kept == SettingsInState::Kept) readHostSettings(text, settings);
    const Held<Hold> held(hold);
    core.adoptStagedPerformance();
    if (kept == SettingsInState::Kept) {
        core.setPatternMode(settings.pattern);
        core.setSequencerRun(settings.run);
    }
    adopted();
    notice.hostHoldsWhatPlays();
    return true;
}

}  // namespace plugin
