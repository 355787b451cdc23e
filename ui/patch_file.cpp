// Writer and reader of the patch file. The reader treats the file as outside input: every token
// and name is read with a bound, values go through the engine's clamping setters, and anything
// that does not parse ends the reading.
#include "ui/patch_file.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <locale>

namespace ui {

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

// The standard quoted-string convention (delimiter ", escape \), or one word when the next
// character is not a quote. At most kMaxPatchNameBytes are kept; the rest is consumed.
bool readQuotedName(std::istream& in, std::string& name) {
    in >> std::ws;
    std::string text;
    auto keep = [&](int c) {
        if (text.size() < kMaxPatchNameBytes) text.push_back(static_cast<char>(c));
    };
    if (in.peek() == '"') {
        in.get();
        int c = 0;
        while ((c = in.get()) != std::char_traits<char>::eof()) {
            if (c == '"') break;
            if (c == '\\') {
                c = in.get();
                if (c == std::char_traits<char>::eof()) break;
            }
            keep(c);
        }
        // A missing closing quote takes the rest of the file, as the stream convention does.
        if (c == std::char_traits<char>::eof() && text.empty()) {
            in.setstate(std::ios::failbit);
            return false;
        }
        in.clear(in.rdstate() & ~std::ios::failbit);
    } else {
        int c = 0;
        while ((c = in.peek()) != std::char_traits<char>::eof() && !isSpace(c)) {
            keep(in.get());
        }
        if (text.empty()) {
            in.setstate(std::ios::failbit);
            return false;
        }
    }
    name = std::move(text);
    return true;
}

void skipLine(std::istream& in) {
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

bool validId(std::uint64_t id) {
    return id < static_cast<std::uint64_t>(audio::kParameterCount);
}

enum class Field { Read, Missing, Bad };

// One number. At the end of the file the field is missing and keeps its default, as the
// stream's own extraction leaves it; a value that does not parse is bad.
template <typename T>
Field readField(std::istream& in, T& value) {
    in >> std::ws;
    if (in.eof()) return Field::Missing;
    in >> value;
    return in.fail() ? Field::Bad : Field::Read;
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

// Reads the file's lines in order and hands each to the sink; stops at the end, at a value that
// does not parse, or at a header version other than 1..3.
template <typename Sink>
PatchReadResult parse(std::istream& in, Sink& sink) {
    in.imbue(std::locale::classic());
    std::string key;
    while (readKey(in, key)) {
        if (key == "KELO_VA_PATCH") {
            int version = 0;
            if (!readFields(in, version)) break;
            if (version < 1 || version > kVersion) return PatchReadResult::BadVersion;
        } else if (key == "NAME") {
            std::string name;
            if (!readQuotedName(in, name)) break;
            sink.name(name);
        } else if (key == "TEMPO") {
            double tempo = 120.0;
            if (!readFields(in, tempo)) break;
            sink.tempo(tempo);
        } else if (key == "LENGTH") {
            int length = 16;
            if (!readFields(in, length)) break;
            sink.length(length);
        } else if (key == "P") {
            std::uint64_t id = 0;
            double value = 0.0;
            if (!readFields(in, id, value)) break;
            sink.parameter(id, value);
        } else if (key == "S") {
            int step = 0;
            int note = -1;
            int velocity = 108;
            if (!readFields(in, step, note, velocity)) break;
            sink.step(step, note, velocity);
        } else if (key == "A") {
            int step = 0;
            std::uint64_t id = 0;
            double value = -1.0;
            if (!readFields(in, step, id, value)) break;
            sink.lock(step, id, value);
        } else if (key == "M") {
            std::uint64_t id = 0;
            int point = 0;
            double value = -1.0;
            if (!readFields(in, id, point, value)) break;
            sink.motion(id, point, value);
        } else {
            skipLine(in);
        }
    }
    return PatchReadResult::Loaded;
}

struct CheckOnly {
    void name(const std::string&) {}
    void tempo(double) {}
    void length(int) {}
    void parameter(std::uint64_t, double) {}
    void step(int, int, int) {}
    void lock(int, std::uint64_t, double) {}
    void motion(std::uint64_t, int, double) {}
};

struct ApplyToEngine {
    VirtualAnalogSynth& synth;
    std::string& patchName;

    void name(const std::string& text) { patchName = text; }
    void tempo(double bpm) { synth.setSequenceTempo(static_cast<float>(bpm)); }
    void length(int steps) { synth.setSequenceLength(steps); }
    void parameter(std::uint64_t id, double value) {
        if (validId(id)) synth.setParameterValue(VaParameter(id), static_cast<float>(value));
    }
    void step(int index, int note, int velocity) {
        if (index >= 0 && index < audio::kSequenceStepCount) {
            synth.setSequenceStepNote(index, note, velocity);
        }
    }
    void lock(int index, std::uint64_t id, double value) {
        if (index < 0 || index >= audio::kSequenceStepCount || !validId(id)) return;
        synth.sequenceStep(index).locks[id] =
            static_cast<float>(value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value));
    }
    void motion(std::uint64_t id, int point, double value) {
        if (validId(id) && point >= 0 && point < VirtualAnalogSynth::kMotionLaneLength &&
            value >= 0.0) {
            synth.setMotionPoint(VaParameter(id), point, static_cast<float>(value));
        }
    }
};

}  // namespace

std::string quotedName(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

bool writePatch(std::ostream& out, const VirtualAnalogSynth& synth, const std::string& name) {
    out << "KELO_VA_PATCH " << kVersion << '\n';
    out << "NAME " << quotedName(name) << '\n';
    out << "TEMPO " << real6(synth.tempo) << '\n';
    out << "LENGTH " << synth.sequenceLength << '\n';
    for (int id = 0; id < audio::kParameterCount; ++id) {
        out << "P " << id << ' ' << real9(synth.parameterValue(VaParameter(id))) << '\n';
    }
    for (int index = 0; index < audio::kSequenceStepCount; ++index) {
        const audio::VaSequenceStep& step = synth.sequenceStep(index);
        out << "S " << index << ' ' << step.note << ' ' << step.velocity << '\n';
        for (int id = 0; id < audio::kParameterCount; ++id) {
            if (step.locks[id] >= 0.0f) {
                out << "A " << index << ' ' << id << ' ' << real9(step.locks[id]) << '\n';
            }
        }
    }
    const int points = VirtualAnalogSynth::kMotionPointsPerStep * synth.sequenceLength;
    for (int id = 0; id < audio::kParameterCount && points > 0; ++id) {
        if (!synth.hasMotion(VaParameter(id))) continue;
        for (int point = 0; point < points; ++point) {
            out << "M " << id << ' ' << point << ' '
                << real9(synth.motionPoint(VaParameter(id), point)) << '\n';
        }
    }
    out.flush();
    return static_cast<bool>(out);
}

PatchReadResult checkPatch(std::istream& in) {
    CheckOnly sink;
    return parse(in, sink);
}

PatchReadResult readPatch(std::istream& in, VirtualAnalogSynth& synth, std::string& name) {
    synth.setSequencerRunning(false);
    synth.clearSequence();
    synth.setParameterValue(VaParameter::FilterEnvAmount, 1.0f);
    ApplyToEngine sink{synth, name};
    return parse(in, sink);
}

std::string readPatchName(std::istream& in) {
    in.imbue(std::locale::classic());
    std::string key;
    while (readKey(in, key)) {
        if (key == "NAME") {
            std::string name;
            readQuotedName(in, name);
            return name;
        }
        skipLine(in);
    }
    return {};
}

}  // namespace ui
