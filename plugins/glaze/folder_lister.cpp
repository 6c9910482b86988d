/*
 * A worker thread sleeps until request sets wanted_, lists the folder, and leaves the result in
 * listing_ until take removes it. mutex_ guards these two and stopping_, and a new request is
 * refused until the last listing has been taken.
 */
#include "glaze/folder_lister.hpp"

#include <algorithm>

namespace glaze {

FolderLister::FolderLister(tindral::sdk::Host host, std::string dir, int most_entries)
    : host_(host), dir_(std::move(dir)), most_entries_(most_entries), thread_([this] { run(); }) {}

FolderLister::~FolderLister() {
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    wanted_changed_.notify_one();
    thread_.join();
}

Listing FolderLister::list_now() const {
    Listing entries(static_cast<std::size_t>(most_entries_));
    const int count = host_.fs_list_dir(dir_, entries.data(), most_entries_);
    // A negative count gives an empty listing, and one above most_entries_ is cut to it.
    entries.resize(static_cast<std::size_t>(std::clamp(count, 0, most_entries_)));
    return entries;
}

bool FolderLister::request() {
    {
        const std::scoped_lock lock(mutex_);
        if (wanted_ || listing_) {
            return false;
        }
        wanted_ = true;
    }
    wanted_changed_.notify_one();
    return true;
}

bool FolderLister::busy() const {
    const std::scoped_lock lock(mutex_);
    return wanted_ || listing_;
}

std::optional<Listing> FolderLister::take() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(listing_, std::nullopt);
}

void FolderLister::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wanted_changed_.wait(lock, [this] { return wanted_ || stopping_; });
        if (stopping_) {
            return;
        }
        // Listing without the lock keeps request, busy and take from waiting on a slow folder.
        lock.unlock();
        Listing entries = list_now();
        lock.lock();
        listing_ = std::move(entries);
        // Cleared under the same lock that sets listing_, so busy has no false gap between them.
        wanted_ = false;
    }
}

}  // namespace glaze
