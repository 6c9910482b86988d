#pragma once

#include <cstdint>
#include <deque>

#include "host/core/journal.hpp"
#include "host/desktop/theme.hpp"

namespace tindral::host {

/// Shows each notice for its time, then fades it out.
class NoticeStack {
public:
    explicit NoticeStack(const Journal& notices) : notices_(notices) {}

    /// Stacks them up from the bottom left corner of the box.
    void draw(ImDrawList& list, Rect box, float dt);

private:
    struct Shown {
        Entry notice;
        float seconds_left;
    };

    const Journal& notices_;
    std::uint64_t position_ = 0;
    std::deque<Shown> shown_;  ///< the newest first
};

}  // namespace tindral::host
