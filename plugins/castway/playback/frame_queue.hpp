#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "castway/playback/media_frame.hpp"

namespace tindral::plugin {

/// Carries frames from the decode thread to the frame thread, and their memory back again.
class FrameQueue {
public:
    /// A frame to write into; it has the memory of a used one if there is any.
    MediaFrame take_spare();
    void push(MediaFrame frame);

    /// Drops the frames that are more than 0.1 s late at `position`. Then moves the next into
    /// `shown`, if it is due within `lead` seconds, and says whether it did.
    bool present(double position, double lead, std::optional<MediaFrame>& shown);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<MediaFrame> frames_;
    std::vector<MediaFrame> spares_;
};

}  // namespace tindral::plugin
