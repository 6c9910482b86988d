/*
 * Builds the argument lists for running yt-dlp and turns them into a line for the log. Each
 * argument is an element of its own, beginning with the program's path. The resolve command
 * extends the common beginning and puts the URL last.
 */
#include "castway/resolve/yt_dlp_command.hpp"

namespace tindral::plugin::castway {

std::vector<std::string> begin_ytdlp_command(const std::string& ytdlp_path,
                                             std::initializer_list<const char*> mode,
                                             bool use_browser_cookies,
                                             const std::string& cookie_browser) {
    std::vector<std::string> command{ytdlp_path};
    command.insert(command.end(), mode.begin(), mode.end());
    command.insert(command.end(), {"--no-warnings", "--no-colors"});
    // The option takes the next argument as its value, so the two are added together or not at
    // all.
    if (use_browser_cookies && !cookie_browser.empty()) {
        command.insert(command.end(), {"--cookies-from-browser", cookie_browser});
    }
    return command;
}

std::vector<std::string> build_resolve_command(const std::string& ytdlp_path,
                                               const ResolveRequest& request) {
    auto command = begin_ytdlp_command(ytdlp_path, {"--dump-single-json", "--no-playlist"},
                                       request.use_browser_cookies, request.cookie_browser);
    if (request.youtube_web_client) {
        command.insert(command.end(), {"--extractor-args", "youtube:player_client=web"});
    }
    // The URL comes from outside, and one that begins with a dash must not become an option.
    command.insert(command.end(), {"--", request.url});
    return command;
}

std::string describe_command(const std::vector<std::string>& command) {
    std::string line;
    // Carries over to the next argument: after "--cookies-from-browser", the following "firefox"
    // is written as "<redacted>", and the flag is then cleared. The option must be a whole
    // argument to match, as begin_ytdlp_command writes it.
    bool names_cookies = false;
    for (const std::string& argument : command) {
        line += line.empty() ? "" : " ";
        line += names_cookies ? "<redacted>" : argument;
        names_cookies = argument == "--cookies-from-browser" || argument == "--cookies";
    }
    return line;
}

}  // namespace tindral::plugin::castway
