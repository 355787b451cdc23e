// Note names as the screens and messages show them: C4 for note 60, "---" for an empty step.
#pragma once

#include <string>

namespace panel {

std::string noteName(int note);

}  // namespace panel
