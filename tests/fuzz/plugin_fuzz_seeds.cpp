// Writes the seed corpora of the plugin's fuzz targets: states the plugin saves (sealed, and as
// the released version saved them, without proof) and event buffers as a host forges them, with
// MIDI and time:Position objects. Usage: plugin_fuzz_seeds <tests/fuzz/corpus>
#include <lv2/atom/forge.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/virtual_analog_synth.h"
#include "formats/patch_file.h"
#include "lv2/lv2_instrument.h"
#include "lv2/plugin_state.h"
#include "lv2/plugin_uris.h"
#include "tests/fuzz/fuzz_host.h"

namespace {

namespace fs = std::filesystem;
using audio::VaParameter;

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A small performance: 13 notes, a lock and a recorded filter sweep.
std::string songPatch() {
    auto synth = std::make_unique<audio::VirtualAnalogSynth>(48000);
    for (int step = 0; step < 13; ++step)
        synth->setSequenceStepNote(step, 48 + step, 100);
    synth->setSequenceStepParameter(4, VaParameter::FilterCutoff, 0.3f);
    for (int point = 0; point < audio::VirtualAnalogSynth::kMotionLaneLength; point += 8)
        synth->setMotionPoint(VaParameter::FilterCutoff, point, float(point % 64) / 64.0f);
    std::ostringstream out;
    formats::writePatch(out, *synth, "SEED SONG");
    return out.str();
}

std::string savedState(fuzzhost::UridMap& uris, const std::string& patch) {
    lv2::Lv2Instrument instance(48000.0, uris.map(), 1 << 16);
    fuzzhost::Property offered{uris.id(lv2::kPatchStateKey), patch + '\0',
                               uris.id(LV2_ATOM__String)};
    if (!patch.empty()) {
        lv2::stateInterface()->restore(&instance, fuzzhost::retrieveProperty, &offered, 0, nullptr);
    }
    fuzzhost::Property kept;
    lv2::stateInterface()->save(&instance, fuzzhost::storeProperty, &kept, 0, nullptr);
    kept.value.pop_back();  // the fuzz target adds the C string's zero itself
    return kept.value;
}

// An event buffer as a host forges it; the seed is the fuzz target's six head bytes (rate, two
// block sizes, flags) and the sequence's body.
class ForgedSequence {
public:
    explicit ForgedSequence(fuzzhost::UridMap& map) : uris(map), buffer(8192) {
        lv2_atom_forge_init(&forge, uris.map());
        lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    }

    void midi(std::int64_t frame, std::vector<std::uint8_t> bytes) {
        lv2_atom_forge_frame_time(&forge, frame);
        lv2_atom_forge_atom(&forge, std::uint32_t(bytes.size()), uris.id(LV2_MIDI__MidiEvent));
        lv2_atom_forge_write(&forge, bytes.data(), std::uint32_t(bytes.size()));
    }

    // A position as hosts send it: the frame as a long, speed and tempo as floats, the bar as a
    // long, the beat unit as an int.
    void position(std::int64_t frame, float speed, float bpm, std::int64_t bar, float barBeat,
                  LV2_URID objectType) {
        lv2_atom_forge_frame_time(&forge, frame);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, uris.id(LV2_TIME__Position));
        // Older hosts send the same body as an atom:Blank.
        lv2_atom_forge_deref(&forge, object.ref)->type = objectType;
        lv2_atom_forge_key(&forge, uris.id(LV2_TIME__frame));
        lv2_atom_forge_long(&forge, frame * 100);
        lv2_atom_forge_key(&forge, uris.id(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, speed);
        lv2_atom_forge_key(&forge, uris.id(LV2_TIME__bar));
        lv2_atom_forge_long(&forge, bar);
        lv2_atom_forge_key(&forge, uris.id(LV2_TIME__barBeat));
        lv2_atom_forge_float(&forge, barBeat);
        lv2_atom_forge_key(&forge, uris.id(LV2_TIME__beatUnit));
        lv2_atom_forge_int(&forge, 4);
        lv2_atom_forge_key(&forge, uris.id(LV2_TIME__beatsPerBar));
        lv2_atom_forge_float(&forge, 4.0f);
        lv2_atom_forge_key(&forge, uris.id(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, bpm);
        lv2_atom_forge_pop(&forge, &object);
    }

    // An editor's pattern edit: an object of the plugin's edit type with whole-number fields.
    void patternEdit(std::int64_t frame, std::vector<std::pair<const char*, std::int32_t>> fields) {
        lv2_atom_forge_frame_time(&forge, frame);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, uris.id("urn:kelo:va#SequenceEdit"));
        for (const auto& [key, value] : fields) {
            lv2_atom_forge_key(&forge, uris.id(key));
            lv2_atom_forge_int(&forge, value);
        }
        lv2_atom_forge_pop(&forge, &object);
    }

    // An editor's patch slot request: the action and slot as whole numbers, a save's name.
    void slotRequest(std::int64_t frame, std::int32_t action, std::int32_t slot, const char* name) {
        lv2_atom_forge_frame_time(&forge, frame);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, uris.id(lv2::kSlotRequestUri));
        lv2_atom_forge_key(&forge, uris.id(lv2::kSlotActionUri));
        lv2_atom_forge_int(&forge, action);
        lv2_atom_forge_key(&forge, uris.id(lv2::kSlotUri));
        lv2_atom_forge_int(&forge, slot);
        if (name != nullptr) {
            lv2_atom_forge_key(&forge, uris.id(lv2::kSlotNameUri));
            lv2_atom_forge_string(&forge, name, std::uint32_t(std::strlen(name)));
        }
        lv2_atom_forge_pop(&forge, &object);
    }

    // The editor's release of a knob: its port and its change's number as whole numbers, its
    // last value a float.
    void knobRelease(std::int64_t frame, std::int32_t port, float value, std::int32_t change) {
        lv2_atom_forge_frame_time(&forge, frame);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, uris.id(lv2::kKnobReleaseUri));
        lv2_atom_forge_key(&forge, uris.id(lv2::kKnobPortUri));
        lv2_atom_forge_int(&forge, port);
        lv2_atom_forge_key(&forge, uris.id(lv2::kKnobValueUri));
        lv2_atom_forge_float(&forge, value);
        lv2_atom_forge_key(&forge, uris.id(lv2::kKnobChangeUri));
        lv2_atom_forge_int(&forge, change);
        lv2_atom_forge_pop(&forge, &object);
    }

    std::string seed(std::uint8_t rate, std::uint16_t first, std::uint16_t second,
                     std::uint8_t flags) {
        lv2_atom_forge_pop(&forge, &sequence);
        const auto* atom = reinterpret_cast<const LV2_Atom*>(buffer.data());
        std::string bytes = {char(rate),          char(first & 0xFF), char(first >> 8),
                             char(second & 0xFF), char(second >> 8),  char(flags)};
        bytes.append(reinterpret_cast<const char*>(buffer.data()) + sizeof(LV2_Atom), atom->size);
        return bytes;
    }

private:
    fuzzhost::UridMap& uris;
    std::vector<std::uint8_t> buffer;
    LV2_Atom_Forge forge;
    LV2_Atom_Forge_Frame sequence;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];
    fs::create_directories(corpus / "plugin_state_fuzz");
    fs::create_directories(corpus / "plugin_events_fuzz");
    fuzzhost::UridMap uris;
    const fs::path states = corpus / "plugin_state_fuzz";
    const std::string sealedSong = savedState(uris, songPatch());
    // A sealed state whose promise is damaged: refused, as its end line shows it was sealed.
    std::string damagedPromise = sealedSong;
    damagedPromise.replace(damagedPromise.find("SEALED"), 6, "SEALXD");
    bool written = writeFile(states / "sealed_song.state", sealedSong) &&
                   writeFile(states / "released_version_song.state", songPatch()) &&
                   writeFile(states / "sealed_new_instance.state", savedState(uris, "")) &&
                   writeFile(states / "sealed_song_damaged_promise.state", damagedPromise);

    const fs::path events = corpus / "plugin_events_fuzz";
    ForgedSequence notes(uris);
    notes.midi(0, {0x90, 60, 100});
    notes.midi(17, {0x91, 64, 90});
    notes.midi(40, {0xB0, 74, 20});
    notes.midi(41, {0xE0, 0x00, 0x50});
    notes.midi(90, {0xD0, 70});
    notes.midi(120, {0x80, 60, 0});
    notes.midi(200, {0xB0, 123, 0});
    written = written && writeFile(events / "midi_notes.seq", notes.seed(1, 256, 512, 0));

    ForgedSequence rolling(uris);
    rolling.position(0, 1.0f, 128.0f, 0, 0.0f, uris.id(LV2_ATOM__Object));
    rolling.midi(10, {0x90, 69, 100});
    rolling.position(128, 1.0f, 140.0f, 1, 0.25f, uris.id(LV2_ATOM__Object));
    rolling.midi(200, {0x80, 69, 0});
    written = written && writeFile(events / "rolling_transport.seq", rolling.seed(2, 256, 4096, 0));

    // A host's absurd tempo, far beyond any song's: followed at the fastest a host sets.
    ForgedSequence absurd(uris);
    absurd.position(0, 1.0f, 1e30f, 0, 0.0f, uris.id(LV2_ATOM__Object));
    absurd.midi(3, {0x90, 60, 100});
    absurd.position(128, 1.0f, 1e-30f, 1, 0.5f, uris.id(LV2_ATOM__Object));
    written = written && writeFile(events / "absurd_tempo.seq", absurd.seed(1, 256, 256, 0));

    ForgedSequence stopped(uris);
    stopped.position(0, 0.0f, 90.0f, 3, 2.5f, uris.id(LV2_ATOM__Blank));
    stopped.midi(5, {0x90, 48, 127});
    written =
        written && writeFile(events / "stopped_blank_position.seq", stopped.seed(0, 1024, 64, 2));

    // Edits of each kind, and one whose step lies outside the pattern.
    ForgedSequence edits(uris);
    const char* kind = "urn:kelo:va#edit_kind";
    const char* step = "urn:kelo:va#edit_step";
    const char* note = "urn:kelo:va#edit_note";
    const char* velocity = "urn:kelo:va#edit_velocity";
    edits.patternEdit(0, {{kind, 0}, {step, 3}, {note, 62}, {velocity, 100}});
    edits.patternEdit(4, {{kind, 1}, {step, 3}, {note, -12}, {velocity, 108}});
    edits.patternEdit(8, {{kind, 3}, {step, 0}, {note, 32}, {velocity, 108}});
    edits.patternEdit(9, {{kind, 2}, {step, 70}, {note, 0}, {velocity, 108}});
    edits.midi(10, {0x90, 62, 100});
    edits.patternEdit(300, {{kind, 4}, {step, 0}, {note, 0}, {velocity, 108}});
    written = written && writeFile(events / "pattern_edits.seq", edits.seed(1, 512, 512, 0));

    // A save and a load of a patch slot, and a save whose name has a control character.
    ForgedSequence slots(uris);
    slots.slotRequest(0, 2, 3, "DEEP BASS");
    slots.slotRequest(5, 1, 3, nullptr);
    slots.slotRequest(6, 2, 15, "BAD\tNAME");
    written = written && writeFile(events / "slot_requests.seq", slots.seed(1, 256, 256, 0));

    // Knob releases: the cutoff's port, a port that is no parameter's, a value that is no number
    // and a change numbered 0.
    ForgedSequence releases(uris);
    releases.knobRelease(0, 23, 0.5f, 7);
    releases.knobRelease(3, 99, 0.5f, 8);
    releases.knobRelease(4, 24, std::nanf(""), 9);
    releases.knobRelease(9, 25, 0.25f, 0);
    written = written && writeFile(events / "knob_releases.seq", releases.seed(1, 256, 256, 0));
    return written ? 0 : 1;
}
