// The keyboard mapping's reader: seven values in a fixed order, then the pattern's entries, with
// comments anywhere between them.
#include "formats/keyboard_mapping_file.h"

#include "formats/scala_text.h"

namespace formats {

namespace {

using audio::KeyboardMapping;

// One integer of the header: the name used in error messages, the member it is stored in and the
// lowest and highest value accepted.
struct KeyField {
    const char* name;
    std::int32_t KeyboardMapping::*field;
    std::int64_t low;
    std::int64_t high;
};

constexpr KeyField kSizeField = {"the size of the map", &KeyboardMapping::size, 0,
                                 audio::kMaxMappingSize};
// The order here is the order of the lines in the file, since read() takes one value line per
// element.
constexpr KeyField kKeyFields[] = {
    {"the first key to retune", &KeyboardMapping::firstKey, 0, audio::kTuningKeys - 1},
    {"the last key to retune", &KeyboardMapping::lastKey, 0, audio::kTuningKeys - 1},
    {"the middle key", &KeyboardMapping::middleKey, 0, audio::kTuningKeys - 1},
    {"the reference key", &KeyboardMapping::referenceKey, 0, audio::kTuningKeys - 1},
};
// Kept apart from the keys because the reference frequency stands between them in the file.
constexpr KeyField kOctaveField = {"the formal octave's degree", &KeyboardMapping::octaveDegree,
                                   -audio::kMaxScaleDegree, audio::kMaxScaleDegree};

// Reads one mapping from front to back, so an object serves for a single read(). It keeps a
// reference to the caller's error string, which must outlive it.
class MappingReader {
public:
    MappingReader(std::string_view text, std::string& error) : lines(text), error(error) {}

    bool read(KeyboardMapping& m) {
        if (!integer(kSizeField, m)) return false;
        for (const KeyField& field : kKeyFields) {
            if (!integer(field, m)) return false;
            // The checks that need these two lines run only after later lines have been read, when
            // lines.number() has moved on, so the numbers are kept here.
            if (field.field == &KeyboardMapping::lastKey) lastKeyLine = lines.number();
            if (field.field == &KeyboardMapping::referenceKey) referenceLine = lines.number();
        }
        std::string_view token;
        if (!value("the reference frequency", token)) return false;
        std::string why;
        if (!scala::parseFrequency(token, m.referenceHz, why)) return fail(why);
        if (!integer(kOctaveField, m)) return false;
        if (m.firstKey > m.lastKey) {
            return failAt(lastKeyLine, "the last key to retune, " + std::to_string(m.lastKey) +
                                           ", lies below the first, " + std::to_string(m.firstKey));
        }
        // The order matters: referenceMapped() looks at the degrees and line numbers that
        // entries() fills in.
        return entries(m) && referenceMapped(m);
    }

private:
    bool fail(const std::string& why) { return failAt(lines.number(), why); }
    bool failAt(int line, const std::string& why) {
        error = scala::lineError(line, why);
        return false;
    }

    // Skips comments but hands over blank lines, because the callers differ: value() refuses them,
    // while entries() accepts them at the end.
    bool nextValueLine() {
        while (lines.next(line)) {
            if (!scala::isComment(line)) return true;
        }
        return false;
    }

    // The next value of the header, which no empty line may stand in for.
    bool value(const char* name, std::string_view& token) {
        if (!nextValueLine()) {
            error = std::string("the file ends before ") + name;
            return false;
        }
        token = scala::firstToken(line);
        if (token.empty()) return fail(std::string(name) + " is missing (the line is empty)");
        return true;
    }

    bool integer(const KeyField& field, KeyboardMapping& m) {
        std::string_view token;
        if (!value(field.name, token)) return false;
        std::int64_t number = 0;
        std::string why;
        if (!scala::parseInteger(token, field.low, field.high, field.name, number, why)) {
            return fail(why);
        }
        m.*field.field = static_cast<std::int32_t>(number);
        return true;
    }

    // The pattern's entries. Empty lines may end the file, but not stand among the entries.
    bool entries(KeyboardMapping& m) {
        int count = 0;
        int emptyLine = 0;
        while (nextValueLine()) {
            if (scala::isBlank(line)) {
                if (emptyLine == 0) emptyLine = lines.number();
                continue;
            }
            if (emptyLine != 0) return failAt(emptyLine, "an entry is missing (the line is empty)");
            // Tested before the count, which would also match at once for size 0 and give a less
            // fitting message.
            if (m.size == 0) return fail("a linear mapping (of size 0) takes no entries");
            // This also keeps count inside both arrays, as the header's range check limits size to
            // kMaxMappingSize.
            if (count == m.size) {
                return fail("more entries than the size of the map, " + std::to_string(m.size));
            }
            const std::string_view token = scala::firstToken(line);
            entryLines[count] = lines.number();
            if (token == "x" || token == "X") {
                m.degrees[count++] = KeyboardMapping::kUnmapped;
                continue;
            }
            std::int64_t degree = 0;
            std::string why;
            if (!scala::parseInteger(token, -audio::kMaxScaleDegree, audio::kMaxScaleDegree,
                                     "the scale degree", degree, why)) {
                return fail(why + " (nor 'x')");
            }
            m.degrees[count++] = static_cast<std::int32_t>(degree);
        }
        for (int entry = count; entry < audio::kMaxMappingSize; ++entry) {
            m.degrees[entry] = KeyboardMapping::kUnmapped;
            entryLines[entry] = 0;
        }
        return true;
    }

    bool referenceMapped(const KeyboardMapping& m) {
        // A linear mapping has no pattern to look in, and the remainder below would divide by
        // zero.
        if (m.size == 0) return true;
        const int offset = m.referenceKey - m.middleKey;
        // The remainder of a negative offset is negative or zero in C++, so size is added and the
        // remainder taken again. With size 12, middle key 60 and reference key 50, the offset -10
        // gives -10, then 2: entry 2. Reference key 69 gives entry 9 directly.
        const int entry = ((offset % m.size) + m.size) % m.size;
        if (m.degrees[entry] != KeyboardMapping::kUnmapped) return true;
        const std::string where =
            entryLines[entry] != 0
                ? "its entry on line " + std::to_string(entryLines[entry]) + " is 'x'"
                : "its entry is left out";
        return failAt(referenceLine, "the reference key " + std::to_string(m.referenceKey) +
                                         " is unmapped: " + where);
    }

    scala::Lines lines;
    std::string& error;
    std::string_view line;
    int lastKeyLine = 0;
    int referenceLine = 0;
    int entryLines[audio::kMaxMappingSize] = {};
};

}  // namespace

bool parseKeyboardMapping(std::string_view text, KeyboardMapping& mapping, std::string& error) {
    error = scala::textProblem(text);
    if (!error.empty()) return false;
    // Everything is read into a local mapping and copied out only after the last check, which
    // keeps the caller's mapping unchanged on failure.
    KeyboardMapping read;
    MappingReader reader(text, error);
    if (!reader.read(read)) return false;
    if (const char* problem = audio::mappingProblem(read)) {
        error = problem;  // the reader's own checks come first; this is only a safety net
        return false;
    }
    mapping = read;
    return true;
}

std::string keyboardMappingText(const KeyboardMapping& m) {
    std::string text;
    // These five values, then the frequency and the octave degree, must stay in the order in which
    // read() expects them.
    for (const std::int32_t value : {m.size, m.firstKey, m.lastKey, m.middleKey, m.referenceKey})
        text += std::to_string(value) + "\n";
    text += scala::exactDecimal(m.referenceHz) + "\n" + std::to_string(m.octaveDegree) + "\n";
    // Writes exactly size entries, 'x' ones included; a linear mapping gets none, since entries()
    // would refuse them.
    for (int entry = 0; entry < m.size; ++entry)
        text += scala::degreeText(m.degrees[entry]) + "\n";
    return text;
}

bool readKeyboardMappingFile(const std::filesystem::path& path, KeyboardMapping& mapping,
                             std::string& error) {
    std::string text;
    // Parsing starts only if the file could be read, so a failed read leaves the mapping alone
    // too.
    return scala::readFile(path, text, error) && parseKeyboardMapping(text, mapping, error);
}

}  // namespace formats
