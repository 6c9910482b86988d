/*
 * Holds the help text and turns the command line into Options in one pass that stops at the first
 * error.
 */
#include "host/desktop/options.hpp"

#include <algorithm>

namespace tindral::host {

const char* const kUsage = R"(Usage: tindral-host [--plugin ID]... [--script FILE]

Runs the Tindral plugins in a window: parley, castway, aurora, glaze and timbre.

  --plugin ID    load only this plugin, and open no panel unasked; may be repeated
  --script FILE  drive the window by commands, a JSON array on each line, and answer
                 each on standard output; - reads standard input (docs/script-mode.md)
  --help         show this text

Settings are kept in $HOME/.config/tindral, secrets in the desktop's keyring.
)";

Expected<Options, std::string> parse_options(std::span<char* const> arguments) {
    Options options;
    // The order of the branches matters: an unknown option is refused before `++next` moves to the
    // value, and the branches after that read the value. So `--plugin --help` asks for a plugin
    // named --help.
    for (auto next = arguments.begin(); next != arguments.end(); ++next) {
        const std::string option = *next;
        if (option == "--help" || option == "-h") {
            options.help = true;
        } else if (option != "--plugin" && option != "--script") {
            return unexpected("Unknown option " + option);
        } else if (++next == arguments.end()) {
            return unexpected(option + " needs a value");
        } else if (option == "--script") {
            // With several scripts the last one counts.
            options.script = *next;
        } else if (std::ranges::count(options.plugins, *next) == 0) {
            // A name given twice is kept once, at its first place.
            options.plugins.emplace_back(*next);
        }
    }
    return options;
}

}  // namespace tindral::host
