// The instrument as any plugin format plays it: the engine, the performance kept for saving,
// touches from outside controllers, the host's transport and who runs the pattern. A format's
// wrapper turns its host's events into these calls and renders between them, so notes, controllers
// and transport changes land on their frames. The calls marked real-time never allocate, lock, log
// or do I/O; the others belong to the host's main thread while nothing renders.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "audio/transport_follower.h"
#include "audio/virtual_analog_synth.h"
#include "formats/patch_file.h"
#include "host/mts_esp_client.h"
#include "plugin/controller_touches.h"
#include "plugin/parameter_snapshot.h"
#include "plugin/pattern_copy.h"
#include "plugin/pattern_mode.h"
#include "plugin/sequence_edit.h"
#include "plugin/sequencer_snapshot.h"
#include "rt/triple_buffer.h"

namespace plugin {

class InstrumentCore {
public:
    // The engine renders at any rate from its minimum up; hosts run 22.05 to 192 kHz.
    static bool supportsRate(double sampleRate);

    // A new performance on an engine at a provisional rate, so that parameters and state can be
    // read and loaded before the host names its rate.
    InstrumentCore();
    // A new performance on an engine at the rate the host named first; supportsRate must hold.
    explicit InstrumentCore(double sampleRate);

    // Main thread, nothing rendering. Makes the engine for this rate when it differs from the
    // present one, carrying the performance and its parameters over, then starts the sound afresh.
    // False for a rate the engine cannot run at; nothing changes then.
    bool activate(double sampleRate);
    // A fresh start of the sound; the performance and the host's transport stay as they were.
    // Real-time.
    void resetSound();

    // Real-time: what happens at the current frame.
    void noteOn(int key, int velocity);  // key 0..127, velocity 1..127; others are ignored
    void noteOff(int key);               // key 0..127; others are ignored
    void releaseAllNotes();              // every note with its normal release
    void silenceAllNotes();              // every voice at once
    void playMidi(const std::uint8_t* bytes, std::uint32_t size);
    // A host's control of a sound parameter moved, to a finite value in 0..1 (clamped there).
    void moveParameter(audio::VaParameter parameter, float value);
    void setPatternMode(PatternMode mode) { pattern.store(mode, std::memory_order_relaxed); }
    void setSequencerRun(bool on) { sequencerRun.store(on, std::memory_order_relaxed); }
    void takeTransport(const audio::TransportReport& report);
    // An editor's change to the pattern; it is saved with the performance from now on. Once it
    // arms recording, a played note goes onto the step playing or, while the pattern stands, onto
    // the record step, which then moves on; a control moved by the host or the editor becomes
    // motion while the pattern plays, else a lock on the record step.
    void editSequence(const SequenceEdit& edit);

    // Real-time: renders frames [from, to) into the two channels.
    void render(float* left, float* right, std::uint32_t from, std::uint32_t to);
    // Real-time: after a block of `frames`; touches that stood still close, the parameters are
    // published for saving, and an MTS-ESP master's tuning is taken up for the next block.
    void endBlock(std::uint32_t frames);

    // The engine's own setting of a sound parameter (never what locks or motion play).
    // Real-time, on the thread that renders.
    float ownValue(audio::VaParameter parameter) const;
    // The same as the last block published it; any thread. All of them at once, by id.
    float publishedValue(audio::VaParameter parameter) const;
    void readPublished(float (&values)[audio::kParameterCount]) const { snapshot.read(values); }
    double sampleRate() const { return rate; }
    // The sequencer as the last block published it, for an editor or a report; any thread.
    void readSequencer(instrument::PlayState& out) const { sequencerSnapshot.read(out); }
    // What plays, for a format's report to its host or editor; real-time, on the thread that
    // renders. A sound parameter as it sounds, locks and motion included.
    float playingValue(audio::VaParameter parameter) const;
    PatternMode patternMode() const { return pattern.load(std::memory_order_relaxed); }
    bool sequencerRunOn() const { return sequencerRun.load(std::memory_order_relaxed); }

    // The whole performance as patch contents: the name and the performance's own tempo as last
    // restored, the pattern (its length, steps, locks and motion) as last restored or edited, and
    // the parameters as the performance's own settings as the last block left them. Safe while
    // another thread renders; the threads that save take turns.
    void savePerformance(formats::PatchContents& into) const;
    // Parses a saved performance (saved_performance.h) into the staging area; false, and nothing
    // staged, for one that is not whole. Safe while another thread renders.
    bool stagePerformance(std::string_view text);
    // Loads what stagePerformance took. Nothing may render meanwhile.
    void adoptStagedPerformance();
    // Loads a performance read and checked elsewhere (a patch slot's file), as a restore does.
    // Real-time, on the thread that renders; loaded must not change meanwhile.
    void adoptPerformance(const formats::PatchContents& loaded);
    // The performance's name from now on (cut at the longest a patch file holds). Real-time, on
    // the thread that renders.
    void rename(std::string_view newName);
    // The name as last loaded or given, and how often it was (a load of the same name counts
    // too); on the thread that changes it.
    std::string_view performanceName() const { return name; }
    std::uint32_t namings() const { return nameCount; }
    // How often the player changed what a save holds from inside the plugin (pattern edits,
    // recordings, a patch slot loaded or saved), for a host to be told that its project has
    // changed; a state or preset the host restores does not count. Read on any thread.
    std::uint32_t changesByPlayer() const { return playerChanges.load(std::memory_order_acquire); }
    // A patch slot loaded or saved under a new name. Real-time.
    void noteChangeByPlayer() { playerChanges.fetch_add(1, std::memory_order_acq_rel); }

private:
    static constexpr std::uint32_t kChunkFrames = 256;
    struct MidiPlayer;

    std::uint32_t steerSequencer(std::uint32_t wanted);
    void recordNote(int key, int velocity);
    void recordMove(audio::VaParameter parameter, float value);
    void carryOver(audio::VirtualAnalogSynth& into) const;
    // The engine's pattern for the next save; on the thread that renders, or while none does.
    void publishPattern();

    std::unique_ptr<audio::VirtualAnalogSynth> synth;
    // The performance as made new; a save takes the pattern, the name and the parameters from
    // what the playing thread publishes.
    std::unique_ptr<formats::PatchContents> performance;
    std::string name;  // the performance's, as last loaded; the playing thread's
    std::uint32_t nameCount = 0;
    std::atomic<std::uint32_t> playerChanges{0};
    mutable std::mutex saving;                       // between the threads that save
    std::unique_ptr<formats::PatchContents> staged;  // a restore parses into this first
    bool stagedReady = false;
    float ownTempo;
    double rate;
    ParameterSnapshot snapshot;
    SequencerSnapshot sequencerSnapshot;
    ControllerTouches touches;
    audio::TransportFollower transport;
    host::MtsEspClient tuningMaster;
    std::atomic<PatternMode> pattern{PatternMode::FollowHost};
    std::atomic<bool> sequencerRun{false};
    // Written where the pattern changes; read by a save, which takes the newest copy.
    mutable rt::TripleBuffer<PatternCopy> patternForSaving;
    // What a save holds changed in this block (not the recording switch, which it does not hold).
    void markEdited() {
        patternChanged = true;
        edited = true;
    }

    bool patternChanged = false;  // since the last publication; published at the block's end
    bool edited = false;
    PatternCounts patternCounts;  // counted at each publication
    std::int32_t recordStep = 0;  // where step recording puts the next note
    float interleaved[2 * kChunkFrames] = {};
};

}  // namespace plugin
