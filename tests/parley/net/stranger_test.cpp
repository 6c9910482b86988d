// A device on a network where others lie, flood or never answer.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "parley/support/strangers.hpp"

namespace tindral::plugin::parley {
namespace {

/// The connections this network namespace has begun: each dial is one.
long tcp_active_opens() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names;
    std::string values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (names.starts_with("Tcp:")) {
            std::istringstream name_words(names);
            std::istringstream value_words(values);
            for (std::string name, value; name_words >> name && value_words >> value;) {
                if (name == "ActiveOpens") {
                    return std::stol(value);
                }
            }
        }
    }
    ADD_FAILURE() << "no TCP counters";
    return 0;
}

/// How long, in frame time, until the two are connected both ways; 10 s at most.
Seconds time_to_connect(Lan& lan, const Device& ann, const Device& bob) {
    Seconds waited{};
    while (!(ann.is_connected_to(bob) && bob.is_connected_to(ann)) && waited < Seconds(10)) {
        lan.tick();
        waited += kFrame;
    }
    return waited;
}

TEST(Strangers, DevicesThatNeverAnswerKeepNoOthersApart) {
    for (const int addresses : {1, 64}) {
        SCOPED_TRACE(addresses);
        Lan lan;
        Strangers strangers(lan);
        strangers.add_silent(64, addresses);
        strangers.add_refusing(NodeId{65}, stranger_address(0));
        Device& ann = lan.add("Ann");
        Device& bob = lan.add("Bob");
        ann.trust(bob);
        bob.trust(ann);

        EXPECT_LT(time_to_connect(lan, ann, bob), Seconds(5));
    }
}

TEST(Strangers, APortThatRefusesIsDialledLessAndLessOftenAndLoggedOnce) {
    Lan lan;
    Strangers strangers(lan);
    strangers.add_refusing(NodeId{5}, stranger_address(0));
    Device& ann = lan.add("Ann");
    // Per minute, at the host's frame rate.
    const auto activity = [&] {
        const long opens = tcp_active_opens();
        const std::size_t lines = ann.log.size();
        for (int tick = 0; tick < 60 / kFrame.count(); ++tick) {
            lan.tick();
        }
        const auto news = std::span(ann.log).subspan(lines);
        const auto status_lines = std::ranges::count_if(
            news, [](const std::string& line) { return line.starts_with("tick: "); });
        return std::pair(tcp_active_opens() - opens, std::ssize(news) - status_lines);
    };
    const auto [first_dials, first_lines] = activity();
    EXPECT_THAT(first_dials, testing::AllOf(testing::Ge(4), testing::Le(6)));
    EXPECT_EQ(ann.logged("connecting to refusing"), 1);
    EXPECT_EQ(ann.logged("does not answer"), 1);
    EXPECT_LE(first_lines, 6);
    for (int minute = 1; minute < 3; ++minute) {
        EXPECT_THAT(activity(), testing::Pair(testing::Le(1), 0)) << minute;
    }
}

}  // namespace
}  // namespace tindral::plugin::parley
