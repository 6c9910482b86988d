/*
 * Sets up a folder that is at once the web server's content and the first entry of PATH.
 * `add_page` writes the files that the server and the yt-dlp script hand out, and the scripts
 * leave files there that `hanging_runs` and `opened_url` read back.
 */
#include "support/streaming_site.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/files.hpp"
#include "base/json.hpp"
#include "support/clips.hpp"

namespace tindral::test {
namespace {

// The loop leaves the last argument in `target`. The hang pattern stands before the search pattern
// because the first match wins, and it covers both a search ending in ":hang" and a page ending in
// "=hang". `exec` keeps the process ID, so the number written to `hanging` is that of the sleep. A
// page URL ending in "v=tone" prints tone.json.
constexpr const char* kYtDlp = R"(cd "${0%/*}"
for target; do :; done
case $target in
    --version) echo 2025.01.01 ;;
    *[:=]hang) echo $$ >>hanging; exec sleep 600 ;;
    ytsearch*) cat hits ;;
    *) cat "${target##*=}.json" ;;
esac
)";

std::string sound_file(double seconds) {
    return std::to_string(seconds) + ".wav";
}

}  // namespace

// The order of the members matters: the folder exists before PATH and the server refer to it, and
// the server, declared last, is destroyed first, while the folder and `released_` that its handler
// uses are still there.
StreamingSite::StreamingSite()
    : path_("PATH", folder.path().string() + ":" + std::getenv("PATH")),
      server([this, serve = serve_folder(folder.path())](const auto& request, auto& response) {
          if (request.path.starts_with("/vi/stall/")) {
              std::ignore = wait_until([&] { return released_.load(); });
          }
          serve(request, response);
      }) {
    write_script(folder / "yt-dlp", kYtDlp);
    write_script(folder / "xdg-open", R"(printf %s "$1" >"${0%/*}/opened")");
}

std::string StreamingSite::add_page(const std::string& name, double seconds) {
    const std::string sound = sound_file(seconds);
    // Pages of equal length share one clip; 0.3 seconds gives 0.300000.wav.
    if (!exists(folder / sound)) {
        make_clip(folder / sound,
                  {.video_seconds = 0, .audio_seconds = seconds, .options = "-ar 8000"});
    }
    const std::string picture = "vi/" + name + "/mqdefault.jpg";
    // One pixel of #FF8010, as a bitmap: a format that the player takes and that keeps colours.
    constexpr char kHeader[] =
        "BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0"
        "\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
    // Both lengths are given, since the data holds zero bytes at which a plain C string would end.
    write_file(folder / picture,
               std::string(kHeader, sizeof kHeader - 1) + std::string("\x10\x80\xFF\0", 4));

    const Json format{
        {"format_id", "tone"}, {"url", sound_url(seconds)}, {"vcodec", "none"}, {"acodec", "pcm"}};
    write_file(folder / (name + ".json"), dump_json({{"title", name},
                                                     {"thumbnail", server.url("/" + picture)},
                                                     {"formats", {format}}}));
    // Appended, one line for each page, so a search prints every page added so far.
    std::ofstream(folder / "hits", std::ios::app)
        << dump_json({{"id", name}, {"title", name}, {"channel", "Channel of " + name}}) << '\n';
    return page_url(name);
}

std::string StreamingSite::sound_url(double seconds) const {
    return server.url("/" + sound_file(seconds));
}

std::vector<pid_t> StreamingSite::hanging_runs() const {
    std::ifstream pids(folder / "hanging");
    // Without the file the stream fails at once, and the list is empty.
    return {std::istream_iterator<pid_t>(pids), {}};
}

std::string StreamingSite::opened_url() const {
    return read_file(folder / "opened").value_or("");
}

}  // namespace tindral::test
