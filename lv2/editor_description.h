// The editor's part of the bundle's description: its entry in manifest.ttl (what it is, its
// binary, the plugin it edits) and its own .ttl (the features it needs and uses, its interfaces,
// and the port updates it asks the host for).
#pragma once

#include <ostream>
#include <string>

namespace lv2 {

void writeEditorManifest(std::ostream& out, const std::string& binary,
                         const std::string& editorFile);
void writeEditorDescription(std::ostream& out);

}  // namespace lv2
