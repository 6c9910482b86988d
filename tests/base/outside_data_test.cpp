/*
 * Passes hostile or damaged JSON and pictures to the parsing helpers, which must answer with a
 * fallback, an error or an empty result. The pictures are encoded in memory by the stb writer or
 * by hand, then decoded under a list of accepted formats and a size limit. Where a format is to be
 * refused, the bare library is first shown to decode the same bytes, so the refusal must come from
 * the helper.
 */
#include <gmock/gmock.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include "base/c_ptr.hpp"
#include "base/image.hpp"
#include "base/json.hpp"

namespace tindral {
namespace {

TEST(Json, RefusesDeepNestingButNotBracketsInStrings) {
    // A depth of 2 gives "[[]]".
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parse_json(nested(kMaxJsonDepth)));
    EXPECT_FALSE(parse_json(nested(kMaxJsonDepth + 1)));
    // The string begins with an escaped quote. A scan that took it for the end of the string would
    // count the 1000 brackets as nesting.
    EXPECT_TRUE(parse_json(R"("\")" + nested(1000) + '"'));
    EXPECT_FALSE(parse_json("{} x"));
}

TEST(Json, MembersOfTheWrongTypeOrRangeGiveTheFallback) {
    // "top" is the largest 64-bit unsigned number, and "over" is 2 to the power of 64, one more
    // than that.
    const Json object = *parse_json(
        R"({"huge":1e300,"negative":-1.5,"top":18446744073709551615,"over":1.8446744073709552e19,
            "text":"7"})");
    EXPECT_EQ(member_or(object, "huge", 5), 5);
    EXPECT_EQ(member_or(object, "huge", 5.0F), 5.0F);
    // The fraction is cut off towards zero, so -1.5 becomes -1. An unsigned type cannot hold that
    // and gets the fallback.
    EXPECT_EQ(member_or(object, "negative", 5), -1);
    EXPECT_EQ(member_or(object, "negative", 5U), 5U);
    EXPECT_EQ(member<std::uint64_t>(object, "top"), UINT64_MAX);
    EXPECT_EQ(member<std::int64_t>(object, "top"), std::nullopt);
    // The largest 64-bit number rounds up to exactly this value as a double, so a plain "not
    // greater than" comparison in floating point would let it through.
    EXPECT_EQ(member<std::uint64_t>(object, "over"), std::nullopt);
    EXPECT_EQ(member_or(object, "text", 5), 5);
    EXPECT_EQ(member_or(object, "huge", "fallback"), "fallback");
    EXPECT_TRUE(array_member(object, "text").empty());
    EXPECT_EQ(member_or(Json::array(), "text", "fallback"), "fallback");
}

TEST(Json, WritesBytesThatAreNotUtf8AsReplacements) {
    // The stray byte becomes U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(dump_json("a\xff"), "\"a\xef\xbf\xbd\"");
}

// The stb writer may deliver its output in several pieces, so each one is added to the string
// behind the first argument.
void append(void* out, void* bytes, int count) {
    static_cast<std::string*>(out)->append(static_cast<char*>(bytes), count);
}

/// Two pixels, "abc" and "def", in the format that the file extension names.
std::string two_pixels(std::string_view extension) {
    const char* pixels = "abcdef";
    std::string encoded;
    if (extension == "png") {
        stbi_write_png_to_func(append, &encoded, 2, 1, 3, pixels, 0);
    } else if (extension == "jpg") {
        stbi_write_jpg_to_func(append, &encoded, 2, 1, 3, pixels, 90);
    } else if (extension == "bmp") {
        stbi_write_bmp_to_func(append, &encoded, 2, 1, 3, pixels);
    } else if (extension == "tga") {
        stbi_write_tga_to_func(append, &encoded, 2, 1, 3, pixels);
    } else if (extension == "pnm") {
        // The stb writer has no function for this format, but a short text header before the raw
        // pixels is enough.
        encoded = std::string("P6 2 1 255\n") + pixels;
    }
    return encoded;
}

// Asks stb_image directly, without the format list or the size limit of decode_image.
bool library_decodes(std::string_view encoded) {
    int width = 0;
    int height = 0;
    int channels = 0;
    const CPtr<stbi_uc, stbi_image_free> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(encoded.data()),
                              static_cast<int>(encoded.size()), &width, &height, &channels, 4));
    return pixels != nullptr;
}

TEST(Image, IsRefusedByTheSizeThatItClaims) {
    const std::string bitmap = two_pixels("bmp");
    // The three-channel pixels come back with an opaque alpha byte each. A limit of 2 admits the
    // 2x1 picture, and a limit of 1 refuses it.
    EXPECT_THAT(decode_image(bitmap, {ImageFormat::Bmp}, 2)->pixels,
                testing::ElementsAre('a', 'b', 'c', 255, 'd', 'e', 'f', 255));
    EXPECT_EQ(decode_image(bitmap, {ImageFormat::Bmp}, 1).error(), "image too large (2x1)");
    EXPECT_FALSE(decode_image("not an image", {ImageFormat::Bmp}, 100));
}

TEST(Image, ReachesTheLibraryOnlyInAFormatThatTheCallerAccepts) {
    using enum ImageFormat;
    const ImageFormats all = {Png, Jpeg, Gif, Bmp};
    // The first element spells out the tuple type, which lets the others be plain braces.
    for (const auto& [extension, accepted, decodes] : {std::tuple{"png", ImageFormats{Png}, true},
                                                       {"png", {Jpeg, Gif, Bmp}, false},
                                                       {"jpg", {Gif, Jpeg}, true},
                                                       {"jpg", {Png}, false},
                                                       {"bmp", all, true},
                                                       {"bmp", {Png, Jpeg, Gif}, false},
                                                       {"tga", all, false},
                                                       {"pnm", all, false}}) {
        const std::string encoded = two_pixels(extension);
        ASSERT_TRUE(library_decodes(encoded)) << extension;
        EXPECT_EQ(decode_image(encoded, accepted, 2).has_value(), decodes) << extension;
        EXPECT_EQ(probe_image(encoded).has_value(), image_format(encoded).has_value());
    }
}

TEST(Image, IsRefusedWhenItHoldsFarMoreThanItClaims) {
    // 255 is the largest side that fits in the lowest byte of a PNG dimension, so changing one
    // byte each is enough to alter the claim below.
    constexpr int kSide = 255;
    std::string png;
    stbi_write_png_to_func(append, &png, kSide, kSide, 1,
                           std::string(std::size_t{kSide} * kSide, '\0').data(), 0);
    // The untouched picture must decode, or the two refusals after it would prove nothing.
    EXPECT_TRUE(decode_image(png, {ImageFormat::Png}, INT32_MAX));
    EXPECT_FALSE(decode_image(png.substr(0, png.size() / 2), {ImageFormat::Png}, INT32_MAX));

    // PNG stores both numbers with the high byte first, the width in bytes 16 to 19 and the height
    // in 20 to 23. The header now claims 1x1, while the data still unpacks to 255 rows of 256
    // bytes, filter byte included.
    png[19] = png[23] = 1;  // the low bytes of the width and the height
    EXPECT_FALSE(decode_image(png, {ImageFormat::Png}, INT32_MAX));
}

}  // namespace
}  // namespace tindral
