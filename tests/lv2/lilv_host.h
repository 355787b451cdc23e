// A small LV2 host on lilv for the plugin's tests: it finds the bundle in the build folder the way
// a host searches LV2_PATH, instantiates the plugin, feeds its event port with MIDI and transport
// positions at given frames, runs it in blocks of any size and keeps what it played. It saves and
// restores state through the plugin's own interface and through lilv's state snapshots. Its worker
// does the work a block scheduled after the block, and hands the answers back at the end of the
// next block, as a host's worker thread would.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lv2test {

inline constexpr const char* kPluginUri = "urn:kelo:va";
inline constexpr const char* kPatchKey = "urn:kelo:va#patch";

// The lilv world with the build folder's bundles, and the host's URID map.
class TestWorld {
public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    LilvWorld* world() const { return lilvWorld; }
    const LilvPlugin* plugin() const { return keloPlugin; }
    LV2_URID map(const std::string& uri);
    const char* unmap(LV2_URID urid) const;
    LV2_URID_Map* mapFeatureData() { return &mapData; }
    LV2_URID_Unmap* unmapFeatureData() { return &unmapData; }
    // urid:map and urid:unmap, null-terminated.
    const LV2_Feature* const* features() const { return featureList; }
    LilvNode* uri(const char* text);  // owned by the world

private:
    LilvWorld* lilvWorld = nullptr;
    const LilvPlugin* keloPlugin = nullptr;
    std::map<std::string, LV2_URID> ids;
    std::deque<std::string> uris;  // stable addresses for unmap
    std::vector<LilvNode*> nodes;
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
    LV2_Feature mapFeature;
    LV2_Feature unmapFeature;
    const LV2_Feature* featureList[3];
};

// What a time:Position event says; fields left empty are not sent.
struct Position {
    std::optional<double> beatsPerMinute = {};
    std::optional<double> speed = {};
    std::optional<std::int64_t> bar = {};
    std::optional<double> barBeat = {};
    std::optional<double> beatsPerBar = {};
    std::optional<int> beatUnit = {};
    std::optional<std::int64_t> frame = {};
};

// One plugin instance with its ports connected to the host's buffers.
class PluginInstance {
public:
    static constexpr std::uint32_t kMaxBlock = 8192;

    // eventOffset places the event buffer that many bytes past an 8-byte boundary, as some hosts'
    // buffers are. A host that announces its sequence buffers' size (bufsz:sequenceSize through
    // the options feature) gives it as announcedSequenceSize; 0 announces nothing. withWorker:
    // whether the host offers its worker.
    PluginInstance(TestWorld& world, double sampleRate, std::size_t eventOffset = 0,
                   std::uint32_t announcedSequenceSize = 0, bool withWorker = true);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    bool valid() const { return instance != nullptr; }
    double rate() const { return sampleRate; }
    void setControl(const std::string& symbol, float value);
    float control(const std::string& symbol) const;

    // Events wait at absolute frames (counted from the first run) until their block runs.
    void midi(std::uint64_t frame, std::vector<std::uint8_t> bytes);
    void noteOn(std::uint64_t frame, int note, int velocity = 100) {
        midi(frame, {0x90, std::uint8_t(note), std::uint8_t(velocity)});
    }
    void noteOff(std::uint64_t frame, int note) { midi(frame, {0x80, std::uint8_t(note), 0}); }
    void position(std::uint64_t frame, const Position& position);
    // A patch:Get of the plugin, as a host asks for every parameter.
    void askForParameters(std::uint64_t frame);
    // An atom:Object of the plugin's type urn:kelo:va#<type> with whole-number properties
    // urn:kelo:va#<key>, as an editor sends one through its host.
    void intObject(std::uint64_t frame, const std::string& type,
                   const std::vector<std::pair<std::string, std::int32_t>>& fields);

    // A patch slot request, as the editor sends one: action 1 loads, 2 saves (under name, sent
    // even when empty).
    void slotRequest(std::uint64_t frame, std::int32_t action, std::int32_t slot,
                     const std::string& name = {});

    // The notification output as a host reads it: the plugin's properties urn:kelo:va#<name>,
    // each told by a patch:Put (in its body) or a patch:Set.
    // The parameters as the plugin last reported them, by port symbol; NaN for one never reported.
    float reported(const std::string& symbol) const;
    // How many reports the last block carried.
    std::size_t reportsInLastBlock() const { return lastReports; }
    // The last whole-number report of the plugin's property urn:kelo:va#<name> (a Bool or Int as
    // one number, a Vector of Int as all of them); empty when none came.
    std::vector<std::int32_t> reportedNumbers(const std::string& name) const;
    // The last report of the plugin's property urn:kelo:va#<name> as an atom:Double; NaN when none
    // came.
    double reportedDouble(const std::string& name) const;
    // The last report of the plugin's property urn:kelo:va#<name> as an atom:String; empty when
    // none came.
    std::string reportedText(const std::string& name) const;
    // Every property the plugin told so far, by its URI, with the type of the value last told.
    const std::map<std::string, LV2_URID>& toldProperties() const { return toldTypes; }
    // How often the plugin told the host that its state changed (state:StateChanged).
    std::size_t stateChangesTold() const { return stateChanges; }
    // How many whole-number reports the last block carried.
    std::size_t numberReportsInLastBlock() const { return lastNumberReports; }
    // The notification output's size as the host gives it to the plugin.
    void limitNotifyBuffer(std::uint32_t bytes) { notifyCapacity = bytes; }

    // The worker does its work inside the plugin's schedule call, as a host does while it
    // renders offline, instead of after the block.
    void workAtOnce() { workingAtOnce = true; }
    // The worker's answers are refused (as a host whose answer queue is full refuses them).
    void loseAnswers(bool lose) { losingAnswers = lose; }
    // The worker's answers are kept back, while this holds, as from a worker that takes long.
    void holdAnswers(bool hold) { holdingAnswers = hold; }

    // Runs one block; its output is appended to left and right.
    void run(std::uint32_t frames);
    // Runs one block whose event buffer holds exactly these bytes, as written, in a heap block of
    // their size, so that a read past them is a read past the buffer.
    void runSequence(const std::vector<std::uint8_t>& bytes, std::uint32_t frames);
    // Runs the given number of frames in blocks of at most blockSize.
    void play(std::uint64_t frames, std::uint32_t blockSize = 256);
    std::uint64_t framesPlayed() const { return played; }
    // Counted allocations inside the plugin's run calls so far (tests/allocation_counter.h).
    std::size_t allocationsInRun() const { return runAllocations; }

    std::vector<float> left;
    std::vector<float> right;

    // The plugin's own state interface: the saved patch text, and a restore from given bytes.
    std::string savedText();
    LV2_State_Status restoreBytes(const void* value, std::size_t size, LV2_URID type);
    LV2_State_Status restoreText(const std::string& text);
    LV2_State_Status restoreWithoutProperty();

    // A host's project: lilv's state snapshot with the port values, as Turtle text, and back.
    std::string projectText();
    bool loadProject(const std::string& text);
    // A preset of the bundle, as a host applies it: lilv's state of the preset, the plugin's state
    // restored and the preset's port values set.
    bool loadPreset(const std::string& uri);

    LilvInstance* lilvInstance() const { return instance; }

private:
    struct Event {
        std::uint64_t frame;
        std::vector<std::uint8_t> midi;
        std::optional<Position> position;
        bool askForParameters = false;
        std::string objectType = {};  // an intObject's, when not empty
        std::vector<std::pair<std::string, std::int32_t>> fields = {};
        std::string slotName = {};  // a slot request's name, when it has one
        bool hasSlotName = false;
    };
    // The worker: what run scheduled (room reserved, so that scheduling allocates nothing), and the
    // answers the work gave.
    static constexpr std::size_t kWorkRoom = 256;
    struct Work {
        std::uint32_t size = 0;
        std::uint8_t bytes[kWorkRoom] = {};
    };
    static LV2_Worker_Status scheduleWork(LV2_Worker_Schedule_Handle handle, std::uint32_t size,
                                          const void* data);
    static LV2_Worker_Status respond(LV2_Worker_Respond_Handle handle, std::uint32_t size,
                                     const void* data);
    void doScheduledWork();
    void deliverAnswers();
    void readReports();
    void readReport(LV2_URID key, const LV2_Atom* value);
    bool readNumbers(const std::string& name, const LV2_Atom* value);
    const LV2_State_Interface* stateInterface() const;
    void forgePosition(const Position& position);
    void runConnected(std::uint32_t frames);

    TestWorld& host;
    double sampleRate;
    LilvInstance* instance = nullptr;
    std::map<std::string, std::uint32_t> portIndex;
    std::vector<float> controls;
    std::vector<float> outLeft;
    std::vector<float> outRight;
    std::vector<std::uint8_t> eventBuffer;
    std::size_t eventOffset;
    std::uint32_t eventsPort = 0;
    std::vector<std::uint64_t> notifyBuffer;  // 8-byte aligned, as atoms want
    std::uint32_t notifyCapacity = 0;
    std::map<std::string, float> reports;
    std::map<std::string, std::vector<std::int32_t>> numberReports;
    std::map<std::string, double> doubleReports;
    std::map<std::string, std::string> textReports;
    std::map<std::string, LV2_URID> toldTypes;
    std::size_t lastNumberReports = 0;
    std::size_t lastReports = 0;
    std::int32_t sequenceSize = 0;
    LV2_Options_Option options[2] = {};
    LV2_Feature optionsFeature = {};
    std::vector<const LV2_Feature*> instanceFeatures;
    LV2_Atom_Forge forge;
    LV2_Worker_Schedule schedule = {};
    LV2_Feature scheduleFeature = {};
    const LV2_Worker_Interface* worker = nullptr;
    Work scheduled[8];
    std::size_t scheduledCount = 0;
    bool workingAtOnce = false;
    bool losingAnswers = false;
    bool holdingAnswers = false;
    std::size_t stateChanges = 0;
    std::vector<Work> answers;
    std::vector<Event> pending;
    std::uint64_t played = 0;
    std::size_t runAllocations = 0;
};

}  // namespace lv2test
