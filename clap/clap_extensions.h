// The plugin's extensions as the host asks for them by id: params, state, audio-ports and
// note-ports; null for any other.
#pragma once

namespace clap {

const void* clapExtension(const char* id);

}  // namespace clap
