// Writer and reader of the patch file. The reader treats the file as outside input: every token
// and name is read with a bound, values go through the engine's clamping setters, and a line of
// a known key that does not parse fails the whole reading.
#include "formats/patch_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>

#include "formats/atomic_file.h"
#include "formats/bounded_file.h"
#include "formats/patch_tuning.h"

namespace formats {

using audio::VaParameter;
using audio::VirtualAnalogSynth;

namespace {

constexpr int kVersion = 3;
constexpr std::size_t kMaxKeyBytes = 32;  // longer tokens are no key

// The C library's %.{digits}g in the C locale.
std::string formatReal(double value, int digits) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

std::string real6(float value) {
    return formatReal(static_cast<double>(value), 6);
}
std::string real9(float value) {
    return formatReal(static_cast<double>(value), 9);
}

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One white-space-delimited token of at most kMaxKeyBytes; a longer one is consumed whole and
// returned as an empty (unknown) key. False at the end of the input.
bool readKey(std::istream& in, std::string& key) {
    key.clear();
    in >> std::ws;
    if (!in || in.peek() == std::char_traits<char>::eof()) return false;
    bool tooLong = false;
    while (true) {
        const int c = in.peek();
        if (c == std::char_traits<char>::eof() || isSpace(c)) break;
        in.get();
        if (key.size() < kMaxKeyBytes) {
            key.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
    }
    if (tooLong) key.clear();
    return true;
}

enum class Field { Read, Missing, Bad };

// The standard quoted-string convention (delimiter ", escape \), or one word when the next
// character is not a quote. At most kMaxPatchNameBytes are kept; the rest is consumed. Missing
// at the end of the input; bad when the closing quote never comes (the text up to the end of the
// input is still stored, for the name preview).
Field readName(std::istream& in, std::string& name) {
    in >> std::ws;
    if (in.peek() == std::char_traits<char>::eof()) return Field::Missing;
    std::string text;
    auto keep = [&](int c) {
        if (text.size() < kMaxPatchNameBytes) text.push_back(static_cast<char>(c));
    };
    if (in.peek() == '"') {
        in.get();
        bool closed = false;
        int c = 0;
        while ((c = in.get()) != std::char_traits<char>::eof()) {
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\') {
                c = in.get();
                if (c == std::char_traits<char>::eof()) break;
            }
            keep(c);
        }
        in.clear(in.rdstate() & ~std::ios::failbit);
        name = std::move(text);
        return closed ? Field::Read : Field::Bad;
    }
    int c = 0;
    while ((c = in.peek()) != std::char_traits<char>::eof() && !isSpace(c)) {
        keep(in.get());
    }
    name = std::move(text);
    return Field::Read;
}

void skipLine(std::istream& in) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

bool validId(std::uint64_t id) {
    return id < static_cast<std::uint64_t>(audio::kParameterCount);
}

// One number. At the end of the file the field is missing and keeps its default, as the
// stream's own extraction leaves it; a value that does not parse, or runs into other characters
// ("0,5" written in another locale), is bad.
template <typename T>
Field readField(std::istream& in, T& value) {
    in >> std::ws;
    if (in.eof()) return Field::Missing;
    in >> value;
    if (in.fail()) return Field::Bad;
    const int next = in.peek();
    return next == std::char_traits<char>::eof() || isSpace(next) ? Field::Read : Field::Bad;
}

// Reads the fields in order; false when one is bad. Once one is missing, the rest are too.
template <typename... T>
bool readFields(std::istream& in, T&... values) {
    bool good = true;
    bool missing = false;
    auto one = [&](auto& value) {
        if (!good || missing) return;
        const Field field = readField(in, value);
        good = field != Field::Bad;
        missing = field == Field::Missing;
    };
    (one(values), ...);
    return good;
}

// Reads the file's lines in order and hands each to the sink, until the end; a line of a known
// key that cannot be taken, or a header version other than 1..3, fails the whole reading.
template <typename Sink>
PatchReadResult parse(std::istream& in, Sink& sink) {
    in.imbue(std::locale::classic());
    constexpr PatchReadResult kDamaged = PatchReadResult::Damaged;
    std::string key;
    while (readKey(in, key)) {
        if (key == "KELO_VA_PATCH") {
            int version = 0;
            if (!readFields(in, version)) return kDamaged;
            if (version < 1 || version > kVersion) return PatchReadResult::BadVersion;
        } else if (key == "NAME") {
            std::string name;
            const Field field = readName(in, name);
            if (field == Field::Bad) return kDamaged;
            if (field == Field::Read) sink.name(name);
        } else if (key == "TEMPO") {
            double tempo = 120.0;
            if (!readFields(in, tempo)) return kDamaged;
            sink.tempo(tempo);
        } else if (key == "LENGTH") {
            int length = 16;
            if (!readFields(in, length)) return kDamaged;
            sink.length(length);
        } else if (key == "P") {
            std::uint64_t id = 0;
            double value = 0.0;
            if (!readFields(in, id, value)) return kDamaged;
            sink.parameter(id, value);
        } else if (key == "S") {
            int step = 0;
            int note = -1;
            int velocity = 108;
            if (!readFields(in, step, note, velocity)) return kDamaged;
            sink.step(step, note, velocity);
        } else if (key == "A") {
            int step = 0;
            std::uint64_t id = 0;
            double value = -1.0;
            if (!readFields(in, step, id, value)) return kDamaged;
            sink.lock(step, id, value);
        } else if (key == "M") {
            std::uint64_t id = 0;
            int point = 0;
            double value = -1.0;
            if (!readFields(in, id, point, value)) return kDamaged;
            sink.motion(id, point, value);
        } else if (key == "SCALE") {
            std::int64_t count = 0;
            std::string description;
            if (!readFields(in, count) || readName(in, description) == Field::Bad) return kDamaged;
            if (!sink.tuning.scale(count, description)) return kDamaged;
        } else if (key == "SCALE_PITCH") {
            std::int64_t degree = 0;
            std::string value;
            if (!readFields(in, degree) || readName(in, value) != Field::Read) return kDamaged;
            if (!sink.tuning.pitch(degree, value)) return kDamaged;
        } else if (key == "MAPPING") {
            std::int32_t keys[5] = {0, 0, 127, 60, 69};
            double hz = 440.0;
            std::int32_t octave = 0;
            if (!readFields(in, keys[0], keys[1], keys[2], keys[3], keys[4], hz, octave)) {
                return kDamaged;
            }
            sink.tuning.mapping(keys, hz, octave);
        } else if (key == "MAPPING_KEY") {
            std::int64_t entry = 0;
            std::string value;
            if (!readFields(in, entry) || readName(in, value) != Field::Read) return kDamaged;
            if (!sink.tuning.mappingKey(entry, value)) return kDamaged;
        } else {
            skipLine(in);
        }
    }
    return sink.finish() ? PatchReadResult::Loaded : kDamaged;
}

struct CheckOnly {
    TuningLines tuning;

    bool finish() const { return tuning.finish(nullptr); }
    void name(const std::string&) {}
    void tempo(double) {}
    void length(int) {}
    void parameter(std::uint64_t, double) {}
    void step(int, int, int) {}
    void lock(int, std::uint64_t, double) {}
    void motion(std::uint64_t, int, double) {}
};

// Stages every line into contents with the same rules the engine's setters apply, so that
// applying the contents later gives what applying the lines one by one would have given.
struct StageContents {
    PatchContents& contents;
    TuningLines tuning;

    bool finish() const { return tuning.finish(&contents.tuning); }

    void name(const std::string& text) {
        contents.name = text;
        contents.hasName = true;
    }
    void tempo(double bpm) {
        contents.tempo = static_cast<float>(bpm);
        contents.hasTempo = true;
    }
    void length(int steps) {
        contents.length = steps;
        contents.hasLength = true;
    }
    void parameter(std::uint64_t id, double value) {
        if (!validId(id)) return;
        contents.parameters[id] = static_cast<float>(value);
        contents.hasParameter[id] = true;
    }
    void step(int index, int note, int velocity) {
        if (index < 0 || index >= audio::kSequenceStepCount) return;
        contents.steps[index].note = note < 0 ? -1 : std::min(note, 127);
        contents.steps[index].velocity = velocity <= 0 ? 1 : std::min(velocity, 127);
    }
    void lock(int index, std::uint64_t id, double value) {
        if (index < 0 || index >= audio::kSequenceStepCount || !validId(id)) return;
        contents.steps[index].locks[id] =
            static_cast<float>(value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value));
    }
    // The first point of a lane fills the whole lane with its value, as in the engine.
    void motion(std::uint64_t id, int point, double value) {
        if (!validId(id) || point < 0 || point >= PatchContents::kLaneLength || value < 0.0) return;
        if (!VirtualAnalogSynth::supportsMotionAutomation(VaParameter(id))) return;
        const float v = value > 1.0 ? 1.0f : static_cast<float>(value);
        if (!contents.hasMotion[id]) {
            std::fill(std::begin(contents.motion[id]), std::end(contents.motion[id]), v);
            contents.hasMotion[id] = true;
        }
        contents.motion[id][point] = v;
    }
};

}  // namespace

void PatchContents::clear() {
    name.clear();
    hasName = false;
    tempo = 120.0f;
    hasTempo = false;
    length = 16;
    hasLength = false;
    std::fill(std::begin(parameters), std::end(parameters), 0.0f);
    std::fill(std::begin(hasParameter), std::end(hasParameter), false);
    for (audio::VaSequenceStep& step : steps)
        step = audio::VaSequenceStep{};
    std::fill(std::begin(hasMotion), std::end(hasMotion), false);
    tuning.set(nullptr, nullptr);
}

std::string quotedName(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

PatchReadResult parsePatch(std::istream& in, PatchContents& contents) {
    contents.clear();
    StageContents sink{contents, {}};
    return parse(in, sink);
}

PatchReadResult readPatchFile(const std::filesystem::path& path, PatchContents& contents) {
    std::string text;
    if (!readBoundedFile(path, kMaxPatchFileBytes, text)) return PatchReadResult::Unreadable;
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) > kMaxPatchFileLines) {
        return PatchReadResult::Unreadable;
    }
    std::istringstream in(std::move(text));
    return parsePatch(in, contents);
}

void applyPatch(const PatchContents& contents, VirtualAnalogSynth& synth, std::string& name) {
    if (contents.hasName) name = contents.name;
    applyPerformance(contents, synth);
}

void restorePerformance(const PatchContents& contents, VirtualAnalogSynth& synth) {
    if (contents.hasTempo) synth.setSequenceTempo(contents.tempo);
    if (contents.hasLength) synth.setSequenceLength(contents.length);
    for (int id = 0; id < audio::kParameterCount; ++id) {
        if (contents.hasParameter[id]) {
            synth.setParameterValue(VaParameter(id), contents.parameters[id]);
        }
    }
    for (int index = 0; index < audio::kSequenceStepCount; ++index)
        synth.sequenceStep(index) = contents.steps[index];
    for (int id = 0; id < audio::kParameterCount; ++id) {
        if (contents.hasMotion[id]) {
            synth.setMotionLane(VaParameter(id), contents.motion[id]);
        } else if (synth.hasMotion(VaParameter(id))) {
            synth.clearParameterMotion(VaParameter(id));
        }
    }
    synth.setTuning(contents.tuning);
}

// A load starts from an empty, stopped sequence; a file without an envelope amount has the full
// amount older files were made with.
void applyPerformance(const PatchContents& contents, VirtualAnalogSynth& synth) {
    synth.setSequencerRunning(false);
    synth.clearSequence();
    synth.setParameterValue(VaParameter::FilterEnvAmount, 1.0f);
    restorePerformance(contents, synth);
}

void capturePatch(const VirtualAnalogSynth& synth, const std::string& name,
                  PatchContents& contents) {
    contents.name = name;
    contents.hasName = true;
    capturePerformance(synth, contents);
}

void capturePerformance(const VirtualAnalogSynth& synth, PatchContents& contents) {
    contents.tempo = synth.tempo;
    contents.hasTempo = true;
    contents.length = synth.sequenceLength;
    contents.hasLength = true;
    for (int id = 0; id < audio::kParameterCount; ++id) {
        contents.parameters[id] = synth.parameterValue(VaParameter(id));
        contents.hasParameter[id] = true;
    }
    for (int index = 0; index < audio::kSequenceStepCount; ++index)
        contents.steps[index] = synth.sequenceStep(index);
    for (int id = 0; id < audio::kParameterCount; ++id) {
        const float* lane = synth.motionLane(VaParameter(id));
        contents.hasMotion[id] = lane != nullptr;
        if (lane != nullptr)
            std::copy(lane, lane + PatchContents::kLaneLength, contents.motion[id]);
    }
    audio::copyTuning(synth.tuning(), contents.tuning);
}

bool writePatch(std::ostream& out, const PatchContents& contents) {
    out.imbue(std::locale::classic());
    out << "KELO_VA_PATCH " << kVersion << '\n';
    out << "NAME " << quotedName(contents.name) << '\n';
    out << "TEMPO " << real6(contents.tempo) << '\n';
    out << "LENGTH " << contents.length << '\n';
    for (int id = 0; id < audio::kParameterCount; ++id)
        out << "P " << id << ' ' << real9(contents.parameters[id]) << '\n';
    for (int index = 0; index < audio::kSequenceStepCount; ++index) {
        const audio::VaSequenceStep& step = contents.steps[index];
        out << "S " << index << ' ' << step.note << ' ' << step.velocity << '\n';
        for (int id = 0; id < audio::kParameterCount; ++id) {
            if (step.locks[id] >= 0.0f) {
                out << "A " << index << ' ' << id << ' ' << real9(step.locks[id]) << '\n';
            }
        }
    }
    const int points = VirtualAnalogSynth::kMotionPointsPerStep * contents.length;
    for (int id = 0; id < audio::kParameterCount && points > 0; ++id) {
        if (!contents.hasMotion[id]) continue;
        for (int point = 0; point < points; ++point)
            out << "M " << id << ' ' << point << ' ' << real9(contents.motion[id][point]) << '\n';
    }
    writeTuningLines(out, contents.tuning);
    out.flush();
    return static_cast<bool>(out);
}

bool writePatchFile(const std::filesystem::path& path, const PatchContents& contents) {
    return replaceFileAtomically(
        path, [&contents](std::ostream& out) { return writePatch(out, contents); });
}

bool writePatch(std::ostream& out, const VirtualAnalogSynth& synth, const std::string& name) {
    auto contents = std::make_unique<PatchContents>();
    capturePatch(synth, name, *contents);
    return writePatch(out, *contents);
}

PatchReadResult checkPatch(std::istream& in) {
    CheckOnly sink;
    return parse(in, sink);
}

PatchReadResult readPatch(std::istream& in, VirtualAnalogSynth& synth, std::string& name) {
    auto contents = std::make_unique<PatchContents>();
    const PatchReadResult result = parsePatch(in, *contents);
    if (result == PatchReadResult::Loaded) applyPatch(*contents, synth, name);
    return result;
}

std::string readPatchName(std::istream& in) {
    in.imbue(std::locale::classic());
    std::string key;
    while (readKey(in, key)) {
        if (key == "NAME") {
            std::string name;
            readName(in, name);
            return name;
        }
        skipLine(in);
    }
    return {};
}

std::string readPatchNameFromFile(const std::filesystem::path& path) {
    std::string head;
    if (!readFileHead(path, kPatchNamePreviewBytes, head)) return {};
    std::istringstream in(std::move(head));
    return readPatchName(in);
}

}  // namespace formats
