// The plugin's own names: its URI, the key of its saved state, and the bundle's file names.
#pragma once

namespace plugin {

inline constexpr const char* kPluginUri = "urn:kelo:va";
// The state holds one property: the whole performance as the patch file's text.
inline constexpr const char* kPatchStateKey = "urn:kelo:va#patch";

}  // namespace plugin
