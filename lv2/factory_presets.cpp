// Building the presets through the plugin itself: a restore of the file's text, then a save.
#include "lv2/factory_presets.h"

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include <lv2/urid/urid.h>

#include "formats/patch_file.h"
#include "lv2/lv2_instrument.h"
#include "lv2/plugin_state.h"
#include "lv2/plugin_uris.h"
#include "lv2/port_numbers.h"
#include "lv2/ttl_text.h"
#include "plugin/saved_performance.h"

namespace lv2 {

namespace {

// A URID map for the instance the presets are made with.
class UriMap {
public:
    // The feature stores this object's own address as its handle, so the map has to stay where it
    // was built: a copy would carry a handle to the original.
    UriMap() : feature{this, &UriMap::mapUri} {}
    LV2_URID_Map* get() { return &feature; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& self = *static_cast<UriMap*>(handle);
        // emplace leaves an existing entry alone, so a URI seen before gets its first number
        // again. A new one gets the size before insertion plus 1: the first is 1, the second 2. 0
        // is never given out, since LV2 keeps it for a failed mapping.
        return self.ids.emplace(uri, LV2_URID(self.ids.size() + 1)).first->second;
    }
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature;
};

// "07-warm-pad.kva" gives "warm-pad".
std::string presetName(const std::filesystem::path& file) {
    std::string stem = file.stem().string();
    const std::size_t dash = stem.find('-');
    // Only digits before the first dash are dropped. "warm-pad" stays whole because "warm" is not
    // a number, and "-pad" keeps its dash because nothing stands before it. "07-" becomes empty,
    // which makePreset refuses.
    if (dash != std::string::npos && dash > 0 &&
        std::all_of(stem.begin(), stem.begin() + long(dash),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        stem.erase(0, dash + 1);
    }
    return stem;
}

bool readText(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The label and values are parsed from the text the instance saved, not from the file, so they
// agree with the state stored beside them. On failure the preset may be half filled;
// loadFactoryPresets then drops it.
bool makePreset(const std::filesystem::path& file, FactoryPreset& preset, std::string& error) {
    std::string text;
    if (!readText(file, text)) {
        error = "cannot read " + file.string();
        return false;
    }
    // Declared before the instance so that it is destroyed after it: the instance is given a
    // pointer into this map.
    UriMap map;
    auto instance = std::make_unique<Lv2Instrument>(48000.0, map.get(), kEventsMinimumSize);
    if (!instance->restoreState(text)) {
        error = file.string() + " is not a whole performance the plugin loads";
        return false;
    }
    preset.state = instance->saveState();
    auto contents = std::make_unique<formats::PatchContents>();
    if (!plugin::parseSavedPerformance(preset.state, *contents)) {
        error = "the state made from " + file.string() + " does not load back";
        return false;
    }
    const std::string name = presetName(file);
    // The name becomes the tail of a URI written between angle brackets, so a space or a '>' in it
    // would break the Turtle.
    const auto uriCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    };
    if (name.empty() || !std::all_of(name.begin(), name.end(), uriCharacter)) {
        error = file.string() + ": a preset's file name is lower-case letters, digits and dashes";
        return false;
    }
    preset.uri = std::string(kPresetUriPrefix) + name;
    preset.label = contents->name;
    std::copy(std::begin(contents->parameters), std::end(contents->parameters), preset.values);
    return true;
}

}  // namespace

bool loadFactoryPresets(const std::filesystem::path& folder, std::vector<FactoryPreset>& presets,
                        std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code failure;
    // With an error code passed in, a folder that cannot be opened gives an end iterator instead
    // of an exception; the loop body is then skipped and the check below reports it.
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
        if (entry.path().extension() == ".kva") files.push_back(entry.path());
    }
    if (failure) {
        error = "cannot list " + folder.string();
        return false;
    }
    // Directory order is unspecified; sorting gives the same preset order on each build.
    std::sort(files.begin(), files.end());
    std::set<std::string> uris;
    for (const auto& file : files) {
        FactoryPreset preset;
        if (!makePreset(file, preset, error)) return false;
        // Different files can meet in one URI once their numbers are gone: 01-bass.kva and
        // 02-bass.kva both end in "bass". The second insert reports false and the load stops.
        // Presets appended earlier stay in the vector, so its contents count only when the result
        // is true.
        if (!uris.insert(preset.uri).second) {
            error = "two presets would be " + preset.uri;
            return false;
        }
        presets.push_back(std::move(preset));
    }
    return true;
}

void writePresetFile(std::ostream& out, const std::vector<FactoryPreset>& presets) {
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
    for (const FactoryPreset& preset : presets) {
        out << "\n<" << preset.uri << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << kPluginUri << "> ;\n"
            << "\trdfs:label " << ttlString(preset.label) << " ;\n"
            << "\tlv2:port ";
        // The ports follow the order of the sound parameter table, while the values are stored by
        // parameter id, hence the lookup through parameterIndex rather than i.
        for (std::size_t i = 0; i < std::size(plugin::kSoundParameters); ++i) {
            const plugin::ParameterInfo& port = plugin::kSoundParameters[i];
            out << (i > 0 ? " , " : "") << "[\n\t\tlv2:symbol " << ttlString(port.symbol)
                << " ;\n\t\tpset:value "
                << ttlDecimal(preset.values[audio::parameterIndex(port.parameter)]) << "\n\t]";
        }
        out << " ;\n\tstate:state [\n\t\t<" << kPatchStateKey << "> " << ttlString(preset.state)
            << "\n\t] .\n";
    }
}

// Uses the pset, lv2 and rdfs prefixes without declaring them, so the manifest text written
// earlier has to.
void writePresetManifest(std::ostream& out, const std::vector<FactoryPreset>& presets,
                         const std::string& presetFile) {
    for (const FactoryPreset& preset : presets) {
        out << "\n<" << preset.uri << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << kPluginUri << "> ;\n"
            << "\trdfs:label " << ttlString(preset.label) << " ;\n"
            << "\trdfs:seeAlso <" << presetFile << "> .\n";
    }
}

}  // namespace lv2
