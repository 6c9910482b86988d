/*
 * Drives a SearchSession through a real SearchManager whose providers echo the request, so the row
 * titles show which query, page and filters got through. Outcomes wait in the manager until
 * deliver hands them to the session, which lets a test cancel or change something in between. Each
 * outcome carries the generation of its request, by which a late one can be told from the current
 * one.
 */
#include <gmock/gmock.h>

#include <functional>

#include "castway/search/completions.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::castway {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Kind = SearchProviderKind;

/// Answers with two rows that repeat the request. The query "slow" waits until it is cancelled, and
/// "more fails" has a second page that does.
class EchoProvider final : public ISearchProvider {
public:
    explicit EchoProvider(Kind kind) : kind_(kind) {}

    Kind kind() const override { return kind_; }
    const char* display_name() const override { return "Echo"; }
    bool search(const SearchQuery& query, const std::string& token, const CancelFlag* cancel,
                SearchPage* page, SearchError* error) const override {
        // Holds the search open until its flag is set, so the test decides when it ends. If nobody
        // cancels, the wait runs out and the test fails.
        if (query.text == "slow") {
            EXPECT_TRUE(test::wait_until([&] { return is_cancelled(cancel); }));
        }
        // Fails only when there is a page token, so the first page succeeds and leaves rows that
        // the failure could wrongly clear.
        if (query.text == "more fails" && !token.empty()) {
            *error = {"Echo", "Broken"};
            return false;
        }
        const std::string title = query.text + token + (query.live_only ? " live" : "") +
                                  (query.library_mode ? " library" : "");
        page->items = {{.url = "first", .title = title},
                       {.url = "second", .title = "-", .playable = false}};
        // The leading space separates the token from the query in the title: "cats" and " p2" give
        // "cats p2". The second page offers no token, so a query has two pages.
        page->next_page_token = token.empty() ? " p2" : "";
        return true;
    }

private:
    Kind kind_;
};

class Searching : public testing::Test {
protected:
    // Twitch is left without a provider, which the tests of a missing provider and of cycling rely
    // on.
    Searching() {
        manager.register_provider(std::make_unique<EchoProvider>(Kind::YouTube));
        manager.register_provider(std::make_unique<EchoProvider>(Kind::SoundCloud));
        session.open();
    }

    void submit(const char* text) {
        session.set_query_text(text);
        session.submit_search();
    }

    /// Waits for this many outcomes and hands them over, the latest request's first.
    void deliver(std::size_t count = 1) {
        std::vector<SearchCompletion> all = wait_for_completions<SearchCompletion>(manager, count);
        // With the newest outcome first, an older one arrives when the session already shows its
        // successor, and would overwrite it if generations were not compared.
        latest_first(all);
        for (const SearchCompletion& outcome : all) {
            EXPECT_EQ(outcome.session_id, 7U);
            hand_to(session, outcome);
        }
    }

    std::vector<std::string> titles() const {
        std::vector<std::string> texts;
        for (const SearchResultItem& row : session.results()) {
            texts.push_back(row.title);
        }
        return texts;
    }

    // The order of these three matters. Members are destroyed from last to first, so the session
    // goes before the manager it refers to, and the manager before the log its callback writes to.
    std::vector<std::string> log;
    SearchManager manager{[this](WorkerLogLevel, const char* text) { log.emplace_back(text); }};
    SearchSession session{manager, 7};
};

TEST_F(Searching, AFurtherPageContinuesTheSubmittedQueryBelowTheSelection) {
    submit("cats");
    EXPECT_EQ(session.state(), SearchState::Searching);
    EXPECT_THAT(log, ElementsAre("Search started: session=7 gen=1 provider=YouTube"));
    deliver();
    EXPECT_EQ(session.activate_selected(), "first");
    // 99 is beyond the two rows and ends up at the last one, index 1. That row is not playable, so
    // activating it gives no address.
    session.set_selected_index(99);
    EXPECT_EQ(session.activate_selected(), "");

    session.set_query_text("dogs");
    EXPECT_TRUE(session.query_changed_since_submit());
    // The text now says "dogs", but the next page must belong to the submitted query, hence the
    // title "cats p2" below.
    session.request_next_page();
    deliver();
    EXPECT_THAT(titles(), ElementsAre("cats", "-", "cats p2", "-"));
    EXPECT_EQ(session.selected_index(), 1);

    // The second page brought no token, so this starts nothing, and the log stays at two lines for
    // two searches.
    session.request_next_page();
    session.close();
    session.open();
    EXPECT_EQ(session.state(), SearchState::Results);
    EXPECT_EQ(log.size(), 2U);
}

TEST_F(Searching, AFailedPageKeepsTheRowsAndAMissingProviderIsAnError) {
    submit("more fails");
    deliver();
    session.request_next_page();
    deliver();
    EXPECT_EQ(session.state(), SearchState::Error);
    EXPECT_THAT(titles(), ElementsAre("more fails", "-"));

    session.set_provider(Kind::Twitch);
    // Even without a provider the error comes back as a completion, so it has to be delivered. A
    // new search clears the old rows, whereas a failed further page keeps them.
    session.submit_search();
    deliver();
    EXPECT_EQ(session.last_error().message, "No search provider configured for Twitch");
    EXPECT_THAT(titles(), IsEmpty());
}

TEST_F(Searching, ANewSearchCancelsTheOldOneWhoseLateOutcomeIsDropped) {
    submit("slow");
    submit("quick");
    // The second submit cancels the first and so ends its wait. Both outcomes arrive, and the one
    // for "slow" is handed over last.
    deliver(2);
    EXPECT_THAT(titles(), ElementsAre("quick", "-"));
}

TEST_F(Searching, TheOutcomeOfACancelledSearchIsDropped) {
    const std::pair<std::function<void()>, SearchState> ways[] = {
        {[&] { session.cancel_search(); }, SearchState::Idle},
        {[&] { session.close(); }, SearchState::Hidden},
        {[&] { session.set_provider(Kind::SoundCloud); }, SearchState::Idle},
    };
    // Each pass starts from the state the last one left, so the third submits from a hidden
    // session. The cancelled outcome is still delivered and must change neither state nor rows.
    for (const auto& [cancel, state] : ways) {
        submit("slow");
        cancel();
        deliver();
        EXPECT_EQ(session.state(), state);
        EXPECT_THAT(titles(), IsEmpty());
    }
}

TEST_F(Searching, AFilterSearchesAgainOnlyWhileTheSessionIsOpen) {
    session.set_query_text("x");
    // Starts a search by itself, without submit_search, because the session is open.
    session.toggle_live_only();
    deliver();
    EXPECT_THAT(titles(), ElementsAre("x live", "-"));

    session.close();
    // While closed, only the filter changes. The next submit then carries both filters, as the
    // title "x live library" shows.
    session.toggle_library_mode();
    EXPECT_EQ(session.state(), SearchState::Hidden);
    session.submit_search();
    deliver();
    EXPECT_THAT(titles(), ElementsAre("x live library", "-"));
}

TEST_F(Searching, CyclingSkipsTheServicesWithoutAProvider) {
    session.cycle_provider();
    EXPECT_EQ(session.provider(), Kind::SoundCloud);
    session.cycle_provider();
    EXPECT_EQ(session.provider(), Kind::YouTube);
}

TEST_F(Searching, TheQueryIsEditedByWholeCharacters) {
    // These take one, two, three and four bytes in UTF-8. 0x110000 is one past the last code point
    // and must add nothing.
    for (const char32_t codepoint : {U'a', U'é', U'€', U'😀', char32_t{0x110000}}) {
        session.append_codepoint(codepoint);
    }
    // The second empty string shows that deleting from an empty query does nothing.
    for (const char* expected : {"aé€😀", "aé€", "aé", "a", "", ""}) {
        EXPECT_EQ(session.query(), expected);
        session.delete_last_codepoint();
    }
}

}  // namespace
}  // namespace tindral::plugin::castway
