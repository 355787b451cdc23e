// The LV2 State interface: the whole performance saved as the patch file's text under one key,
// and restored through the patch reader's checked load.
#pragma once

#include <lv2/state/state.h>

#include "plugin/saved_performance.h"  // the restore's checks, for callers of this header

namespace lv2 {

const LV2_State_Interface* stateInterface();

}  // namespace lv2
