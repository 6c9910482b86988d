#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "castway/search/search_manager.hpp"

namespace tindral::plugin::castway {

/// One panel's search: the query, the filters, the rows and the selection. Frame thread only.
///
/// Starting and cancelling a request both raise the generation, and only an outcome of the current
/// one is applied.
class SearchSession {
public:
    SearchSession(SearchManager& manager, std::uint64_t session_id)
        : manager_(manager), session_id_(session_id) {}

    std::uint64_t session_id() const { return session_id_; }
    std::uint64_t generation() const { return generation_; }
    SearchState state() const { return state_; }
    SearchProviderKind provider() const { return provider_; }
    const std::string& query() const { return query_; }
    bool live_only() const { return live_only_; }
    bool library_mode() const { return library_mode_; }
    const std::vector<SearchResultItem>& results() const { return results_; }
    int selected_index() const { return selected_index_; }
    /// Means something in the state `Error` only.
    const SearchError& last_error() const { return last_error_; }

    void open();
    /// Keeps the query and the rows for the next `open`.
    void close();

    void set_query_text(std::string text) { query_ = std::move(text); }
    void append_codepoint(char32_t codepoint);
    void delete_last_codepoint();
    bool query_changed_since_submit() const { return query_ != submitted_query_; }

    void submit_search();
    /// Continues the submitted search, whatever has been typed since.
    void request_next_page();
    void cancel_search();

    /// Each searches again if the session is open.
    void toggle_live_only();
    void toggle_library_mode();

    void set_provider(SearchProviderKind kind);
    /// Moves on to the next kind that has a provider.
    void cycle_provider();

    void move_selection_up() { set_selected_index(selected_index_ - 1); }
    void move_selection_down() { set_selected_index(selected_index_ + 1); }
    void set_selected_index(int index);
    /// Null without rows.
    const SearchResultItem* selected_item() const;
    /// What to play for the selected row; empty when it cannot be played.
    std::string activate_selected() const;

    void on_search_complete(const SearchPage& page, std::uint64_t generation);
    void on_search_error(const SearchError& error, std::uint64_t generation);

private:
    SearchState resting_state() const;
    void forget_results();
    void request(const std::string& page_token);
    void search_again();

    SearchManager& manager_;
    std::uint64_t session_id_;
    std::uint64_t generation_ = 0;
    SearchState state_ = SearchState::Hidden;
    SearchProviderKind provider_ = SearchProviderKind::YouTube;
    std::string query_;
    std::string submitted_query_;
    std::vector<SearchResultItem> results_;
    std::string next_page_token_;
    int selected_index_ = 0;
    bool appending_ = false;  ///< the latest request was for a further page
    bool live_only_ = false;
    bool library_mode_ = false;
    SearchError last_error_;
};

}  // namespace tindral::plugin::castway
