#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debug/logger.hpp"

namespace tindral::test {

/// The texts that the harness has logged since the last call. The first call starts listening.
inline std::vector<std::string> take_harness_log() {
    struct Sink : debug::LogSink {
        std::vector<std::string> texts;

        void write(const debug::LogMessage& message) override { texts.emplace_back(message.text); }
        void flush() override {}
    };
    static Sink& sink = []() -> Sink& {
        auto owned = std::make_unique<Sink>();
        Sink& lent = *owned;
        debug::TindralLogger::instance().add_sink(std::move(owned));
        return lent;
    }();
    return std::exchange(sink.texts, {});
}

}  // namespace tindral::test
