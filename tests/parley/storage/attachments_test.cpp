/*
 * Follows attachments from import or chunked arrival, through previews and downloads, to their
 * removal. A BlobStore keeps the bytes in a folder and the records in a database, a
 * PreviewGenerator reads from that store and puts its small JPEGs back into it, and save_download
 * copies a blob out under a cleaned name. The database must be open before the store is
 * initialised. Most cases use the fixture, whose database has no message tables; the case about
 * forgetting blobs opens a ChatStore instead, because the messages decide what stays.
 */
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <set>

#include "base/files.hpp"
#include "parley/storage/chat_store.hpp"
#include "parley/storage/downloads.hpp"
#include "parley/storage/preview_generator.hpp"
#include "parley/support/pictures.hpp"
#include "support/environment.hpp"

namespace tindral::plugin::parley {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The members are declared in the order in which they depend on each other. Destruction runs
// backwards, so the previews go before the store that they refer to, and the folder outlives the
// database opened in it.
struct Attachments : testing::Test {
    void SetUp() override {
        ASSERT_TRUE(database.open(dir / "chat.db"));
        ASSERT_TRUE(store.init(database, dir / "deep" / "blobs"));
        previews.init(dir / "tmp");
    }

    // Ends the test with an exception if the store refuses the file, because value() throws when
    // there is no result.
    BlobInfo import(const std::string& name, const std::string& content) {
        return store.import_local_file(test::write_file(dir / name, content)).value();
    }

    test::TempDir dir;
    sql::Database database;
    BlobStore store;
    PreviewGenerator previews{store};
};

TEST_F(Attachments, AnImportIsACopyTypedByItsName) {
    // Case is ignored and only the last extension counts, so "a.png.gz" is not a picture, and
    // "png" without a dot has no extension at all.
    for (const auto& [name, type] : {std::pair{"photo.JPG", "image/jpeg"},
                                     {"x.WebP", "image/webp"},
                                     {"a.png.gz", "application/octet-stream"},
                                     {"png", "application/octet-stream"}}) {
        const BlobInfo stored = store.get_info(import(name, "content").id).value();
        // With the source gone, the content read below can only come from the store's own copy.
        fs::remove(dir / name);
        EXPECT_EQ(stored.filename, name);
        EXPECT_EQ(stored.mime_type, type);
        EXPECT_EQ(stored.byte_size, 7);
        EXPECT_EQ(read_file(stored.local_path), "content");
    }
    EXPECT_FALSE(store.import_local_file(dir / "absent"));
    // A store that was never initialised has no folder or database to import into and must refuse.
    EXPECT_FALSE(BlobStore().import_local_file(dir / "chat.db"));
}

TEST_F(Attachments, AnIncomingBlobIsCompleteOnlyWithEveryByte) {
    using Chunks = std::vector<std::pair<int, int>>;
    const std::string content = "0123456789";
    // Each chunk is an offset and a length. The second row arrives out of order with overlaps, 16
    // bytes sent for 10, and still covers everything. In the fourth row the lengths add up to 10,
    // but bytes 0 to 4 never came, so counting received bytes would not be enough.
    for (const auto& [chunks, whole] : {std::pair{Chunks{{6, 4}, {0, 3}, {3, 3}}, true},
                                        {{{2, 2}, {6, 2}, {1, 8}, {9, 1}, {0, 2}, {4, 1}}, true},
                                        {{{0, 3}, {4, 6}}, false},
                                        {{{5, 5}, {5, 5}}, false},
                                        {{{0, 9}}, false},
                                        {{}, false}}) {
        const auto blob = random_id<BlobId>();
        ASSERT_TRUE(store.reserve_incoming(blob, content.size(), "text/plain", "a.txt"));
        for (const auto& [offset, length] : chunks) {
            ASSERT_TRUE(store.write_chunk(blob, offset, content.substr(offset, length)));
        }
        // An id that is already reserved cannot be reserved again, so a second announcement does
        // not change the size or type of a blob on its way.
        EXPECT_FALSE(store.reserve_incoming(blob, 1, "", ""));
        EXPECT_EQ(store.finalize(blob), whole);
        EXPECT_EQ(store.get_info(blob).value().available(), whole);
        // An unreadable file gives no value, which compares unequal to the content, so this holds
        // whether the incomplete file exists or not.
        EXPECT_EQ(read_file(store.blob_path(blob)) == content, whole);
    }
}

TEST(PreviewSize, FitsTheBoxWithoutEnlarging) {
    // The box is 220 by 160 and fractions are dropped: 1920 by 1080 is scaled by 220/1920, which
    // makes the height 123.75 and so 123. A side never falls to zero: 10000 by 1 would have a
    // height of 0.022 and gets 1. A picture of 100 by 50 already fits and keeps its size.
    for (const auto [width, height, small_width, small_height] : {std::array{1920, 1080, 220, 123},
                                                                  {4000, 3000, 213, 160},
                                                                  {300, 1000, 48, 160},
                                                                  {1000, 500, 220, 110},
                                                                  {221, 160, 220, 159},
                                                                  {100, 50, 100, 50},
                                                                  {10000, 1, 220, 1}}) {
        const ImageSize size = PreviewGenerator::preview_size({width, height});
        EXPECT_EQ(std::pair(size.width, size.height), std::pair(small_width, small_height));
    }
}

TEST_F(Attachments, APreviewIsASmallJpegMadeOnce) {
    const BlobId photo = import("photo.png", two_tone_png(440, 200)).id;
    const BlobInfo preview = *previews.generate_preview(photo);
    const std::string jpeg = read_file(preview.local_path).value();
    const Image image = *decode_image(jpeg, {ImageFormat::Jpeg}, INT32_MAX);

    // These two bytes start every JPEG file, so the preview was encoded anew and is not the PNG
    // under another type.
    EXPECT_TRUE(jpeg.starts_with("\xFF\xD8"));
    EXPECT_EQ(std::pair(image.width, image.height), std::pair(220, 100));
    EXPECT_EQ(std::pair(preview.width, preview.height), std::pair(220, 100));
    // JPEG loses detail, so the light corner is compared with a bound instead of an exact value.
    EXPECT_GT(image.pixels.front(), 240);
    // The second request must find the first preview; a new one would have a different id.
    EXPECT_EQ(previews.generate_preview(photo)->id, preview.id);
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

TEST_F(Attachments, APreviewIsRefusedWithItsReason) {
    store.reserve_incoming(BlobId{2}, 9, "image/png", "coming.png");
    // The order of the checks shows in the reasons: "a.bmp" holds a valid PNG but is refused for
    // its type before anything is decoded. The strip has only 40,000 pixels, fewer than the 88,000
    // of the 440 by 200 picture that is accepted elsewhere, so it is the length of a side that
    // rules it out.
    for (const auto& [blob, reason] :
         {std::pair{BlobId{1}, "source blob not found"},
          {BlobId{2}, "blob not available"},
          {import("a.bmp", two_tone_png(2, 2)).id, "not a previewable mime type"},
          {import("a.png", "text").id, "stbi_load failed"},
          {import("a.gif", gif_bomb()).id, "invalid image dimensions"},
          {import("strip.png", two_tone_png(40'000, 1)).id, "invalid image dimensions"}}) {
        EXPECT_EQ(previews.generate_preview(blob).error(), reason);
        EXPECT_FALSE(store.has_preview(blob));
    }
}

TEST_F(Attachments, APreviewIsMadeOnlyOfAPictureOfTheAnnouncedType) {
    // The name sets the announced type and the second value is what the bytes really are.
    // stb_image recognises formats by content and can read PSD, HDR and PNM too, so without a
    // check against the announced type these rows would give a preview. Even a JPEG named as a PNG
    // is refused, though each type is fine by itself.
    for (const auto& [name, format, previewed] : {std::tuple{"a.png", "png", true},
                                                  {"a.jpeg", "jpg", true},
                                                  {"a.png", "psd", false},
                                                  {"a.png", "hdr", false},
                                                  {"a.png", "pnm", false},
                                                  {"a.png", "jpg", false},
                                                  {"a.jpg", "png", false},
                                                  {"a.gif", "png", false},
                                                  {"a.jpg", "psd", false}}) {
        const BlobId blob = import(name, small_picture(format)).id;
        const PreviewResult preview = previews.generate_preview(blob);
        // error() may be called only on a result without a preview, so a success is compared as an
        // empty string.
        EXPECT_EQ(preview ? "" : preview.error(), previewed ? "" : "stbi_load failed")
            << format << " in " << name;
    }
}

TEST(DownloadName, NeverLeadsOutOfTheFolder) {
    EXPECT_EQ(download_name("../../.bashrc"), ".bashrc");
    EXPECT_EQ(download_name("C:\\docs\\a.pdf"), "a.pdf");
    // The s suffix keeps the zero byte inside the last string. A C function would stop there and
    // see "..", the parent folder.
    for (const std::string& name : {""s, "."s, "a/.."s, "a/"s, "..\0x"s}) {
        EXPECT_FALSE(download_name(name)) << name;
    }
}

TEST(DownloadName, ShowsEveryCharacterThatItHolds) {
    // One underscore replaces one character, not one byte: U+0085 and U+009B take two bytes each
    // in UTF-8 and give "__". U+202E reverses the text after it on screen, so "txt.exe" would be
    // read as "exe.txt". Letters outside ASCII stay as they are.
    const struct {
        std::string announced;
        std::string saved;
    } names[] = {
        {"a\nb.txt", "a_b.txt"},
        {"\x1b[31mred\x1b[0m.txt", "_[31mred_[0m.txt"},
        {"tab\there", "tab_here"},
        {"del\x7f", "del_"},
        {"c1\u0085\u009b", "c1__"},
        {"\u202etxt.exe", "_txt.exe"},
        {"a\u200bb\u2066c\ufeff", "a_b_c_"},
        {"caf\u00e9 \u65e5\u672c.txt", "caf\u00e9 \u65e5\u672c.txt"},
    };
    for (const auto& [announced, saved] : names) {
        EXPECT_EQ(download_name(announced), saved) << announced;
    }
}

TEST_F(Attachments, ALongNameIsShortenedSoThatItsSuffixFits) {
    const BlobInfo blob = import("source", "new");
    const fs::path folder = dir / "downloads";
    const std::string extension = ".txt";
    // NAME_MAX is 255 bytes. The first name has 254 and fits until a suffix is added, the second
    // has 304 and never fits, and the third has 120 + 2 + 150 = 272 with a two-byte letter inside
    // and no extension.
    for (const std::string& name :
         {std::string(250, 'a') + extension, std::string(300, 'b') + extension,
          std::string(120, 'c') + "\u00e9" + std::string(150, 'c')}) {
        std::set<fs::path> saved;
        for (int copy = 0; copy < 3; ++copy) {
            const std::optional<fs::path> target = save_download(blob, name, folder);
            ASSERT_TRUE(target) << name.size() << " bytes, copy " << copy;
            EXPECT_LE(target->filename().string().size(), std::size_t{NAME_MAX});
            // The cut has to come out of the stem, since a name shortened at its end would lose
            // ".txt" and with it the file's type.
            EXPECT_EQ(target->extension() == extension, name.ends_with(extension));
            EXPECT_EQ(read_file(*target), "new");
            saved.insert(*target);
        }
        EXPECT_EQ(saved.size(), 3);
    }
}

TEST_F(Attachments, ADownloadOverwritesNothingAndFollowsNoLink) {
    const BlobInfo blob = import("source", "new");
    const std::string id = to_string(blob.id);
    const fs::path folder = dir / "not" / "yet" / "there";
    // None of the three nested folders exists yet, so saving must create them all.
    ASSERT_EQ(save_download(blob, "notes", folder), folder / "notes");
    EXPECT_EQ(save_download(blob, "notes", folder), folder / ("notes_" + id));

    test::write_file(folder / "a.tar.gz", "old");
    // The link points to a file that does not exist. A check that follows links would call this
    // name free, and writing to it would create "victim" outside the folder. The link has to count
    // as taken, which leads to the name with "_2".
    fs::create_symlink(dir / "victim", folder / ("a.tar_" + id + ".gz"));
    const fs::path target = save_download(blob, "a.tar.gz", folder).value();
    EXPECT_EQ(target.filename(), "a.tar_" + id + "_2.gz");
    EXPECT_EQ(read_file(target), "new");
    EXPECT_EQ(read_file(folder / "a.tar.gz"), "old");
    EXPECT_FALSE(fs::exists(dir / "victim"));
}

TEST_F(Attachments, ADownloadThatFailsLeavesNoFile) {
    // Imported before the limit is set, because the import writes the same 2000 bytes and would
    // fail as well.
    const BlobInfo blob = import("source", std::string(2000, 'x'));
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered; the hard limit stays, so that the old value can be restored
    // afterwards. The write fails after 1000 of 2000 bytes, when a partial file already exists.
    const rlimit full_disk{1000, limit.rlim_max};
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full_disk);
    const auto target = save_download(blob, "a", dir / "downloads");
    // The limit holds for the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &limit);

    EXPECT_FALSE(target);
    EXPECT_TRUE(fs::is_empty(dir / "downloads"));
}

TEST(ForgettingBlobs, LeavesWhatAMessageNamesOrThisDeviceMadeOrIsStillArriving) {
    const test::TempDir dir;
    ChatStore chat;
    ASSERT_TRUE(chat.open(dir / "chat.db") && chat.init_schema());
    BlobStore store;
    // The blobs share the chat's database, which is how forget_unnamed can look up what the
    // messages name.
    ASSERT_TRUE(store.init(chat.database(), dir / "blobs"));
    PreviewGenerator previews{store};
    previews.init(dir / "tmp");

    // Takes a blob through its arrival in one chunk and ends it as complete or as failed. Both
    // ends count as no longer arriving.
    const auto receive = [&](BlobId id, const std::string& content, bool whole) {
        EXPECT_TRUE(store.reserve_incoming(id, content.size(), "image/png", "a.png"));
        EXPECT_TRUE(store.write_chunk(id, 0, content));
        EXPECT_TRUE(whole ? store.finalize(id) : store.fail(id));
        return id;
    };
    const std::string picture = two_tone_png(40, 30);
    // Ids with the highest bit set are stored as negative numbers.
    const BlobId named{0x8000'0000'0000'0001};
    const BlobId named_failed{3};
    const BlobId named_thumb{0xffff'ffff'ffff'fff0};
    const BlobId unnamed{0x8000'0000'0000'0002};
    const BlobId unnamed_failed{5};
    const BlobId arriving{6};
    receive(named, picture, true);
    receive(named_failed, "x", false);
    receive(named_thumb, picture, true);
    receive(unnamed, picture, true);
    receive(unnamed_failed, "x", false);
    // Neither finalised nor failed, so it is still arriving and must stay although no message
    // names it.
    ASSERT_TRUE(store.reserve_incoming(arriving, 10, "", "b"));
    const BlobId sent =
        store.import_local_file(test::write_file(dir / "sent.txt", "sent")).value().id;
    // A preview is a blob with its own id that no message names. It shares the fate of its source:
    // this one goes with the unnamed picture, the next stays with the named one.
    const BlobInfo unnamed_preview = *previews.generate_preview(unnamed);
    const BlobInfo named_preview = *previews.generate_preview(named);

    ASSERT_TRUE(chat.upsert_conversation({.id = ConversationId{1}, .title = "Bob"}));
    // Names blobs in three ways: as a picture, as its thumbnail and as a file. The last one failed
    // to arrive, yet being named is enough to keep it.
    ASSERT_TRUE(chat.save_message(
        {.id = MessageId{1},
         .conversation = ConversationId{1},
         .parts = {TextPart{"look"}, ImagePart{{.blob_id = named, .thumb_id = named_thumb}},
                   FilePart{{.blob_id = named_failed}}}}));
    // The number 5 is the id of unnamed_failed, but here it stands in what someone typed. A plain
    // search of the stored messages for that text would wrongly keep the blob.
    ASSERT_TRUE(chat.save_message({.id = MessageId{2},
                                   .conversation = ConversationId{1},
                                   .parts = {TextPart{"\"blob_id\":5 was named here"}}}));

    ASSERT_TRUE(store.forget_unnamed());
    for (const BlobId kept : {named, named_failed, named_thumb, arriving, sent, named_preview.id}) {
        EXPECT_TRUE(store.has_blob(kept)) << to_string(kept);
    }
    EXPECT_TRUE(store.has_preview(named));
    EXPECT_TRUE(fs::exists(store.blob_path(named)));
    for (const BlobId gone : {unnamed, unnamed_failed, unnamed_preview.id}) {
        EXPECT_FALSE(store.has_blob(gone)) << to_string(gone);
        EXPECT_FALSE(fs::exists(store.blob_path(gone))) << to_string(gone);
    }
    EXPECT_FALSE(store.has_preview(unnamed));
}

TEST_F(Attachments, NothingIsForgottenWithoutTheMessagesToAsk) {
    const BlobId blob{7};
    ASSERT_TRUE(store.reserve_incoming(blob, 1, "", "a"));
    ASSERT_TRUE(store.fail(blob));
    // The fixture never creates the message tables, so nobody can tell whether the blob is named.
    // The call must fail and keep it rather than take the lack of an answer for a no.
    EXPECT_FALSE(store.forget_unnamed());
    EXPECT_TRUE(store.has_blob(blob));
    EXPECT_FALSE(BlobStore().forget_unnamed());
}

}  // namespace
}  // namespace tindral::plugin::parley
