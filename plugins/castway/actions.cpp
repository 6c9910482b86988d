/*
 * Supplies the plugin's command table, in which each entry runs through a plain function pointer
 * that takes an `ActionContext`. Small templates adapt member functions to that signature:
 * `on_plugin` requires a running plugin, and the adapters nested inside it pick a panel and call
 * one operation on it. Commands that must work or answer without a running plugin take the context
 * directly. Outcomes are reported in the host's log, not returned.
 */
#include "castway/actions.hpp"

#include <algorithm>

#include "castway/credential_actions.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

using secrets::Credential;

// Limits the log lines of one status command, not the queue.
constexpr std::size_t kListedQueueItems = 10;

// ---- What an action works on -------------------------------------------------------------------

template <void (*Action)(const sdk::Host&, CastwayPlugin&)>
void on_plugin(const ActionContext& context) {
    // A command wrapped in this ends silently while the plugin is not running.
    if (context.plugin != nullptr) {
        Action(context.host, *context.plugin);
    }
}

// The member pointer is a template argument, so each operation yields a function of its own
// without captured state. That lets it serve as the argument of `on_plugin`.
template <auto Operation>
void on_session(const sdk::Host& /*host*/, CastwayPlugin& plugin) {
    if (PanelInstance* panel = plugin.focused_or_newest_panel()) {
        (panel->session.*Operation)();
    }
}

// Like `on_session`, but it goes through the controller's playback part. Both accept a panel
// without focus, so these commands also work while the user is elsewhere.
template <auto Operation>
void on_playback(const sdk::Host& /*host*/, CastwayPlugin& plugin) {
    if (PanelInstance* panel = plugin.focused_or_newest_panel()) {
        (panel->controller.playback().*Operation)();
    }
}

// Acts on the focused panel only, without falling back to another, so that search mode does not
// open or close in a panel the user is not in.
template <auto Operation>
void on_controller(const sdk::Host& /*host*/, CastwayPlugin& plugin) {
    if (PanelInstance* panel = plugin.focused_panel()) {
        (panel->controller.*Operation)();
    }
}

template <auto Operation>
void on_open_search(const sdk::Host& /*host*/, CastwayPlugin& plugin) {
    PanelInstance* panel = plugin.focused_panel();
    // While the search is hidden, its provider and filter stay as they are.
    if (panel != nullptr && panel->search.state() != SearchState::Hidden) {
        (panel->search.*Operation)();
        // The operation went to the search directly, past the controller, which therefore has to
        // be asked for the refresh.
        panel->controller.request_refresh();
    }
}

// ---- The actions -------------------------------------------------------------------------------

void action_status(const sdk::Host& host, CastwayPlugin& plugin) {
    if (plugin.ytdlp().found) {
        host.log_info("yt-dlp status: found at " + plugin.describe_ytdlp());
    } else {
        host.log_warn("yt-dlp status: not available. " + plugin.ytdlp().error);
    }
    log_credentials_summary(host);
}

void action_open_panel(const sdk::Host& host, CastwayPlugin& plugin) {
    if (plugin.create_panel() == nullptr) {
        host.log_error("Failed to create castway panel");
    }
}

void action_open_url_clipboard(const sdk::Host& host, CastwayPlugin& plugin) {
    // A missing clipboard text becomes an empty string, and text of blanks alone is trimmed to
    // one, so both are reported as an empty clipboard.
    const std::string url(sdk::trim(sdk::or_empty(host.clipboard_get_text())));
    // Checked before a panel is looked for, so unusable text does not open one.
    if (!is_web_address(url)) {
        host.log_warn(url.empty() ? "open_url_clipboard: clipboard is empty"
                                  : "open_url_clipboard: clipboard text is not a URL");
        return;
    }
    // An existing panel is reused; one is created only when there is none. The second null check
    // thus means that creation failed.
    PanelInstance* panel = plugin.focused_or_newest_panel();
    if (panel == nullptr) {
        panel = plugin.create_panel();
    }
    if (panel == nullptr) {
        host.log_error("open_url_clipboard: failed to create panel");
        return;
    }
    host.log_info("Opening clipboard URL: " + url);
    panel->controller.playback().play_url(url);
}

// One instantiation for each credential gives the table a plain function. It needs just the host,
// so a key can be stored before the plugin runs.
template <Credential Which>
void action_set(const ActionContext& context) {
    set_credential_from_clipboard(context.host, Which);
}

template <Credential Which>
void action_clear(const ActionContext& context) {
    clear_credential(context.host, Which);
}

void action_fetch_twitch_app_token(const ActionContext& context) {
    // Unlike setting a credential, fetching needs the running plugin, because it holds the fetches
    // under way. The absence is logged, so the user learns why nothing was fetched.
    if (context.plugin == nullptr) {
        context.host.log_error("fetch_twitch_app_token: the player is not running");
        return;
    }
    fetch_twitch_token_with_clipboard(context.host, context.endpoints,
                                      context.plugin->token_fetches());
}

void action_credentials_status(const ActionContext& context) {
    log_credentials_status(context.host);
}

void action_queue_status(const sdk::Host& host, CastwayPlugin& plugin) {
    const MediaQueue& queue = plugin.services().queue;
    // `current()` is dereferenced only after this check.
    if (queue.has_current()) {
        host.log_info("Now playing: " + queue.current()->title);
    }
    host.log_info(sdk::format("Queue: %zu upcoming", queue.upcoming().size()));
    // With 25 upcoming items the line above says 25, and this loop lists those numbered 1 to 10.
    // With 3 items it stops after the third.
    for (std::size_t i = 0; i < std::min(queue.upcoming().size(), kListedQueueItems); ++i) {
        host.log_info(sdk::format("  %zu. %s", i + 1, queue.upcoming()[i].title.c_str()));
    }
}

void action_spotify_login(const sdk::Host& host, CastwayPlugin& plugin) {
    SpotifyPlaybackBackend* spotify = plugin.services().spotify.get();
    if (spotify == nullptr) {
        return;
    }
    std::string url;
    std::string error;
    // Asked first, so that repeating the command during a login does not start a second flow.
    if (spotify->oauth_in_progress()) {
        host.log_warn("Spotify OAuth flow already in progress — check your browser");
    } else if (spotify->start_oauth(&url, &error)) {
        // The flow has only begun here; the login is completed in the browser, and the command
        // does not wait for it.
        host.open_url(url);
        host.log_info("Opened browser for Spotify login — complete auth there");
    } else {
        host.log_error("Failed to start Spotify OAuth: " + error);
    }
}

void action_spotify_login_status(const ActionContext& context) {
    // Takes the context directly so that it can answer even without a plugin. The null test comes
    // first because the second operand dereferences the plugin.
    if (context.plugin == nullptr || !context.plugin->services().spotify) {
        context.host.log_info("Spotify: backend not initialized");
    } else if (context.plugin->services().spotify->is_connected()) {
        context.host.log_info("Spotify: connected");
    } else {
        context.host.log_info("Spotify: disconnected");
    }
}

void action_spotify_logout(const sdk::Host& host, CastwayPlugin& /*plugin*/) {
    // Removes the stored entry and leaves the running backend alone, which is why the message asks
    // for a restart. Only the error result counts as a failure.
    if (host.vault_delete(SpotifyPlaybackBackend::kVaultNamespace,
                          SpotifyPlaybackBackend::kVaultKey) == TINDRAL_VAULT_ERROR) {
        host.log_error("Failed to clear Spotify credentials: " + secrets::last_error(host));
    } else {
        host.log_info("Spotify credentials cleared — restart to take effect");
    }
}

// Pause, for instance, runs as `on_plugin`, which checks the plugin, then `on_session`, which
// picks the panel, then `toggle_pause` on its session. An entry without `on_plugin` has to deal
// with a null plugin itself.
constexpr ActionSpec kActions[] = {
    {"castway.status", "Show yt-dlp status", on_plugin<action_status>},
    {"castway.open_panel", "Open a castway panel", on_plugin<action_open_panel>},
    {"castway.open_url_clipboard", "Open URL from clipboard", on_plugin<action_open_url_clipboard>},
    {"castway.pause_resume", "Toggle pause/resume",
     on_plugin<on_session<&StreamSession::toggle_pause>>},
    {"castway.stop", "Stop playback", on_plugin<on_playback<&PanelPlayback::stop_stream>>},
    {"castway.reload", "Reload current URL", on_plugin<on_session<&StreamSession::reload>>},
    {"castway.quality_cycle", "Cycle quality policy",
     on_plugin<on_playback<&PanelPlayback::handle_quality_cycle>>},
    {"castway.search_open", "Open search mode",
     on_plugin<on_controller<&StreamPanelController::open_search_mode>>},
    {"castway.search_close", "Close search mode",
     on_plugin<on_controller<&StreamPanelController::close_search_mode>>},
    {"castway.search_provider_cycle", "Cycle search provider",
     on_plugin<on_open_search<&SearchSession::cycle_provider>>},
    {"castway.search_live_only_toggle", "Toggle live-only search filter",
     on_plugin<on_open_search<&SearchSession::toggle_live_only>>},
    {"castway.set_youtube_api_key", "Set YouTube API key from clipboard",
     action_set<Credential::YouTubeApiKey>},
    {"castway.set_twitch_client_id", "Set Twitch client ID from clipboard",
     action_set<Credential::TwitchClientId>},
    {"castway.set_twitch_app_access_token", "Set Twitch app access token from clipboard",
     action_set<Credential::TwitchAppAccessToken>},
    {"castway.fetch_twitch_app_token", "Fetch Twitch app token (client secret from clipboard)",
     action_fetch_twitch_app_token},
    {"castway.set_soundcloud_client_id", "Set SoundCloud client ID from clipboard",
     action_set<Credential::SoundCloudClientId>},
    {"castway.clear_youtube_api_key", "Clear YouTube API key",
     action_clear<Credential::YouTubeApiKey>},
    {"castway.clear_twitch_client_id", "Clear Twitch client ID",
     action_clear<Credential::TwitchClientId>},
    {"castway.clear_twitch_app_access_token", "Clear Twitch app access token",
     action_clear<Credential::TwitchAppAccessToken>},
    {"castway.clear_soundcloud_client_id", "Clear SoundCloud client ID",
     action_clear<Credential::SoundCloudClientId>},
    {"castway.credentials_status", "Show credential status", action_credentials_status},
    {"castway.queue_status", "Show queue contents", on_plugin<action_queue_status>},
    {"castway.spotify_login", "Log in to Spotify (opens browser for OAuth)",
     on_plugin<action_spotify_login>},
    {"castway.spotify_login_status", "Show Spotify connection status", action_spotify_login_status},
    {"castway.spotify_logout", "Clear saved Spotify credentials", on_plugin<action_spotify_logout>},
};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const ActionSpec> action_table() {
    return kActions;
}

}  // namespace tindral::plugin::castway
