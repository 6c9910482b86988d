#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>

#include "castway/credential_actions.hpp"
#include "castway/resolve/yt_dlp_discovery.hpp"
#include "castway/resolve/yt_dlp_resolver.hpp"
#include "castway/ui/player_services.hpp"
#include "castway/ui/stream_panel_controller.hpp"

namespace tindral::plugin::castway {

/// A panel with its two sessions, which share one id.
struct PanelInstance {
    PanelInstance(PlayerServices& services, YtDlpResolver* resolver, int panel,
                  std::uint64_t session_id)
        : session(services.host, resolver, session_id),
          search(services.search_manager, session_id),
          controller(services, panel, session, search),
          pane_id(services.host.has(&TindralHostApi::panel_get_pane)
                      ? services.host.panel_get_pane(panel)
                      : -1) {}

    StreamSession session;
    SearchSession search;
    StreamPanelController controller;
    int pane_id;
    std::uint64_t focus_order = 0;  ///< the larger, the more recently it gained the focus
};

/// The player: owns what the panels share, and hands the workers' results to them once a frame.
/// Frame thread only.
class CastwayPlugin {
public:
    /// Starts with whatever is there, and logs what is missing.
    CastwayPlugin(const sdk::Host& host, const Endpoints& endpoints);
    /// Stops playback and waits for every worker. The host must still be usable.
    ~CastwayPlugin();

    void tick(double dt);

    /// Null on failure, which has been logged.
    PanelInstance* create_panel();

    /// The panel that has the keyboard or, failing that, the newest one; null when there is none.
    PanelInstance* focused_or_newest_panel();
    /// Likewise, but failing that the one that had it last.
    PanelInstance* focused_panel();
    PanelInstance* find_instance_by_pane_id(int pane);
    std::size_t panel_count() const { return instances_.size(); }
    TokenFetches& token_fetches() { return token_fetches_; }

    PlayerServices& services() { return services_; }
    const YtDlpDiscoveryResult& ytdlp() const { return ytdlp_; }
    /// Which one was found, for the log.
    std::string describe_ytdlp() const;

private:
    void find_ytdlp();
    void start_spotify();
    void register_spotify_providers();
    void follow_spotify();

    void drain_and_dispatch_completions();
    void drain_and_dispatch_search_completions();
    void drain_and_dispatch_browse_completions();
    void drain_and_dispatch_artwork_completions();
    /// Null, with a log line, when the session is gone.
    PanelInstance* find_owner(const char* tag, std::uint64_t session_id);
    /// Logs when it is not.
    bool is_current(const char* tag, WorkerKey completion, std::uint64_t generation) const;

    PanelInstance* panel_with_keyboard();
    void refresh_panels();

    sdk::Host host_;
    YtDlpDiscoveryResult ytdlp_;
    Config config_;  ///< as it was at the start
    std::optional<YtDlpResolver> resolver_;
    PlayerServices services_;
    bool spotify_providers_registered_ = false;

    std::list<PanelInstance> instances_;  ///< oldest first; all open, between frames
    std::uint64_t next_session_id_ = 1;
    std::uint64_t focus_counter_ = 0;
    TokenFetches token_fetches_;  ///< its jobs use nothing of the plugin's
};

}  // namespace tindral::plugin::castway
