// The plugin's own names: its URI, the key of its saved state, its parameters and presets.
#pragma once

#include <string>

namespace lv2 {

inline constexpr const char* kPluginUri = "urn:kelo:va";
// The plugin's editor, an X11 UI in a shared object of its own.
inline constexpr const char* kEditorUri = "urn:kelo:va:ui";
// The state holds one property: the whole performance as the patch file's text.
inline constexpr const char* kPatchStateKey = "urn:kelo:va#patch";

// A parameter as the plugin reports it (lv2:Parameter): the plugin's URI and the port's symbol.
inline std::string parameterPropertyUri(const char* symbol) {
    return std::string(kPluginUri) + "#" + symbol;
}

// The sequencer as the plugin reports it to its editor on the notification output, each a
// property of its report (lv2/property_put.h): whether it runs (atom:Bool), the step playing
// (atom:Int, −1 when none), the pattern's length in steps (atom:Int), every step's note (an
// atom:Vector of atom:Int, −1 for a rest), the record step, the locks, the motion lanes and the
// tempo.
inline constexpr const char* kRunningUri = "urn:kelo:va#running";
inline constexpr const char* kPlayingStepUri = "urn:kelo:va#playing_step";
inline constexpr const char* kSequenceLengthUri = "urn:kelo:va#sequence_length";
inline constexpr const char* kSequenceNotesUri = "urn:kelo:va#sequence_notes";
// Where step recording puts the next note (atom:Int), −1 when not recording.
inline constexpr const char* kRecordStepUri = "urn:kelo:va#record_step";
// How many parameters each step locks (an atom:Vector of atom:Int), how many motion lanes the
// pattern holds (atom:Int) and the tempo it plays at (atom:Double, beats per minute).
inline constexpr const char* kStepLocksUri = "urn:kelo:va#step_locks";
inline constexpr const char* kMotionLanesUri = "urn:kelo:va#motion_lanes";
inline constexpr const char* kTempoUri = "urn:kelo:va#tempo";

// An editor's change to the pattern (plugin/sequence_edit.h), sent to the event input as an
// atom:Object of this type with four atom:Int properties: the edit's kind, its step, its note (or
// semitones, or length) and its velocity.
inline constexpr const char* kSequenceEditUri = "urn:kelo:va#SequenceEdit";
inline constexpr const char* kEditKindUri = "urn:kelo:va#edit_kind";
inline constexpr const char* kEditStepUri = "urn:kelo:va#edit_step";
inline constexpr const char* kEditNoteUri = "urn:kelo:va#edit_note";
inline constexpr const char* kEditVelocityUri = "urn:kelo:va#edit_velocity";

// An editor asking to load a patch slot or to save into one (plugin/slot_request.h): an
// atom:Object of this type with the action (atom:Int, 1 load, 2 save), the slot (atom:Int, 0..15)
// and, for a save, the name (atom:String). The plugin answers on the notification output with a
// report of kSlotResultUri whose value is an atom:Vector of three atom:Int: the action, the
// slot and 1 when done, 0 when not (an empty slot, a file that could not be written, a host
// without a worker).
inline constexpr const char* kSlotRequestUri = "urn:kelo:va#SlotRequest";
inline constexpr const char* kSlotActionUri = "urn:kelo:va#slot_action";
inline constexpr const char* kSlotUri = "urn:kelo:va#slot";
inline constexpr const char* kSlotNameUri = "urn:kelo:va#slot_name";
inline constexpr const char* kSlotResultUri = "urn:kelo:va#slot_result";
// The name of the performance that plays (atom:String, at most 22 bytes), told when it changes (a
// slot loaded or saved, a state or preset restored) and when the host asks: the editor saves
// under it unless the player names it anew.
inline constexpr const char* kPerformanceNameUri = "urn:kelo:va#performance_name";

// The editor letting go of a knob it turned: an atom:Object of this type sent to the event input
// after the knob's last port write, with the knob's port (atom:Int), the value the editor wrote
// there last (atom:Float) and that change's number (atom:Int). The plugin tells in its report
// (kEditsPlayedUri) which editor's change of each parameter it has played: once the parameter's
// port holds that value.
inline constexpr const char* kKnobReleaseUri = "urn:kelo:va#KnobRelease";
inline constexpr const char* kKnobPortUri = "urn:kelo:va#knob_port";
inline constexpr const char* kKnobValueUri = "urn:kelo:va#knob_value";
inline constexpr const char* kKnobChangeUri = "urn:kelo:va#knob_change";
// The number of the editor's newest change played, or 0, of each parameter in the order of their
// ports (an atom:Vector of atom:Int), told whenever one of them changes.
inline constexpr const char* kEditsPlayedUri = "urn:kelo:va#edits_played";

// The factory performances as presets: the plugin's URI, ":preset:" and the preset's own name.
inline constexpr const char* kPresetUriPrefix = "urn:kelo:va:preset:";

}  // namespace lv2
