// Every text the status screen can show, collected from the source: each message the program and
// the plugins' editor post (status.post, status.hold, status.text, the sequencer's and the
// editor's messages) and each line of the status screen's pages, measured against the screen at
// the size it is drawn. A number counts with three digits, a control's name as the longest there
// is; names of devices, patches and files count as empty: the words around them must fit, and a
// message with a long name scrolls (its scrolling is checked by the panel's tests). The sequencer
// screen's lines are measured against that screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/va_app.h"
#include "panel/panel_controls.h"
#include "panel/screen_text.h"
#include "panel/text.h"
#include "tests/app_fixture.h"
#include "tests/user_files.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The source files that say anything on the screens.
std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const char* folder : {"app", "panel", "editor", "instrument"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(KELO_SOURCE_DIR) / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".cpp" || extension == ".h") files.push_back(entry.path());
        }
    }
    return files;
}

// The end of a bracketed or quoted stretch starting at `at` (which holds the opening character).
std::size_t skipQuoted(const std::string& text, std::size_t at) {
    const char quote = text[at];
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            return i + 1;
        }
    }
    return text.size();
}

// The index of the first character at bracket depth 0 from `from` that is one of `stops`.
std::size_t findTopLevel(const std::string& text, std::size_t from, const std::string& stops) {
    int depth = 0;
    for (std::size_t i = from; i < text.size();) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = skipQuoted(text, i);
            continue;
        }
        if (depth == 0 && stops.find(c) != std::string::npos) {
            // "::" is no ternary's colon.
            const bool scope = c == ':' && ((i + 1 < text.size() && text[i + 1] == ':') ||
                                            (i > 0 && text[i - 1] == ':'));
            if (!scope) return i;
        }
        if (c == '(' || c == '{' || c == '[') ++depth;
        if (c == ')' || c == '}' || c == ']') --depth;
        ++i;
    }
    return std::string::npos;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The arguments of a call whose opening bracket is at `open`, split at the top level.
std::vector<std::string> arguments(const std::string& text, std::size_t open) {
    std::vector<std::string> found;
    std::size_t from = open + 1;
    const std::size_t end = [&] {
        int depth = 0;
        for (std::size_t i = open; i < text.size();) {
            if (text[i] == '"' || text[i] == '\'') {
                i = skipQuoted(text, i);
                continue;
            }
            if (text[i] == '(' || text[i] == '{' || text[i] == '[') ++depth;
            if (text[i] == ')' || text[i] == '}' || text[i] == ']') {
                if (--depth == 0) return i;
            }
            ++i;
        }
        return text.size();
    }();
    while (from < end) {
        std::size_t comma = findTopLevel(text, from, ",");
        if (comma == std::string::npos || comma > end) comma = end;
        found.push_back(trim(text.substr(from, comma - from)));
        from = comma + 1;
    }
    return found;
}

// Collects the texts an expression can give: string literals as they are, the alternatives of a
// ternary, concatenations; the rest through `stands` (a named value's stand-in).
class Texts {
public:
    std::map<std::string, std::string> constants;  // constexpr const char* kName = "..."
    std::function<std::string(const std::string&)> stands;

    std::vector<std::string> of(std::string expression) const {
        expression = trim(expression);
        if (expression.empty()) return {""};
        const std::size_t question = findTopLevel(expression, 0, "?");
        if (question != std::string::npos) {
            const std::size_t colon = findTopLevel(expression, question + 1, ":");
            std::vector<std::string> all =
                of(expression.substr(question + 1, colon - question - 1));
            const std::vector<std::string> other = of(expression.substr(colon + 1));
            all.insert(all.end(), other.begin(), other.end());
            return all;
        }
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (;;) {
            const std::size_t plus = findTopLevel(expression, from, "+");
            parts.push_back(
                expression.substr(from, plus == std::string::npos ? plus : plus - from));
            if (plus == std::string::npos) break;
            from = plus + 1;
        }
        std::vector<std::string> all = {""};
        for (const std::string& part : parts) {
            std::vector<std::string> next;
            for (const std::string& head : all) {
                for (const std::string& tail : piece(trim(part)))
                    next.push_back(head + tail);
            }
            all = next;
        }
        return all;
    }

private:
    std::vector<std::string> piece(const std::string& part) const {
        if (part.empty()) return {""};
        if (part[0] == '"') {
            // Adjacent literals are one.
            std::string text;
            for (std::size_t i = 0; i < part.size() && part[i] == '"';) {
                const std::size_t end = skipQuoted(part, i);
                text += part.substr(i + 1, end - i - 2);
                i = part.find('"', end) == std::string::npos ? part.size() : part.find('"', end);
            }
            return {text};
        }
        if (part[0] == '(' && part.back() == ')') return of(part.substr(1, part.size() - 2));
        for (const char* wrapper : {"std::string(", "std::string{"}) {
            if (part.rfind(wrapper, 0) == 0) return of(part.substr(12, part.size() - 13));
        }
        const auto constant = constants.find(part.substr(part.rfind(':') + 1));
        if (constant != constants.end()) return {constant->second};
        return {stands(part)};
    }
};

struct Said {
    std::string where;
    std::string expression;
    int size = panel::kStatusMessageSize;
};

int longestWidth(const std::vector<std::string>& texts, int size) {
    int widest = 0;
    for (const std::string& text : texts)
        widest = std::max(widest, panel::textWidth(text, panel::glyphScale(size)));
    return widest;
}

class StatusTexts : public testing::Test {
protected:
    void SetUp() override {
        // The longest control name and readout the panel can show: every knob the panel's hit
        // testing finds, turned through its range.
        TemporaryHome home;
        auto app = makeApp();
        std::vector<panel::KnobAddress> knobs;
        for (int y = 0; y < app::kCanvasHeight; y += 4) {
            for (int x = 0; x < app::kCanvasWidth; x += 4) {
                panel::KnobAddress knob;
                if (!panel::knobOrTempoAt(x, y, knob)) continue;
                const bool known = std::any_of(knobs.begin(), knobs.end(), [&](const auto& k) {
                    return k.section == knob.section && k.row == knob.row && k.index == knob.index;
                });
                if (!known) knobs.push_back(knob);
            }
        }
        ASSERT_GE(knobs.size(), 38u);
        for (const panel::KnobAddress& knob : knobs) {
            app->controls.beginDrag(knob.section, knob.row, knob.index, 300, 0.5f);
            for (const float value : {0.0f, 0.13f, 0.37f, 0.5f, 0.71f, 1.0f}) {
                app->controls.setControlValue(knob.section, knob.row, knob.index, value, false);
                longer(longestLabel, app->controls.controlReadoutLabel());
                longer(longestValue, app->controls.controlReadoutValue());
            }
            app->controls.endDrag();
        }
        for (const int rate :
             {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 384000}) {
            longer(longestFormat, panel::exportFormatLine(rate));
            longer(longestRate, panel::kilohertz(rate));
        }
        texts.stands = [this](const std::string& part) { return standIn(part); };
        for (const fs::path& file : sourceFiles()) {
            const std::string source = readFile(file);
            const std::regex constant(R"re(constexpr const char\* (k\w+) = ("[^"]*");)re");
            for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end;
                 ++it) {
                const std::string literal = (*it)[2];
                texts.constants[(*it)[1]] = literal.substr(1, literal.size() - 2);
            }
        }
    }

    static void longer(std::string& kept, const std::string& candidate) {
        if (candidate.size() > kept.size()) kept = candidate;
    }

    // What a named value stands for when measured.
    std::string standIn(const std::string& part) const {
        auto has = [&](const char* name) { return part.find(name) != std::string::npos; };
        if (has("exportFormatLine")) return longestFormat;
        if (has("kilohertz")) return longestRate;
        if (has("ReadoutLabel") || has("readoutLabel")) return longestLabel;
        if (has("ReadoutValue") || has("readoutValue")) return longestValue;
        if (has("noteName")) return "C#-1";
        if (has("to_string") || has("lround") || has("slot") || has("sign")) return "127";
        if (has("midiWords")) return "MIDI " + std::string(12, 'M');  // a short name is 12 long
        if (has("shortName")) return std::string(12, 'M');
        return "";  // a name of a device, a patch, a file: the words around it must fit
    }

    // Each call of one of the openings in the source, with its first argument.
    std::vector<Said> calls(const std::regex& opening, int size = panel::kStatusMessageSize,
                            std::size_t argument = 0) const {
        std::vector<Said> found;
        for (const fs::path& file : sourceFiles()) {
            const std::string source = readFile(file);
            for (std::sregex_iterator it(source.begin(), source.end(), opening), end; it != end;
                 ++it) {
                const std::size_t open = std::size_t(it->position() + it->length() - 1);
                const std::vector<std::string> args = arguments(source, open);
                if (args.size() <= argument) continue;
                const std::size_t line =
                    std::count(source.begin(), source.begin() + it->position(), '\n') + 1;
                found.push_back(
                    {fs::relative(file, KELO_SOURCE_DIR).string() + ":" + std::to_string(line),
                     args[argument], size});
            }
        }
        return found;
    }

    Texts texts;
    std::string longestLabel;
    std::string longestValue;
    std::string longestFormat;
    std::string longestRate;
};

// The messages whose words are the panel's own from its first day, kept as they are although
// they are wider than the line: they scroll across it, whole.
const std::set<std::string> kFixedTextsThatScroll = {
    "MIDI UNAVAILABLE // RECONNECT AND PRESS MIDI", "NO MIDI INPUTS // CHECK USB OR BLUETOOTH",
    "MIDI CONNECTION FAILED // TRY AGAIN",          "EXPORT CAPTURED // CHOOSE SAVE DESTINATION",
    "EXPORT READY // CHOOSE SAVE DESTINATION",      "SAVE AS CANCELLED // EXPORT HELD IN MEMORY",
    "EXPORT FOLDER UNAVAILABLE // AUDIO HELD",      "REC ARMED // RUN + MOVE RECORDS MOTION",
    "PATCH NAME READY // PRESS SAVE TWICE",         "AUDIO EXPORT RECORDING // 000K 24BIT",
    "AUDIO EXPORT RECORDING // 000.0K 24BIT",
};

TEST_F(StatusTexts, EveryMessageFitsTheMessageLine) {
    std::vector<Said> messages;
    for (const char* opening : {R"(status\.post\()", R"(status\.hold\()", R"(StatusMessage\{)",
                                R"(said = \{)", R"(showNote\(\{)"}) {
        const std::vector<Said> found = calls(std::regex(opening));
        messages.insert(messages.end(), found.begin(), found.end());
    }
    // The sequencer's messages, made where they are returned.
    for (const Said& made : calls(std::regex(R"(return \{)"))) {
        if (made.where.rfind("panel/sequence_messages.cpp", 0) == 0) messages.push_back(made);
    }
    // Messages set without a call, and the editor's standing line.
    for (const fs::path& file : sourceFiles()) {
        const std::string source = readFile(file);
        const std::regex assigned(R"((?:status\.text|notes\.status) = ([^;]*);)");
        for (std::sregex_iterator it(source.begin(), source.end(), assigned), end; it != end;
             ++it) {
            messages.push_back({file.filename().string(), (*it)[1]});
        }
    }
    ASSERT_GT(messages.size(), 50u);
    int measured = 0;
    for (const Said& said : messages) {
        for (const std::string& text : texts.of(said.expression)) {
            if (text.empty()) continue;  // a message handed on from elsewhere
            ++measured;
            if (kFixedTextsThatScroll.count(text) != 0) continue;
            EXPECT_TRUE(panel::fitsStatusScreen(text, said.size))
                << said.where << ": \"" << text << "\" is "
                << panel::textWidth(text, panel::glyphScale(said.size))
                << " pixels wide; the line holds "
                << panel::kStatusScreenRight - panel::kStatusTextLeft;
        }
    }
    EXPECT_GT(measured, 50);
}

TEST_F(StatusTexts, EveryLineOfThePagesFitsTheStatusScreen) {
    // row(y, text, colour, size, most characters) in the status screen's drawing.
    const std::string source = readFile(fs::path(KELO_SOURCE_DIR) / "panel/screens.cpp");
    const std::regex opening(R"(\brow\()");
    int lines = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), opening), end; it != end; ++it) {
        const std::vector<std::string> args =
            arguments(source, std::size_t(it->position() + it->length() - 1));
        if (args.size() != 5 || !std::isdigit(static_cast<unsigned char>(args[3][0]))) continue;
        const int size = std::stoi(args[3]);
        for (const std::string& text : texts.of(args[1])) {
            ++lines;
            EXPECT_TRUE(panel::fitsStatusScreen(text, size))
                << "\"" << text << "\" at size " << size << " is "
                << panel::textWidth(text, panel::glyphScale(size)) << " pixels wide";
        }
    }
    EXPECT_GT(lines, 25);
}

TEST_F(StatusTexts, TheSequencerScreensLinesFitIt) {
    const std::string source = readFile(fs::path(KELO_SOURCE_DIR) / "panel/screens.cpp");
    const SDL_Rect screen = app::kSequencerScreen;
    int lines = 0;
    // drawStyledText(target, x, y, text, colour, size, ...) from x; drawCenteredText(x, y, text,
    // colour, size, ...) either side of x.
    for (const auto& [pattern, centred] :
         {std::pair{R"(drawStyledText\()", false}, std::pair{R"(drawCenteredText\()", true}}) {
        const std::regex opening(pattern);
        for (std::sregex_iterator it(source.begin(), source.end(), opening), end; it != end; ++it) {
            const std::vector<std::string> args =
                arguments(source, std::size_t(it->position() + it->length() - 1));
            const std::size_t shift = centred ? 0 : 1;
            if (args.size() < 5 + shift) continue;
            const std::string& x = args[shift];
            const std::string& y = args[shift + 1];
            const std::string& size = args[shift + 4];
            if (!std::isdigit(static_cast<unsigned char>(x[0])) ||
                !std::isdigit(static_cast<unsigned char>(y[0])) ||
                !std::isdigit(static_cast<unsigned char>(size[0])) || std::stoi(y) < screen.y) {
                continue;  // the status screen's, or placed by a computed position
            }
            const int width = longestWidth(texts.of(args[shift + 2]), std::stoi(size));
            const int left = std::stoi(x);
            ++lines;
            if (centred) {
                EXPECT_LE(width / 2, std::min(left - screen.x, screen.x + screen.w - left))
                    << args[shift + 2];
            } else {
                EXPECT_LE(left + width, screen.x + screen.w) << args[shift + 2];
            }
        }
    }
    EXPECT_GE(lines, 7);
}

}  // namespace
