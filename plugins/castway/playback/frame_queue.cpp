#include "castway/playback/frame_queue.hpp"

#include <algorithm>
#include <iterator>

namespace tindral::plugin {
namespace {

constexpr double kMaxLateness = 0.1;
/// Containers round their timestamps, up as well as down.
constexpr double kRounding = 0.001;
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

void FrameQueue::recycle(MediaFrame frame) {
    frame.release_planes();
    spares_.push_back(std::move(frame));
}

void FrameQueue::push(MediaFrame frame) {
    const std::lock_guard lock(queue_mutex_);
    frames_.push_back(std::move(frame));
}

void FrameQueue::drop_late(double position) {
    const std::lock_guard lock(queue_mutex_);
    drop_late_locked(position);
}

void FrameQueue::drop_late_locked(double position) {
    // Stamps need not come in order, so the late ones are looked for everywhere.
    const auto late = std::ranges::remove_if(
        frames_, [&](const MediaFrame& frame) { return frame.pts < position - kMaxLateness; });
    recycle_range(late.begin(), late.end());
    frames_.erase(late.begin(), late.end());
}

bool FrameQueue::present(double position, std::optional<MediaFrame>& shown) {
    const std::lock_guard lock(queue_mutex_);
    drop_late_locked(position);
    // The newest frame whose time has come belongs on the screen, whatever the host missed: the
    // older ones would keep the picture behind the sound. A frame that is not due holds back none
    // of those that are, wherever it stands.
    const auto by_time = [](const MediaFrame& a, const MediaFrame& b) { return a.pts < b.pts; };
    auto chosen = frames_.end();
    for (auto frame = frames_.begin(); frame != frames_.end(); ++frame) {
        if (frame->pts <= position + kRounding &&
            (chosen == frames_.end() || !by_time(*frame, *chosen))) {
            chosen = frame;
        }
    }
    if (chosen == frames_.end()) {
        return false;
    }
    if (shown) {
        recycle(*std::move(shown));
    }
    const double shown_time = chosen->pts;
    shown = std::move(*chosen);
    frames_.erase(chosen);
    // Those that were due before it are passed over.
    const auto passed = std::ranges::remove_if(
        frames_, [&](const MediaFrame& frame) { return frame.pts <= shown_time; });
    recycle_range(passed.begin(), passed.end());
    frames_.erase(passed.begin(), passed.end());
    return true;
}

void FrameQueue::recycle_range(std::deque<MediaFrame>::iterator begin,
                               std::deque<MediaFrame>::iterator end) {
    std::for_each(begin, end, [&](MediaFrame& frame) { recycle(std::move(frame)); });
}

bool FrameQueue::is_full(bool is_live) const {
    const std::lock_guard lock(queue_mutex_);
    const std::size_t count = frames_.size();
    return count >= kFrameLimit && (!is_live || count >= kLiveFrameLimit ||
                                    count * frames_.back().bytes() >= kLiveByteLimit);
}

bool FrameQueue::empty() const {
    const std::lock_guard lock(queue_mutex_);
    return frames_.empty();
}

std::optional<double> FrameQueue::earliest() const {
    const std::lock_guard lock(queue_mutex_);
    if (frames_.empty()) {
        return std::nullopt;
    }
    return std::ranges::min_element(frames_, {}, &MediaFrame::pts)->pts;
}

void FrameQueue::clear() {
    const std::lock_guard lock(queue_mutex_);
    frames_.clear();
    spares_.clear();
}

}  // namespace tindral::plugin
