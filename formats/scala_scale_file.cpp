// The scale file's reader: the description, the count and the pitches, in that order, with
// comments anywhere between them.
#include "formats/scala_scale_file.h"

#include <memory>

#include "formats/scala_text.h"

namespace formats {

namespace {

}  // namespace

// Turns the text of a scale file into an audio::Scale and back. Reading vets the whole text first,
// then moves a single line cursor forward, skipping comments: description, count, as many pitches
// as counted, then nothing but blank lines. Errors carry the line number the cursor holds when a
// value is refused. Writing emits the same order and takes the description as it stands, so one
// that passes the control character check is needed for the text to read back.
const char* descriptionProblem(std::string_view description) {
    for (const char c : description) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            return "the description holds a control character";
        }
    }
    return nullptr;
}

bool parseScalaScale(std::string_view text, audio::Scale& scale, std::string& error) {
    error = scala::textProblem(text);
    if (!error.empty()) return false;
    // Filled separately and copied out only at the end, so a failure halfway leaves the caller's
    // scale as it was.
    auto read = std::make_unique<audio::Scale>();
    scala::Lines lines(text);
    std::string_view line;
    // Blank lines are returned too: an empty description is valid, while a blank count or pitch
    // line is an error.
    auto nextValueLine = [&]() {
        while (lines.next(line)) {
            if (!scala::isComment(line)) return true;
        }
        return false;
    };

    if (!nextValueLine()) {
        error = "the file holds no scale: it has nothing but comments";
        return false;
    }
    if (const char* problem = descriptionProblem(line)) {
        error = scala::lineError(lines.number(), problem);
        return false;
    }
    read->setDescription(line);

    if (!nextValueLine()) {
        error = "the file ends before the number of pitches";
        return false;
    }
    const int countLine = lines.number();
    const std::string_view countToken = scala::firstToken(line);
    if (countToken.empty()) {
        error = scala::lineError(countLine, "the number of pitches is missing (the line is empty)");
        return false;
    }
    std::int64_t count = 0;
    std::string why;
    if (!scala::parseInteger(countToken, 0, audio::kMaxScalePitches, "the number of pitches", count,
                             why)) {
        error = scala::lineError(countLine, why);
        return false;
    }
    // The range check above keeps the pitch index within kMaxScalePitches. A count of 0 passes and
    // skips the pitch loop.
    read->count = static_cast<std::int32_t>(count);

    for (int index = 0; index < read->count; ++index) {
        if (!nextValueLine()) {
            error = "the file ends after " + std::to_string(index) + " of the " +
                    std::to_string(count) + " pitches that line " + std::to_string(countLine) +
                    " counts";
            return false;
        }
        if (!scala::parsePitch(scala::firstToken(line), read->pitches[index], why)) {
            error = scala::lineError(lines.number(), why);
            return false;
        }
    }
    while (nextValueLine()) {
        if (!scala::isBlank(line)) {
            error = scala::lineError(lines.number(), "a value after the " + std::to_string(count) +
                                                         " pitches that line " +
                                                         std::to_string(countLine) + " counts");
            return false;
        }
    }
    scale = *read;
    return true;
}

std::string scalaScaleText(const audio::Scale& scale) {
    // A description that would read as a comment keeps a space before it.
    const std::string_view description = scale.descriptionText();
    // Comments are recognised by their first byte alone, so "!x" written bare would be skipped on
    // reading and the count line taken for the description.
    std::string text = description.substr(0, 1) == "!" ? " " : "";
    text += std::string(description) + "\n" + std::to_string(scale.count) + "\n";
    for (int index = 0; index < scale.count; ++index)
        text += scala::pitchText(scale.pitches[index]) + "\n";
    return text;
}

bool readScalaScaleFile(const std::filesystem::path& path, audio::Scale& scale,
                        std::string& error) {
    std::string text;
    return scala::readFile(path, text, error) && parseScalaScale(text, scale, error);
}

}  // namespace formats
