/*
 * Lets a source's first line through, counts those that follow, and turns the counts into
 * summaries. Windows end in due alone, so it has to be called regularly.
 */
#include "parley/net/log_fold.hpp"

#include "sdk/text.hpp"

namespace tindral::plugin::parley {
namespace {

constexpr std::string_view kOthers = "other sources";

}  // namespace

std::optional<std::string> LogFold::pass(std::string_view source, std::string line, Seconds now) {
    auto found = sources_.find(source);
    if (found == sources_.end() && sources_.size() >= kMaxSources) {
        // With 32 entries present, a new source is counted here; the shared entry itself may be
        // the 33rd.
        source = kOthers;
        found = sources_.find(source);
    }
    if (found == sources_.end()) {
        sources_.emplace(std::string(source), Source{.opened = now, .first = line});
        return line;
    }
    ++found->second.folded;
    return std::nullopt;
}

std::vector<std::string> LogFold::due(Seconds now) {
    std::vector<std::string> summaries;
    for (auto entry = sources_.begin(); entry != sources_.end();) {
        Source& source = entry->second;
        if (now - source.opened < kWindow) {
            ++entry;
        } else if (source.folded == 0) {
            // A window without folded lines ends the entry, so the source's next line is written
            // at once.
            entry = sources_.erase(entry);
        } else {
            summaries.push_back(
                sdk::format("%zu more lines from %s in the last minute, such as: %s", source.folded,
                            entry->first.c_str(), source.first.c_str()));
            // The window reopens with a count of 0, so lines that keep coming stay folded.
            source = {.opened = now, .first = std::move(source.first)};
            ++entry;
        }
    }
    return summaries;
}

}  // namespace tindral::plugin::parley
