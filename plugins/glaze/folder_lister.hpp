#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/host.hpp"

namespace glaze {

/// The first entries of the shader folder, as the host lists them.
using Listing = std::vector<TindralDirEntry>;

/// Lists a folder on a thread of its own: the host sorts the whole folder to find its first
/// entries, and a folder may hold any number of files.
class FolderLister {
public:
    FolderLister(tindral::sdk::Host host, std::string dir, int most_entries);
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;
    /// Waits for a listing that is under way.
    ~FolderLister();

    /// Lists the folder on the caller's thread.
    Listing list_now() const;
    /// Starts a listing; false when one is under way already, or has not been taken.
    bool request();
    /// True from a request until its listing has been taken.
    bool busy() const;
    /// The listing that has come in, if one has.
    std::optional<Listing> take();

private:
    void run();

    tindral::sdk::Host host_;
    std::string dir_;
    int most_entries_;
    mutable std::mutex mutex_;
    std::condition_variable wanted_changed_;
    bool wanted_ = false;
    bool stopping_ = false;
    std::optional<Listing> listing_;
    std::thread thread_;  ///< started last, ended first
};

}  // namespace glaze
