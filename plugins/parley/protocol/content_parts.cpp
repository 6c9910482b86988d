/*
 * Converts the parts of a message to and from a JSON array. Each kind of part has a Form that
 * holds its type word and its field table; writing picks the Form from the variant's current
 * alternative, reading searches the alternatives for the type word. An element that no Form can
 * read turns into a notice, so the array keeps its length and order.
 */
#include "parley/protocol/content_parts.hpp"

#include "parley/protocol/json_fields.hpp"

namespace tindral::plugin::parley {
namespace {

using wire::Field;

// Built up in layers: files use these fields, and pictures add their dimensions and a thumbnail. A
// change here therefore reaches images, GIFs and files at once.
constexpr std::tuple kFileFields{Field{"blob_id", &AttachmentPart::blob_id},
                                 Field{"mime", &AttachmentPart::mime},
                                 Field{"size", &AttachmentPart::size}};

constexpr auto kPictureFields = std::tuple_cat(
    kFileFields, std::tuple{Field{"w", &AttachmentPart::width}, Field{"h", &AttachmentPart::height},
                            Field{"thumb_id", &AttachmentPart::thumb_id, wire::Written::WhenSet}});

/// Each kind of part has its "type" and its fields.
template <class Part>
struct Form;

// An alternative of ContentPart without such a specialization does not compile, because the
// general template is only declared.
template <>
struct Form<TextPart> {
    static constexpr const char* kType = "text";
    static constexpr std::tuple kFields{Field{"text", &TextPart::text}};
};

template <>
struct Form<NoticePart> {
    static constexpr const char* kType = "notice";
    static constexpr std::tuple kFields{Field{"text", &NoticePart::text}};
};

template <>
struct Form<ImagePart> {
    static constexpr const char* kType = "image";
    static constexpr auto kFields =
        std::tuple_cat(kPictureFields, std::tuple{Field{"alt", &ImagePart::alt}});
};

template <>
struct Form<GifPart> {
    static constexpr const char* kType = "gif";
    static constexpr auto kFields = std::tuple_cat(
        kPictureFields,
        std::tuple{Field{"dur", &GifPart::duration_ms}, Field{"title", &GifPart::title}});
};

template <>
struct Form<FilePart> {
    static constexpr const char* kType = "file";
    static constexpr auto kFields =
        std::tuple_cat(kFileFields, std::tuple{Field{"filename", &FilePart::filename}});
};

// The type is added by hand, since it belongs to the kind of part and is not a member of it.
template <class Part>
Json write_part(const Part& part) {
    Json object = wire::write_record(part, Form<Part>::kFields);
    object["type"] = Form<Part>::kType;
    return object;
}

/// Tries the kinds of part from the one at `Index` on.
template <std::size_t Index = 0>
std::optional<ContentPart> read_part(const std::string& type, const Json& element) {
    // Ends the recursion once the alternatives are used up. The test must be made at compile time,
    // as the variant has no alternative at this index.
    if constexpr (Index == std::variant_size_v<ContentPart>) {
        return std::nullopt;
    } else {
        using Part = std::variant_alternative_t<Index, ContentPart>;
        if (type != Form<Part>::kType) {
            return read_part<Index + 1>(type, element);
        }
        // A matching type settles the kind: if its fields cannot be read, the others are not
        // tried.
        return wire::read_record<Part>(element, Form<Part>::kFields);
    }
}

}  // namespace

Json wire::write_content_parts(const std::vector<ContentPart>& parts) {
    Json array = Json::array();
    for (const ContentPart& part : parts) {
        array.push_back(std::visit([](const auto& held) { return write_part(held); }, part));
    }
    return array;
}

std::vector<ContentPart> wire::read_content_parts(const Json& array) {
    std::vector<ContentPart> parts;
    for (const Json& element : array) {
        // Three elements with an unreadable second one give three parts. Encoding them again
        // writes the notice, not the element it replaced.
        parts.push_back(read_part(member_or(element, "type", ""), element)
                            .value_or(NoticePart{"[unsupported content]"}));
    }
    return parts;
}

std::string encode_content_parts(const std::vector<ContentPart>& parts) {
    return dump_json(wire::write_content_parts(parts));
}

std::optional<std::vector<ContentPart>> decode_content_parts(std::string_view text) {
    const Json array = wire::parse(text);
    // An empty array is a valid result with no parts, distinct from the nothing given for other
    // text.
    return array.is_array() ? std::optional(wire::read_content_parts(array)) : std::nullopt;
}

}  // namespace tindral::plugin::parley
