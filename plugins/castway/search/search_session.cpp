/*
 * Keeps the state of one search panel and sends its requests to the shared manager. A request
 * moves the state to Searching under a new generation; the outcome comes back through
 * on_search_complete or on_search_error and is dropped if its generation is no longer current. The
 * typed query and the submitted one are kept apart, so that further pages continue the search
 * whose rows are shown.
 */
#include "castway/search/search_session.hpp"

#include <array>

#include "castway/search/selection.hpp"

namespace tindral::plugin::castway {
namespace {

constexpr bool is_continuation_byte(char byte) {
    return (byte & 0xC0) == 0x80;
}

/// Empty beyond Unicode's range.
std::string to_utf8(char32_t codepoint) {
    struct Form {
        char32_t last;
        unsigned lead_bits;
    };
    constexpr std::array<Form, 4> kForms{
        {{0x7F, 0}, {0x7FF, 0xC0}, {0xFFFF, 0xE0}, {0x10FFFF, 0xF0}}};

    std::string tail;
    char32_t rest = codepoint;
    // Each round that does not fit moves the low six bits into the tail. U+00E9 is above 0x7F, so
    // 0xA9 goes to the tail and 3 remains; it fits the second form, whose lead byte is 0xC0 | 3,
    // giving C3 A9.
    for (const Form& form : kForms) {
        if (codepoint <= form.last) {
            return static_cast<char>(form.lead_bits | rest) + tail;
        }
        tail.insert(tail.begin(), static_cast<char>(0x80 | (rest & 0x3F)));
        rest >>= 6;
    }
    return {};
}

}  // namespace

void SearchSession::open() {
    if (state_ == SearchState::Hidden) {
        state_ = resting_state();
    }
}

void SearchSession::close() {
    // Must come before Hidden is set: it acts only while the state is Searching, and it sets a
    // state itself.
    cancel_search();
    state_ = SearchState::Hidden;
}

void SearchSession::append_codepoint(char32_t codepoint) {
    query_ += to_utf8(codepoint);
}

void SearchSession::delete_last_codepoint() {
    while (!query_.empty()) {
        const char last = query_.back();
        query_.pop_back();
        // Trailing bytes are removed until a lead byte has gone too, so C3 A9 disappears as one
        // character.
        if (!is_continuation_byte(last)) {
            break;
        }
    }
}

void SearchSession::submit_search() {
    if (query_.empty()) {
        return;
    }
    if (state_ == SearchState::Searching) {
        // The generation is not raised here, since request() does so below.
        manager_.cancel(session_id_, generation_);
    }
    forget_results();
    submitted_query_ = query_;
    request("");
}

void SearchSession::request_next_page() {
    if (state_ == SearchState::Results && !next_page_token_.empty()) {
        request(next_page_token_);
    }
}

void SearchSession::cancel_search() {
    if (state_ == SearchState::Searching) {
        manager_.cancel(session_id_, generation_);
        // An outcome already on its way now carries an old generation and is ignored.
        ++generation_;
        state_ = resting_state();
    }
}

void SearchSession::toggle_live_only() {
    live_only_ = !live_only_;
    search_again();
}

void SearchSession::toggle_library_mode() {
    library_mode_ = !library_mode_;
    search_again();
}

void SearchSession::set_provider(SearchProviderKind kind) {
    if (kind == provider_) {
        return;
    }
    provider_ = kind;
    cancel_search();
    forget_results();
    submitted_query_.clear();
    // The rows are gone, so Results or Error would no longer fit; a hidden session stays hidden.
    if (state_ != SearchState::Hidden) {
        state_ = SearchState::Idle;
    }
}

void SearchSession::cycle_provider() {
    SearchProviderKind kind = cycle_search_provider(provider_);
    // Stops after one round at the latest. With only YouTube and Spotify registered, YouTube skips
    // two kinds and lands on Spotify; if no other kind has a provider, set_provider gets the
    // current one and does nothing.
    while (kind != provider_ && manager_.find_provider(kind) == nullptr) {
        kind = cycle_search_provider(kind);
    }
    set_provider(kind);
}

void SearchSession::set_selected_index(int index) {
    selected_index_ = clamp_selection(index, results_);
}

const SearchResultItem* SearchSession::selected_item() const {
    return selected_row(selected_index_, results_);
}

std::string SearchSession::activate_selected() const {
    const SearchResultItem* item = selected_item();
    return item != nullptr && item->playable ? item->url : "";
}

void SearchSession::on_search_complete(const SearchPage& page, std::uint64_t generation) {
    if (generation != generation_) {
        return;
    }
    // A first page replaces the rows and resets the selection; a further page leaves both and adds
    // to the end.
    if (!appending_) {
        forget_results();
    }
    results_.insert(results_.end(), page.items.begin(), page.items.end());
    next_page_token_ = page.next_page_token;
    state_ = SearchState::Results;
}

void SearchSession::on_search_error(const SearchError& error, std::uint64_t generation) {
    if (generation == generation_) {
        // Rows already loaded are kept, so a failed further page does not lose them.
        last_error_ = error;
        state_ = SearchState::Error;
    }
}

SearchState SearchSession::resting_state() const {
    return results_.empty() ? SearchState::Idle : SearchState::Results;
}

void SearchSession::forget_results() {
    results_.clear();
    next_page_token_.clear();
    selected_index_ = 0;
}

void SearchSession::request(const std::string& page_token) {
    appending_ = !page_token.empty();
    state_ = SearchState::Searching;
    manager_.search(provider_, {provider_, submitted_query_, live_only_, library_mode_}, page_token,
                    session_id_, ++generation_);
}

void SearchSession::search_again() {
    if (state_ != SearchState::Hidden) {
        submit_search();
    }
}

}  // namespace tindral::plugin::castway
