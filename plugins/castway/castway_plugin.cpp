/*
 * Builds the shared services, creates panels on them and runs the frame. Worker results arrive in
 * batches: tick drains each source, finds the panel by session id, and drops or delivers the
 * result according to its generation, while artwork goes into a cache that all panels share.
 * Sessions and controllers tick only after that, so they see the frame's new results. Spotify
 * joins the other providers when its connection is up, at the start or in a later frame.
 */
#include "castway/castway_plugin.hpp"

#include <algorithm>
#include <cinttypes>

#include "castway/search_setup.hpp"
#include "castway/spotify/spotify_browse_provider.hpp"
#include "castway/spotify/spotify_search_provider.hpp"
#include "castway/ui/panel_texts.hpp"
#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

// The tags end in a space because the text is joined straight on to them. The workers' log lines
// and the notes about dropped completions share them.
constexpr const char* kResolverTag = "[resolver] ";
constexpr const char* kSearchTag = "[search] ";
constexpr const char* kBrowseTag = "[browse] ";
constexpr const char* kArtworkTag = "[artwork] ";

constexpr float kPanelShare = 0.5F;
constexpr int kNoticeDurationMs = 3000;

// The callback owns copies of the host and the tag, so it does not depend on the plugin's own
// members. A level other than Info or Warn is logged as an error.
WorkerLogCallback tagged_log(const sdk::Host& host, std::string tag) {
    return [host, tag = std::move(tag)](WorkerLogLevel level, const char* text) {
        switch (level) {
            case WorkerLogLevel::Info: host.log_info(tag + text); break;
            case WorkerLogLevel::Warn: host.log_warn(tag + text); break;
            default: host.log_error(tag + text);
        }
    };
}

// Completion has to be named by the caller, as only Worker can be deduced. The batch is complete
// before the first result is handled, so anything that finishes meanwhile waits for the next
// drain.
template <class Completion, class Worker>
std::vector<Completion> take_completions(Worker& worker) {
    std::vector<Completion> completions;
    worker.drain_completions(completions);
    return completions;
}

// The pointer stays good until that panel is removed, since a list does not move its elements.
template <class Predicate>
PanelInstance* first_where(std::list<PanelInstance>& instances, Predicate predicate) {
    const auto found = std::ranges::find_if(instances, predicate);
    return found != instances.end() ? &*found : nullptr;
}

}  // namespace

// ---- Starting and stopping ---------------------------------------------------------------------

CastwayPlugin::CastwayPlugin(const sdk::Host& host, const Endpoints& endpoints)
    : host_(host),
      services_{.host = host,
                .config = ConfigStore(host),
                .search_manager = SearchManager(tagged_log(host, kSearchTag)),
                .browse_manager = BrowseManager(tagged_log(host, kBrowseTag)),
                .artwork_loader = ArtworkLoader(endpoints, tagged_log(host, kArtworkTag))} {
    // Discovery and the configuration come first, because the search providers registered below
    // are given both.
    find_ytdlp();
    config_ = services_.config.load();
    // A missing volume becomes -1 and fails the range test, so the host keeps its own setting; 0
    // passes and mutes.
    if (const float volume = config_.master_volume.value_or(-1); volume >= 0 && volume <= 1) {
        host_.audio_set_master_volume(volume);
    }
    services_.config.migrate_legacy_credentials();
    // With search turned off, the Spotify backend is not created here either, and tick then skips
    // it.
    if (config_.enable_search) {
        register_web_search_providers(host_, services_.search_manager, endpoints, ytdlp_, config_);
        start_spotify();
    }
}

CastwayPlugin::~CastwayPlugin() {
    // All falls silent and is told to end before the members' destructors wait for any of it.
    services_.artwork_loader.cancel_all();
    services_.search_manager.cancel_all();
    services_.browse_manager.cancel_all();
    token_fetches_.cancel_all();
    // Members are destroyed in reverse order of declaration, so after this body the panels go
    // before the services and the resolver that they were given.
    for (PanelInstance& instance : instances_) {
        instance.controller.playback().stop_all();
        instance.controller.unbind_callbacks();
    }
    // No panel's callback may run once the first has begun to give its objects back.
    for (PanelInstance& instance : instances_) {
        instance.controller.force_release_gl();
    }
}

void CastwayPlugin::find_ytdlp() {
    ytdlp_ = discover_and_probe_ytdlp(host_);
    // Without yt-dlp resolver_ stays empty: panels are created with a null resolver, and there are
    // no resolve completions to drain.
    if (!ytdlp_.found) {
        host_.log_error(ytdlp_.error);
        return;
    }
    host_.log_info("yt-dlp found: " + describe_ytdlp());
    resolver_.emplace(ytdlp_.path, tagged_log(host_, kResolverTag));
}

std::string CastwayPlugin::describe_ytdlp() const {
    return sdk::format("%s (version %s, source: %s, probe: %.1f ms)", ytdlp_.path.c_str(),
                       ytdlp_.version.c_str(), discovery_source_name(ytdlp_.source),
                       ytdlp_.probe_ms);
}

// ---- Spotify -----------------------------------------------------------------------------------

void CastwayPlugin::start_spotify() {
    services_.spotify = std::make_unique<SpotifyPlaybackBackend>();
    // A failed init drops the backend, so tick ignores Spotify from then on. A backend that is
    // merely not connected is kept, because follow_spotify has to notice a later login.
    if (!services_.spotify->init(host_)) {
        host_.log_error("Spotify backend init failed");
        services_.spotify.reset();
    } else if (services_.spotify->is_connected()) {
        register_spotify_providers();
    } else {
        host_.log_warn(
            "Spotify search: bridge created but not connected — run castway.spotify_login to "
            "authenticate");
    }
}

// Needs a live services_.spotify, which it dereferences unchecked. Both callers make sure of that.
void CastwayPlugin::register_spotify_providers() {
    const SpotifyPlaybackBackend& spotify = *services_.spotify;
    services_.search_manager.register_provider(
        std::make_unique<SpotifySearchProvider>(spotify.bridge()));
    host_.log_info("Spotify search: bridge provider registered");
    services_.browse_manager.register_provider(std::make_unique<SpotifyBrowseProvider>(spotify));
    host_.log_info("Spotify browse: provider registered");
    // Nothing sets this back, so a connection that is lost and regained does not register a second
    // pair of providers.
    spotify_providers_registered_ = true;
}

void CastwayPlugin::follow_spotify() {
    SpotifyPlaybackBackend& spotify = *services_.spotify;
    spotify.tick();
    // On a frame where this returns false, nothing is logged or announced, which keeps a lasting
    // state from being reported again and again.
    if (!spotify.refresh_connection_state()) {
        return;
    }
    const int state = spotify.connection_state();
    if (state == SP_CONNECTED && !spotify_providers_registered_) {
        // The providers are registered before the panels are told, so a panel that responds by
        // browsing can already find its library.
        register_spotify_providers();
        for (PanelInstance& instance : instances_) {
            instance.controller.on_spotify_connected();
        }
        host_.notify("Spotify", "Connected and ready", "info", kNoticeDurationMs, 0);
    } else if (state == SP_DISCONNECTED || state == SP_CONNECTION_LOST) {
        // The providers stay registered after a loss; the panels are only asked to refresh.
        host_.log_warn(sdk::format("Spotify connection lost (state=%d)", state));
        refresh_panels();
    }
}

// ---- Panels ------------------------------------------------------------------------------------

PanelInstance* CastwayPlugin::create_panel() {
    // Both failures return before an instance exists or a session id is used up.
    if (!host_.has(&TindralHostApi::ui_create_panel)) {
        host_.log_error("Widget panel API unavailable");
        return nullptr;
    }
    const int panel = host_.ui_create_panel("right", kPanelTitle, kPanelShare);
    if (panel < 0) {
        host_.log_error("Failed to create panel");
        return nullptr;
    }
    // Ids count up from 1 and are not reused, so a late result for a closed panel cannot reach a
    // newer one.
    const std::uint64_t session_id = next_session_id_++;
    // The instance is built in place and keeps its address in the list. The controller is
    // constructed from its sibling sessions, and the callback below captures the instance by
    // reference, so a container that moves its elements would not do here.
    PanelInstance& instance =
        instances_.emplace_back(services_, resolver_ ? &*resolver_ : nullptr, panel, session_id);
    instance.session.set_config(config_.use_browser_cookies, config_.browser_cookie_source);
    instance.session.set_quality_policy(quality_policy_from_string(config_.default_quality));
    // The counter is raised before it is stored, so a panel that has had the focus ranks above the
    // initial 0. If A, B and A again gain it, A holds 3 and B holds 2, and focused_panel falls
    // back to A.
    instance.controller.bind_callbacks(
        [this, &instance] { instance.focus_order = ++focus_counter_; });
    instance.controller.restore_ui_state(config_.sidebar_open, config_.browse_provider);
    host_.log_info(sdk::format("Created panel %d (session %" PRIu64 ", pane %d)", panel, session_id,
                               instance.pane_id));
    return &instance;
}

PanelInstance* CastwayPlugin::panel_with_keyboard() {
    return first_where(instances_, [this](const PanelInstance& instance) {
        return host_.ui_panel_has_focus(instance.controller.panel()) != 0;
    });
}

PanelInstance* CastwayPlugin::focused_or_newest_panel() {
    PanelInstance* focused = panel_with_keyboard();
    // The condition covers both tests before the question mark. In an empty list focused is null
    // and is returned as such, so back() is not reached without an element.
    return focused != nullptr || instances_.empty() ? focused : &instances_.back();
}

PanelInstance* CastwayPlugin::focused_panel() {
    PanelInstance* focused = panel_with_keyboard();
    // Among equals max_element returns the first, so if no panel has ever had the focus, the
    // oldest is chosen, where focused_or_newest_panel would take the newest.
    return focused != nullptr || instances_.empty()
               ? focused
               : &*std::ranges::max_element(instances_, {}, &PanelInstance::focus_order);
}

// A panel whose host cannot report panes holds -1, so looking up a non-negative pane passes over
// it.
PanelInstance* CastwayPlugin::find_instance_by_pane_id(int pane) {
    return first_where(instances_,
                       [&](const PanelInstance& instance) { return instance.pane_id == pane; });
}

void CastwayPlugin::refresh_panels() {
    for (PanelInstance& instance : instances_) {
        instance.controller.request_refresh();
    }
}

// ---- A frame -----------------------------------------------------------------------------------

void CastwayPlugin::tick(double dt) {
    // Runs ahead of the drains, so providers that become available in this frame are registered
    // before any results are delivered.
    if (services_.spotify) {
        follow_spotify();
    }
    drain_and_dispatch_completions();
    drain_and_dispatch_search_completions();
    drain_and_dispatch_browse_completions();
    drain_and_dispatch_artwork_completions();
    store_fetched_twitch_tokens(host_, token_fetches_);

    for (PanelInstance& instance : instances_) {
        instance.session.tick(dt);
    }
    // The queue is shared, so only one panel may move it on.
    if (PanelInstance* focused = focused_panel()) {
        focused->controller.playback().auto_advance_check();
    }
    for (PanelInstance& instance : instances_) {
        instance.controller.tick();
    }
    // Closed panels go last, when no loop is walking the list and no pointer from focused_panel is
    // still needed. Results that come in for them later are dropped by find_owner.
    instances_.remove_if(
        [](const PanelInstance& instance) { return instance.controller.closed(); });
}

void CastwayPlugin::drain_and_dispatch_completions() {
    if (!resolver_) {
        return;
    }
    for (const auto& done : take_completions<ResolveCompletion>(*resolver_)) {
        PanelInstance* owner = find_owner(kResolverTag, done.session_id);
        // The null test must stay first, since the generation is read through owner. It is read
        // anew for each result, so a change made while handling one counts for the next.
        if (owner == nullptr || !is_current(kResolverTag, {done.session_id, done.generation},
                                            owner->session.generation())) {
            continue;
        }
        if (done.is_error) {
            owner->session.on_resolve_error(done.error);
        } else {
            owner->session.on_resolve_complete(done.source);
        }
        owner->controller.request_refresh();
    }
}

void CastwayPlugin::drain_and_dispatch_search_completions() {
    for (const auto& done : take_completions<SearchCompletion>(services_.search_manager)) {
        PanelInstance* owner = find_owner(kSearchTag, done.session_id);
        // The panel's search counts its own generations, apart from those of its stream session,
        // although both share the session id that find_owner looks for.
        if (owner == nullptr || !is_current(kSearchTag, {done.session_id, done.generation},
                                            owner->search.generation())) {
            continue;
        }
        if (done.failed) {
            host_.log_warn(kSearchTag + done.error.provider + ": " + done.error.message + " (" +
                           done.error.detail + ")");
            owner->search.on_search_error(done.error, done.generation);
        } else {
            owner->search.on_search_complete(done.page, done.generation);
        }
        owner->controller.request_refresh();
    }
}

void CastwayPlugin::drain_and_dispatch_browse_completions() {
    for (const auto& done : take_completions<BrowseCompletion>(services_.browse_manager)) {
        // No generation is checked here: the controller gets the whole completion, and BrowseState
        // compares the number in on_complete and on_error. A failure is therefore logged even when
        // it is out of date.
        if (PanelInstance* owner = find_owner(kBrowseTag, done.session_id)) {
            if (done.failed) {
                host_.log_warn(kBrowseTag + done.error.provider + ": " + done.error.message);
            }
            owner->controller.on_browse_complete(done);
        }
    }
}

void CastwayPlugin::drain_and_dispatch_artwork_completions() {
    // The loop variable is not const, so that the artwork can be moved into the cache. Artwork is
    // stored by URL and has no owning session, so every panel is asked to refresh.
    for (auto& done : take_completions<ArtworkCompletion>(services_.artwork_loader)) {
        if (done.ok) {
            services_.artwork_cache.insert(done.url, std::move(done.artwork));
        } else {
            // A failure is recorded under its URL too, and the panels refresh for it just as they
            // do for a success.
            services_.artwork_cache.mark_failed(done.url);
        }
        refresh_panels();
    }
}

PanelInstance* CastwayPlugin::find_owner(const char* tag, std::uint64_t session_id) {
    PanelInstance* owner = first_where(instances_, [&](const PanelInstance& instance) {
        return instance.session.session_id() == session_id;
    });
    if (owner == nullptr) {
        host_.log_info(
            sdk::format("%sDropping completion for destroyed session %" PRIu64, tag, session_id));
    }
    return owner;
}

// Only an equal generation passes. If a session is at 5, a result from 4 is logged and refused,
// even if nothing newer has arrived yet.
bool CastwayPlugin::is_current(const char* tag, WorkerKey completion,
                               std::uint64_t generation) const {
    if (completion.generation != generation) {
        host_.log_info(sdk::format("%sDropping stale completion: session %" PRIu64 " gen %" PRIu64
                                   " (current %" PRIu64 ")",
                                   tag, completion.session_id, completion.generation, generation));
    }
    return completion.generation == generation;
}

}  // namespace tindral::plugin::castway
