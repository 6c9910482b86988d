#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.hpp"
#include "parley/protocol/ids.hpp"
#include "parley/storage/sqlite.hpp"

namespace tindral::plugin::parley {

/// The largest attachment that is sent or accepted.
inline constexpr std::uint64_t kMaxBlobSize = 16 << 20;

enum class BlobStatus : std::int32_t {
    Local = 0,     ///< made on this device: an attachment that was sent, or a preview
    Complete = 2,  ///< received in full
    Receiving = 3,
    Failed = 4,  ///< its file is gone
};

struct BlobInfo {
    BlobId id{};
    std::string local_path;
    std::string filename;
    std::string mime_type;
    std::uint64_t byte_size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t duration_ms = 0;
    std::int64_t created_at_ms = 0;
    BlobStatus status = BlobStatus::Local;

    /// Whether the file is whole, and may be shown or opened.
    bool available() const { return status == BlobStatus::Local || status == BlobStatus::Complete; }
};

/// Keeps attachments: the content of each in a file, its record in the chat database. Before
/// `init` it finds nothing and every change fails.
class BlobStore {
public:
    /// The database is borrowed.
    bool init(sql::Database& database, const std::filesystem::path& folder);

    /// By the name's extension.
    static std::string detect_mime_type(std::string_view filename);

    std::filesystem::path blob_path(BlobId id) const;
    std::optional<BlobInfo> get_info(BlobId id) const;
    bool has_blob(BlobId id) const { return get_info(id).has_value(); }
    bool update_status(BlobId id, BlobStatus status);

    /// Copies a file into the store. On failure `problem` says why.
    std::optional<BlobInfo> import_local_file(const std::filesystem::path& path);
    /// Why the last file could not be added, in words for the user.
    const std::string& problem() const { return problem_; }

    /// Copies an image file into the store as the preview of `source`, in place of an earlier one.
    std::optional<BlobInfo> create_preview_blob(BlobId source, const std::filesystem::path& image,
                                                std::string mime_type, int width, int height);
    std::optional<BlobInfo> get_preview_info(BlobId source) const;
    bool has_preview(BlobId source) const { return get_preview_info(source).has_value(); }

    /// Makes room for a peer's file. An id that is taken is refused, and its blob left alone.
    bool reserve_incoming(BlobId id, std::uint64_t byte_size, std::string mime_type,
                          std::string filename);
    /// Chunks may come in any order, but none may be empty or reach beyond the reserved size.
    bool write_chunk(BlobId id, std::uint64_t offset, std::string_view bytes);
    /// How many of the reserved bytes have been written, however the chunks overlapped.
    std::uint64_t received_bytes(BlobId id) const;
    /// Ends the writing; the blob becomes Complete only if every byte has arrived.
    bool finalize(BlobId id);
    /// Deletes the file and marks the blob Failed.
    bool fail(BlobId id);
    void close_all_pending() { pending_.clear(); }

    /// Deletes the received and the failed blobs that no stored message names, their files and
    /// their previews; with `failed_only`, just the failed ones, which nothing shows. Needs the
    /// messages in the same database; does nothing when it cannot read every one of them.
    bool forget_unnamed(bool failed_only = false);

private:
    /// A file that is being received.
    struct Pending {
        UniqueFd file;
        std::uint64_t byte_size = 0;
        std::map<std::uint64_t, std::uint64_t> written;  ///< start to end, neither touching
        std::uint64_t received = 0;                      ///< the bytes that `written` covers

        void note_written(std::uint64_t start, std::uint64_t end);
        bool whole() const;
    };

    sql::Query prepared(std::string_view sql) const;
    /// Creates the file with this content and inserts the record, or does neither.
    UniqueFd create(BlobInfo& info, std::string_view content);
    std::optional<BlobInfo> add_local(BlobInfo info, const std::filesystem::path& source);
    /// The blobs that the messages name, or nothing when they could not all be read.
    std::optional<std::set<BlobId>> named_blobs() const;
    /// Deletes the records of the blob and its preview, and adds their files to `files`.
    bool forget(BlobId id, std::vector<std::filesystem::path>& files);

    sql::Database* database_ = nullptr;
    std::filesystem::path folder_;
    std::map<BlobId, Pending> pending_;
    std::string problem_;
};

}  // namespace tindral::plugin::parley
