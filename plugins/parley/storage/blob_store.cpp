/*
 * Stores attachments as files in one folder, each described by a row in the blobs table. Local
 * files and previews are copied in whole by add_local. Incoming ones start with reserve_incoming,
 * grow by write_chunk in any order, and end with finalize or fail; in between, pending_ holds the
 * open file and the ranges written so far. forget_unnamed deletes ended blobs that no message
 * refers to. init must come first, since it supplies the database and the folder.
 */
#include "parley/storage/blob_store.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/files.hpp"
#include "parley/protocol/content_parts.hpp"
#include "parley/protocol/message.hpp"
#include "parley/storage/paths.hpp"

namespace tindral::plugin::parley {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema = R"(
    CREATE TABLE IF NOT EXISTS blobs (
        id            INTEGER PRIMARY KEY,
        local_path    TEXT    NOT NULL,
        filename      TEXT    NOT NULL DEFAULT '',
        mime_type     TEXT    NOT NULL,
        byte_size     INTEGER NOT NULL,
        width         INTEGER NOT NULL DEFAULT 0,
        height        INTEGER NOT NULL DEFAULT 0,
        duration_ms   INTEGER NOT NULL DEFAULT 0,
        created_at_ms INTEGER NOT NULL,
        status        INTEGER NOT NULL);
    CREATE TABLE IF NOT EXISTS blob_previews (
        source_blob_id  INTEGER PRIMARY KEY,
        preview_blob_id INTEGER NOT NULL,
        created_at_ms   INTEGER NOT NULL))";

constexpr std::pair<std::string_view, const char*> kMimeTypes[] = {
    {".png", "image/png"},       {".jpg", "image/jpeg"},      {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},       {".webp", "image/webp"},     {".bmp", "image/bmp"},
    {".svg", "image/svg+xml"},   {".pdf", "application/pdf"}, {".txt", "text/plain"},
    {".zip", "application/zip"},
};

/// Scattered one-byte chunks would otherwise cost far more memory than the file has bytes.
constexpr std::size_t kMaxSeparateRanges = 4096;

/// Only these can name a blob, and only a few messages carry one.
constexpr const char* kMessagesWithBlobs = R"(
    SELECT payload_json FROM messages WHERE instr(payload_json, '_id"') > 0)";

/// Calls `use` with the record's members in the order of the table's columns.
template <class Info, class Use>
bool with_columns(Info& b, Use use) {
    // SELECT * and the INSERT in create both rely on this order, so it must change together with
    // kSchema.
    return use(b.id, b.local_path, b.filename, b.mime_type, b.byte_size, b.width, b.height,
               b.duration_ms, b.created_at_ms, b.status);
}

}  // namespace

bool BlobStore::init(sql::Database& database, const fs::path& folder) {
    if (!database.is_open()) {
        return false;
    }
    // Only the address is kept, so the database must outlive this store.
    database_ = &database;
    folder_ = folder;
    make_folders(folder);
    return database.exec(kSchema);
}

sql::Query BlobStore::prepared(std::string_view sql) const {
    return database_ != nullptr ? database_->prepared(sql) : sql::Query(nullptr);
}

std::string BlobStore::detect_mime_type(std::string_view filename) {
    std::string lowered(filename);
    for (char& c : lowered) {
        // Only ASCII letters are lowered, whatever the locale: "Photo.JPG" matches ".jpg" and
        // gives image/jpeg. The content is not looked at, and an unlisted ending gets the general
        // type.
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const auto& [extension, type] : kMimeTypes) {
        if (lowered.ends_with(extension)) {
            return type;
        }
    }
    return "application/octet-stream";
}

// The name comes from the id alone. A file name that a peer announces goes into the record and has
// no influence on the path.
fs::path BlobStore::blob_path(BlobId id) const {
    return folder_ / ("blob_" + to_string(id));
}

std::optional<BlobInfo> BlobStore::get_info(BlobId id) const {
    BlobInfo info;
    const bool found = with_columns(info, [&](auto&... all) {
        return prepared("SELECT * FROM blobs WHERE id = ?1").bind(id).read_row(all...);
    });
    return found ? std::optional(std::move(info)) : std::nullopt;
}

bool BlobStore::update_status(BlobId id, BlobStatus status) {
    return prepared("UPDATE blobs SET status = ?1 WHERE id = ?2").bind(status, id).run();
}

// The file is made first, then filled, then recorded, so that a row is not added for content that
// failed to reach the disk. Fills in the path and the time of `info`, and returns the open file,
// or an empty descriptor on failure.
UniqueFd BlobStore::create(BlobInfo& info, std::string_view content) {
    if (database_ == nullptr) {
        return {};
    }
    info.local_path = blob_path(info.id);
    info.created_at_ms = wall_clock_ms();

    // O_EXCL makes this fail when the file exists, so a repeated id cannot overwrite an earlier
    // blob's content.
    UniqueFd file = open_file(info.local_path, O_WRONLY | O_CREAT | O_EXCL);
    const auto insert = [this](const auto&... all) {
        return prepared("INSERT INTO blobs VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
            .bind(all...)
            .run();
    };
    if (!file) {
        // The name may be taken by a blob that is already here: that file is not ours to remove.
        problem_ = reason_of(errno);
        return {};
    }
    // From here on the file was made by this call, so both failures fall through to the unlink
    // below.
    if (!write_all(file, content)) {
        problem_ = reason_of(errno);
    } else if (!with_columns(info, insert)) {
        problem_ = database_->problem();
    } else {
        return file;
    }
    ::unlink(info.local_path.c_str());
    return {};
}

std::optional<BlobInfo> BlobStore::add_local(BlobInfo info, const fs::path& source) {
    const std::optional<std::string> content = read_file(source);
    if (!content) {
        problem_ = reason_of(errno);
        return std::nullopt;
    }
    info.id = random_id<BlobId>();
    // The size is that of the bytes read, so the record matches the copy even if the source
    // changes meanwhile.
    info.byte_size = content->size();
    // Only success matters here: the descriptor that create returns closes at the end of this
    // statement.
    return create(info, *content) ? std::optional(std::move(info)) : std::nullopt;
}

std::optional<BlobInfo> BlobStore::import_local_file(const fs::path& path) {
    const std::string name(last_path_component(path.native()));
    return add_local({.filename = name, .mime_type = detect_mime_type(name)}, path);
}

std::optional<BlobInfo> BlobStore::create_preview_blob(BlobId source, const fs::path& image,
                                                       std::string mime_type, int width,
                                                       int height) {
    std::optional<BlobInfo> preview = add_local({.filename = "preview.jpg",
                                                 .mime_type = std::move(mime_type),
                                                 .width = width,
                                                 .height = height},
                                                image);
    const bool linked =
        preview && prepared("INSERT OR REPLACE INTO blob_previews VALUES (?1, ?2, ?3)")
                       .bind(source, preview->id, preview->created_at_ms)
                       .run();
    return linked ? preview : std::nullopt;
}

std::optional<BlobInfo> BlobStore::get_preview_info(BlobId source) const {
    BlobId preview{};
    const bool linked =
        prepared("SELECT preview_blob_id FROM blob_previews WHERE source_blob_id = ?1")
            .bind(source)
            .read_row(preview);
    return linked ? get_info(preview) : std::nullopt;
}

bool BlobStore::reserve_incoming(BlobId id, std::uint64_t byte_size, std::string mime_type,
                                 std::string filename) {
    BlobInfo info{.id = id,
                  .filename = std::move(filename),
                  .mime_type = std::move(mime_type),
                  .byte_size = byte_size,
                  .status = BlobStatus::Receiving};
    // The file starts empty while the record already gives the announced size. An id that is
    // already in use fails here, and the blob that has it stays as it is.
    UniqueFd file = create(info, {});
    return file && pending_.emplace(id, Pending{std::move(file), byte_size}).second;
}

bool BlobStore::write_chunk(BlobId id, std::uint64_t offset, std::string_view bytes) {
    const auto found = pending_.find(id);
    if (found == pending_.end() || bytes.empty()) {
        return false;
    }
    Pending& blob = found->second;
    // Subtracting avoids offset + size, which could wrap around. Of 100 bytes, a chunk at 90 may
    // bring 10 but not 11, and an offset above 100 fails before the subtraction.
    const bool fits = offset <= blob.byte_size && bytes.size() <= blob.byte_size - offset;
    // The tests run from left to right, so a chunk that does not fit or comes past the limit of
    // ranges leaves the file untouched.
    if (!fits || blob.written.size() >= kMaxSeparateRanges ||
        ::lseek(blob.file.get(), static_cast<off_t>(offset), SEEK_SET) < 0 ||
        !write_all(blob.file, bytes)) {
        return false;
    }
    // Noted only after the write succeeded, so that finalize does not count bytes that are missing
    // from the file.
    blob.note_written(offset, offset + bytes.size());
    return true;
}

bool BlobStore::finalize(BlobId id) {
    // The entry leaves pending_ whatever the outcome, and its file closes on return. A blob with
    // gaps answers false, keeps its status and takes no more chunks.
    const auto blob = pending_.extract(id);
    return blob && blob.mapped().whole() && update_status(id, BlobStatus::Complete);
}

bool BlobStore::fail(BlobId id) {
    if (database_ == nullptr) {
        return false;
    }
    // This closes the file if it is still open, so that the unlink frees its space. The row stays,
    // marked Failed, until forget_unnamed removes it.
    pending_.erase(id);
    ::unlink(blob_path(id).c_str());
    return update_status(id, BlobStatus::Failed);
}

bool BlobStore::forget_unnamed(bool failed_only) {
    if (database_ == nullptr) {
        return false;
    }
    sql::Transaction transaction(*database_);
    const std::optional<std::set<BlobId>> named = named_blobs();
    // When the names cannot be read in full, nothing is deleted, as a blob still in use might look
    // unnamed.
    if (!named) {
        return false;
    }
    std::vector<BlobId> unnamed;
    sql::Query ended = prepared("SELECT id FROM blobs WHERE status IN (?1, ?2)");
    // With failed_only both parameters are Failed; otherwise Complete blobs are listed too. Blobs
    // still Receiving are not listed in either case.
    ended.bind(failed_only ? BlobStatus::Failed : BlobStatus::Complete, BlobStatus::Failed);
    for (BlobId id{}; ended.read_row(id);) {
        if (!named->contains(id) && !pending_.contains(id)) {
            unnamed.push_back(id);
        }
    }
    // The loop ends the same way after the last row and after an error; only this tells them
    // apart.
    if (ended.failed()) {
        return false;
    }
    // The files go once the records are gone for good: a file without a record harms nobody.
    std::vector<fs::path> files;
    // The ids were gathered beforehand, so no row is deleted from under the query that lists them.
    for (const BlobId id : unnamed) {
        if (!forget(id, files)) {
            return false;
        }
    }
    if (!transaction.commit()) {
        return false;
    }
    for (const fs::path& file : files) {
        ::unlink(file.c_str());
    }
    return true;
}

std::optional<std::set<BlobId>> BlobStore::named_blobs() const {
    std::set<BlobId> named;
    sql::Query messages = prepared(kMessagesWithBlobs);
    for (std::string json; messages.read_row(json);) {
        const std::optional<std::vector<ContentPart>> parts = decode_content_parts(json);
        // One message that cannot be decoded voids the whole answer, since it might name any blob.
        // That differs from an empty set, which means that no message names one.
        if (!parts) {
            return std::nullopt;
        }
        for (const ContentPart& part : *parts) {
            std::visit(
                [&](const auto& shown) {
                    // The test is made at compile time for each kind of part, since only those
                    // derived from AttachmentPart have these ids.
                    if constexpr (std::is_base_of_v<AttachmentPart,
                                                    std::decay_t<decltype(shown)>>) {
                        named.insert({shown.blob_id, shown.thumb_id});
                    }
                },
                part);
        }
    }
    return messages.failed() ? std::nullopt : std::optional(std::move(named));
}

bool BlobStore::forget(BlobId id, std::vector<fs::path>& files) {
    // The preview must be found before the link row is deleted below, as that row is the only way
    // to it. Paths are only collected here; the caller unlinks them after the commit.
    if (const std::optional<BlobInfo> preview = get_preview_info(id)) {
        files.push_back(preview->local_path);
        if (!prepared("DELETE FROM blobs WHERE id = ?1").bind(preview->id).run()) {
            return false;
        }
    }
    files.push_back(blob_path(id));
    return prepared("DELETE FROM blob_previews WHERE source_blob_id = ?1").bind(id).run() &&
           prepared("DELETE FROM blobs WHERE id = ?1").bind(id).run();
}

// Keeps `written` as half-open ranges that neither overlap nor touch, and `received` as their
// total. With 0-10 and 20-30 present, a chunk 10-20 first moves its start to 0, then absorbs both,
// leaving 0-30 and 30 bytes. A repeated chunk merges into its own range and adds nothing.
void BlobStore::Pending::note_written(std::uint64_t start, std::uint64_t end) {
    // This is the first range that begins after `start`, so only the one before it can reach
    // `start` from the left.
    auto range = written.upper_bound(start);
    if (range != written.begin() && std::prev(range)->second >= start) {
        start = (--range)->first;
    }
    // The ranges that merge are counted anew as part of the one that takes their place.
    while (range != written.end() && range->first <= end) {
        // The maximum matters when an older range ends beyond the new chunk.
        end = std::max(end, range->second);
        received -= range->second - range->first;
        range = written.erase(range);
    }
    written.emplace(start, end);
    received += end - start;
}

std::uint64_t BlobStore::received_bytes(BlobId id) const {
    // Bytes that arrived twice count once. Zero also stands for an id that is not being received,
    // such as one already finalized.
    const auto found = pending_.find(id);
    return found != pending_.end() ? found->second.received : 0;
}

bool BlobStore::Pending::whole() const {
    // Touching ranges are merged, so a full file is a single range from 0 to byte_size; with only
    // 5-100 of 100 there is none at 0, and the answer is false. An announced size of 0 is whole
    // without any chunk.
    const auto first = written.find(0);
    return (first != written.end() ? first->second : 0) == byte_size;
}

}  // namespace tindral::plugin::parley
