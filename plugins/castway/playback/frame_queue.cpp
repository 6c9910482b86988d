#include "castway/playback/frame_queue.hpp"

namespace tindral::plugin {
namespace {

constexpr double kMaxLateness = 0.1;

}  // namespace

MediaFrame FrameQueue::take_spare() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) {
        return {};
    }
    MediaFrame spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
}

void FrameQueue::push(MediaFrame frame) {
    const std::lock_guard lock(mutex_);
    frames_.push_back(std::move(frame));
}

bool FrameQueue::present(double position, double lead, std::optional<MediaFrame>& shown) {
    const std::lock_guard lock(mutex_);
    while (!frames_.empty() && frames_.front().pts < position - kMaxLateness) {
        spares_.push_back(std::move(frames_.front()));
        frames_.pop_front();
    }
    if (frames_.empty() || frames_.front().pts > position + lead) {
        return false;
    }
    if (shown) {
        spares_.push_back(*std::move(shown));
    }
    shown = std::move(frames_.front());
    frames_.pop_front();
    return true;
}

std::size_t FrameQueue::size() const {
    const std::lock_guard lock(mutex_);
    return frames_.size();
}

void FrameQueue::clear() {
    const std::lock_guard lock(mutex_);
    frames_.clear();
}

}  // namespace tindral::plugin
