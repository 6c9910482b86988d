/*
 * Drives the browse state with a small made-up library and checks which rows it shows and what
 * ends up in the cache. Fetches run through the manager, and their answers reach the state only
 * when a test delivers them, so it can move on while one is under way. Each answer carries the
 * generation of its fetch, by which the state tells late answers from the current one. Time in the
 * cache stands still unless a test moves it.
 */
#include <gmock/gmock.h>

#include <functional>

#include "castway/browse/browse_state.hpp"
#include "castway/search/completions.hpp"

namespace tindral::plugin::castway {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using Kind = SearchProviderKind;

/// A root list of "A" and "B". Each node has two pages of one row, but "broken", which has none.
class TreeProvider final : public IBrowseProvider {
public:
    Kind kind() const override { return Kind::Spotify; }
    const char* display_name() const override { return "Tree"; }
    bool supports_browse() const override { return true; }
    bool get_root(const CancelFlag*, BrowsePage* page, BrowseError*) const override {
        page->items = {{.id = "A"}, {.id = "B"}};
        return true;
    }
    // An empty token asks for the first page: "A" gives row "A1", more to come and the token "2".
    // That token gives "A2" and no further page. The error is filled in every time but only counts
    // when false is returned.
    bool get_children(const std::string& node, const std::string& token, const CancelFlag*,
                      BrowsePage* page, BrowseError* error) const override {
        *page = {{{.id = node + (token.empty() ? "1" : token)}},
                 node,
                 "List " + node,
                 token.empty(),
                 token.empty() ? "2" : ""};
        *error = {"Tree", "Broken"};
        return node != "broken";
    }
};

class Browsing : public testing::Test {
protected:
    Browsing() { manager.register_provider(std::make_unique<TreeProvider>()); }

    /// Waits for this many answers and hands them over, the latest fetch's first.
    void deliver(std::size_t count = 1) {
        // Handling the newest answer first is the harder order, since the older ones then arrive
        // last and could overwrite it.
        std::vector<BrowseCompletion> all = wait_for_completions<BrowseCompletion>(manager, count);
        latest_first(all);
        for (const BrowseCompletion& answer : all) {
            answer.failed ? state.on_error(answer.error, answer.generation)
                          : state.on_complete(answer.page, answer.generation);
        }
    }

    // Waits for exactly one answer, so it suits only a node that has to be fetched. One served
    // from the cache would send none.
    void open(const char* node) {
        state.load_children(node);
        deliver();
    }

    static std::vector<std::string> ids(const std::vector<BrowseItem>& items) {
        std::vector<std::string> texts;
        std::ranges::transform(items, std::back_inserter(texts), &BrowseItem::id);
        return texts;
    }

    // The cache reads this clock through its function, and the state refers to the manager and the
    // cache, so the order of these members matters.
    std::chrono::steady_clock::time_point now;
    BrowseCache cache{[this] { return now; }};
    BrowseManager manager{nullptr};
    BrowseState state{manager, cache, 7};
};

TEST_F(Browsing, GoingBackFromAnyNodeLeadsToTheRootList) {
    state.load_root();
    deliver();
    // Two steps down in a list of two rows must stop at the last row, which has index 1.
    state.move_selection_down();
    state.move_selection_down();
    EXPECT_EQ(state.selection(), 1);
    open("A");
    // Opened straight from "A", yet going back leads to the root list and not to "A".
    open("B");
    EXPECT_THAT(ids(state.items()), ElementsAre("B1"));
    EXPECT_EQ(state.node_title(), "List B");
    EXPECT_THAT(ids(state.root_items()), ElementsAre("A", "B"));

    state.go_back();
    EXPECT_THAT(ids(state.items()), ElementsAre("A", "B"));
    EXPECT_FALSE(state.in_children());
    EXPECT_FALSE(state.has_more());
}

TEST_F(Browsing, FurtherPagesGatherAndComeFromTheCacheForFiveMinutes) {
    open("A");
    state.load_more();
    // Ignored while the first request is under way, so only one answer comes and "A2" appears
    // once.
    state.load_more();
    deliver();
    EXPECT_THAT(ids(state.items()), ElementsAre("A1", "A2"));
    open("B");

    // Exactly five minutes still counts as fresh, and one millisecond more does not.
    now += 300s;
    state.load_children("A");
    EXPECT_FALSE(state.loading());
    EXPECT_THAT(ids(state.items()), ElementsAre("A1", "A2"));
    // The cached entry holds both pages. The flag must come from it and not from "B", which still
    // had a page to fetch.
    EXPECT_FALSE(state.has_more()) << "the other node's next page";

    now += 1ms;
    open("A");
    EXPECT_THAT(ids(state.items()), ElementsAre("A1")) << "a first page is no continuation";
}

TEST_F(Browsing, AFurtherPageForANodeThatWasLeftIsNeitherShownNorCached) {
    const std::pair<std::function<void()>, std::vector<std::string>> ways_out[] = {
        {[&] { state.go_back(); }, {}},
        {[&] { state.load_children("B"); }, {"B1"}},
    };
    // The root list was never loaded here, so going back shows no rows. "B" comes from the cache,
    // so the one answer to wait for is the second page of "A".
    for (const auto& [leave, shown] : ways_out) {
        // Lets the entries of the previous round expire, so that both nodes are fetched again and
        // each open has an answer to wait for.
        now += 301s;
        open("B");
        open("A");
        state.load_more();
        leave();
        deliver();
        EXPECT_EQ(ids(state.items()), shown);
        EXPECT_THAT(ids(cache.get_children(Kind::Spotify, "A")->items), ElementsAre("A1"));
    }
}

TEST_F(Browsing, OnlyTheLatestFetchCountsAndItsFailureKeepsTheRows) {
    state.load_children("broken");
    state.load_children("A");
    state.load_children("B");
    // The answer for "B" is handled first. The row of "A" and the failure of "broken" follow with
    // older generations and must change nothing.
    deliver(3);
    EXPECT_THAT(ids(state.items()), ElementsAre("B1"));
    EXPECT_FALSE(state.has_error());

    open("broken");
    EXPECT_THAT(ids(state.items()), ElementsAre("B1"));
    EXPECT_TRUE(state.has_error());
    EXPECT_FALSE(state.loading());
}

TEST_F(Browsing, AnAnswerFromBeforeAChangeOfProviderIsNeitherShownNorCached) {
    state.load_root();
    state.cycle_provider();
    // This is the root list of the provider that was just left. It must not be stored under the
    // new one either.
    deliver();
    EXPECT_EQ(state.provider(), Kind::YouTube);
    EXPECT_THAT(state.items(), IsEmpty());
    EXPECT_EQ(cache.get_root(Kind::YouTube), nullptr);

    // No provider is registered for this kind, and the fetch still ends in an answer, a failure
    // with a message for the user.
    state.load_root();
    deliver();
    EXPECT_EQ(state.error().message,
              "YouTube has no library to list here. Search it instead (press /).");
}

TEST_F(Browsing, ClearingAProviderLeavesTheOthersPages) {
    const auto twelfth = static_cast<Kind>(12);
    // Covers a root list and a node's page, which both have to go. The same node name under
    // another kind has to stay.
    cache.set_root(Kind::Twitch, {});
    cache.set_children(Kind::Twitch, "x", "", {});
    cache.set_children(twelfth, "x", "", {});
    cache.clear_provider(Kind::Twitch);
    EXPECT_EQ(cache.get_root(Kind::Twitch), nullptr);
    EXPECT_EQ(cache.get_children(Kind::Twitch, "x"), nullptr);
    EXPECT_NE(cache.get_children(twelfth, "x"), nullptr);
}

}  // namespace
}  // namespace tindral::plugin::castway
