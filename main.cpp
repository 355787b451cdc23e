// Kelo VA entry point. The command line is read first: --help, --version, --render and
// --restore-factory do their work and end without opening a window or an audio device.
// Otherwise one application object runs from start to end; exit code 1 when start-up fails or
// the program stops on an error, else what the main loop returns.
#include <csignal>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/files/factory_bank.h"
#include "app/files/program_files.h"
#include "app/shell/va_app.h"
#include "cli/command_line.h"
#include "cli/performance_render.h"

namespace {

int render(const cli::CommandLine& line) {
    cli::RenderRequest request;
    request.input = line.input;
    request.output = line.output;
    request.loops = line.loops;
    request.rate = line.rate;
    request.scale = line.scale;
    request.mapping = line.mapping;
    const cli::RenderOutcome outcome = cli::renderPerformance(request);
    if (outcome.result != cli::RenderResult::Rendered) {
        std::cerr << "kelo-va: " << outcome.message << '\n';
        return cli::kExitFailure;
    }
    std::cout << "kelo-va: " << outcome.message << '\n';
    return cli::kExitOk;
}

std::string slotList(const std::vector<int>& slots) {
    std::string text;
    for (const int slot : slots)
        text += (text.empty() ? "" : ", ") + std::to_string(slot + 1);
    return text;
}

int restoreFactory() {
    const std::filesystem::path bank = app::findFactoryBank();
    if (bank.empty()) {
        std::cerr << "kelo-va: the factory performances were not found\n";
        return cli::kExitFailure;
    }
    const std::filesystem::path folder = app::userDirectory("Patches");
    const app::FactoryFill fill = app::fillEmptySlots(bank, folder);
    if (fill.folderFailed) {
        std::cerr << "kelo-va: cannot make the patch folder " << folder << '\n';
        return cli::kExitFailure;
    }
    if (fill.filled.empty()) {
        std::cout << "kelo-va: no slot was empty; nothing restored in " << folder.string() << '\n';
    } else {
        std::cout << "kelo-va: restored " << fill.filled.size()
                  << " factory performances into empty slots " << slotList(fill.filled) << " of "
                  << folder.string() << '\n';
    }
    if (!fill.kept.empty()) std::cout << "kelo-va: kept slots " << slotList(fill.kept) << '\n';
    if (!fill.skipped.empty() || !fill.failed.empty()) {
        std::cerr << "kelo-va: could not restore slots "
                  << slotList(fill.skipped.empty() ? fill.failed : fill.skipped) << '\n';
        return cli::kExitFailure;
    }
    return cli::kExitOk;
}

app::AudioChoice audioChoice(const cli::CommandLine& line) {
    app::AudioChoice choice;
    switch (line.audio) {
        case cli::AudioOutput::Auto:
            choice.backend = app::AudioBackend::Auto;
            break;
        case cli::AudioOutput::Jack:
            choice.backend = app::AudioBackend::Jack;
            break;
        case cli::AudioOutput::Sdl:
            choice.backend = app::AudioBackend::Sdl;
            break;
    }
    choice.connect = line.connectAudio;
    return choice;
}

int play(const app::AudioChoice& choice) {
    // The application embeds the engine and its motion lanes: too large for the stack. It lives
    // outside the guard below, so its destructor (which saves a held recording and the session)
    // always runs.
    auto app = std::make_unique<app::VaApp>();
    try {
        if (!app->initialize(choice)) return 1;
        return app->run();
    } catch (const std::exception& error) {
        SDL_Log("Kelo VA stopped on an error: %s", error.what());
    } catch (...) {
        SDL_Log("Kelo VA stopped on an unknown error");
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit makes a write fail instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const cli::CommandLine line =
        cli::parseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    switch (line.action) {
        case cli::Action::Help:
            std::cout << cli::helpText();
            return cli::kExitOk;
        case cli::Action::Version:
            std::cout << cli::versionText();
            return cli::kExitOk;
        case cli::Action::UsageError:
            std::cerr << cli::usageErrorText(line.error);
            return cli::kExitUsage;
        case cli::Action::Render:
            return render(line);
        case cli::Action::RestoreFactory:
            return restoreFactory();
        case cli::Action::Play:
            break;
    }
    if (line.verbose) SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_DEBUG);
    return play(audioChoice(line));
}
