#include "castway/playback/frame_queue.hpp"

#include <algorithm>
#include <iterator>

namespace tindral::plugin {
namespace {

constexpr double kMaxLateness = 0.1;
constexpr std::size_t kFrameLimit = 8;
constexpr std::size_t kLiveFrameLimit = 180;
constexpr std::size_t kLiveByteLimit = 128 << 20;

}  // namespace

MediaFrame FrameQueue::take_spare() {
    const std::lock_guard lock(queue_mutex_);
    if (spares_.empty()) {
        return {};
    }
    MediaFrame spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

void FrameQueue::push(MediaFrame frame) {
    const std::lock_guard lock(queue_mutex_);
    frames_.push_back(std::move(frame));
}

void FrameQueue::drop_late(double position) {
    const std::lock_guard lock(queue_mutex_);
    while (!frames_.empty() && frames_.front().pts < position - kMaxLateness) {
        spares_.push_back(std::move(frames_.front()));
        frames_.pop_front();
    }
}

bool FrameQueue::present(double position, double lead, std::optional<MediaFrame>& shown) {
    drop_late(position);
    const std::lock_guard lock(queue_mutex_);
    const auto is_due = [&](const MediaFrame& frame) { return frame.pts <= position; };
    // The newest frame whose time has come belongs on the screen, whatever the host missed: the
    // older ones would keep the picture behind the sound. Before its time a frame is shown only
    // when nothing else is due, so that the picture never runs a frame ahead.
    const auto next = std::ranges::find_if_not(frames_, is_due);
    if (next == frames_.begin() && (next == frames_.end() || next->pts > position + lead)) {
        return false;
    }
    const auto chosen = next == frames_.begin() ? next : std::prev(next);
    if (shown) {
        spares_.push_back(*std::move(shown));
    }
    shown = std::move(*chosen);
    std::move(frames_.begin(), chosen, std::back_inserter(spares_));
    frames_.erase(frames_.begin(), std::next(chosen));
    return true;
}

bool FrameQueue::is_full(bool is_live) const {
    const std::lock_guard lock(queue_mutex_);
    const std::size_t count = frames_.size();
    return count >= kFrameLimit && (!is_live || count >= kLiveFrameLimit ||
                                    count * frames_.back().rgba.size() >= kLiveByteLimit);
}

bool FrameQueue::empty() const {
    const std::lock_guard lock(queue_mutex_);
    return frames_.empty();
}

void FrameQueue::clear() {
    const std::lock_guard lock(queue_mutex_);
    frames_.clear();
}

}  // namespace tindral::plugin
