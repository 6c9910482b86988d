/*
 * Checks the two borders between a plugin and its C host. Calls out go through Host, which has to
 * cope with absent operations and overlong log texts. Calls in go through generated C functions,
 * which find the object in the user data, pass on the arguments its method takes, and stop
 * exceptions.
 */
#include "sdk/host.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "sdk/callback.hpp"

namespace tindral::sdk {
namespace {

TEST(SdkHost, SkipsCallsWhenTheHostTheTableOrTheOperationIsMissing) {
    // Value-initialised, so every operation in the table is null.
    const TindralHostApi empty_table{};
    TindralHost without_table{nullptr};
    TindralHost without_operations{&empty_table};

    for (TindralHost* raw :
         {static_cast<TindralHost*>(nullptr), &without_table, &without_operations}) {
        const Host host(raw, "test");
        host.log_error("goes nowhere");
        EXPECT_FALSE(host.has(&TindralHostApi::notify));
        EXPECT_EQ(host.ui_create_panel("right", "Title", 0.5F), -1);
        EXPECT_EQ(host.vault_has("ns", "key"), TINDRAL_VAULT_ERROR);
        EXPECT_EQ(host.config_get("test"), nullptr);
    }
}

TEST(SdkHost, LogsWithThePluginIdAndCutsOnAWholeCharacter) {
    // Static because the lambda must convert to a plain function pointer and so cannot capture.
    static std::string logged;
    TindralHostApi table{};
    table.host_log_warn = [](TindralHost*, const char* source, const char* message) {
        logged = std::string(source) + ": " + message;
    };
    TindralHost raw{&table};

    // Four bytes would end inside é, which takes bytes 3 and 4, so the cut moves back to "caf".
    Host(&raw, "test", 4).log_warn("café au lait");
    EXPECT_EQ(logged, "test: caf");
}

struct Receiver {
    int row = -1;

    void on_select(int index) { row = index; }
    bool on_key(int /*panel*/, int key) const { return key == row; }
    void on_click() { throw std::runtime_error("thrown on purpose"); }
};

TEST(SdkCallback, HandsAMethodTheArgumentsThatItAsksFor) {
    Receiver receiver;
    const TindralSelectFn select = method<&Receiver::on_select>;
    const TindralKeyFn key = method<&Receiver::on_key>;

    select(7, "text", &receiver);
    // With no receiver the call is dropped; row stays 7, as the two key checks then show.
    select(8, "text", nullptr);
    EXPECT_EQ(key(nullptr, 1, 7, 0, TINDRAL_KEY_PRESS, 0, &receiver), 1);
    EXPECT_EQ(key(nullptr, 1, 8, 0, TINDRAL_KEY_PRESS, 0, &receiver), 0);
}

int throwing_init(TindralHost* /*host*/) {
    throw std::runtime_error("thrown on purpose");
}

TEST(SdkCallback, KeepsExceptionsFromTheHost) {
    Receiver receiver;
    const TindralClickFn click = method<&Receiver::on_click>;
    EXPECT_NO_THROW(click(&receiver));
    // The exception becomes a return code, as it must not unwind into C code.
    EXPECT_EQ(entry_point<throwing_init>(nullptr), TINDRAL_PLUGIN_FAILED);
}

}  // namespace
}  // namespace tindral::sdk
