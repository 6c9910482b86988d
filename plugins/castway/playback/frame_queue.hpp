#pragma once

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

    /// Drops the frames that are more than 0.1 s late at `position`, wherever they are in the
    /// queue.
    void drop_late(double position);
    /// Does that too. Then moves into `shown` the newest frame that is due at `position`, discards
    /// those due before it, and says whether it showed one. A frame is never shown before its time.
    bool present(double position, std::optional<MediaFrame>& shown);

    /// At 8 frames. A live input may queue up to 180, as long as they stay within 128 MiB.
    bool is_full(bool is_live) const;
    bool empty() const;
    /// The time of the earliest frame queued.
    std::optional<double> earliest() const;
    /// Also lets go of the spare memory.
    void clear();

private:
    void drop_late_locked(double position);
    /// With the queue locked. A spare keeps its memory, but hands the decoder's picture back to the
    /// decoder's pool at once.
    void recycle(MediaFrame frame);
    void recycle_range(std::deque<MediaFrame>::iterator begin,
                       std::deque<MediaFrame>::iterator end);

    mutable std::mutex queue_mutex_;
    std::deque<MediaFrame> frames_;
    std::vector<MediaFrame> spares_;
};

}  // namespace tindral::plugin
