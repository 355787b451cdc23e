// Which page of the status screen is open.
#pragma once

#include <cstdint>

namespace panel {

enum class ScreenDialog : std::int32_t {
    Home = 0,
    Patch = 1,
    Midi = 2,
    Save = 3,
    Load = 4,
    Export = 5
};

}  // namespace panel
