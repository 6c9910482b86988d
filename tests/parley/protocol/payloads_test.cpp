/*
 * Pins down the JSON texts of the chat, handshake, blob and beacon messages by decoding a text and
 * encoding the result again. Since each decoder and encoder pair is reduced to one function from
 * text to text, messages of different types can share the same tables. The samples must come back
 * unchanged, and they also serve as raw material for the test that cuts, extends and nests them.
 * Further tests cover loose input, bad UTF-8 and lists of content parts with unreadable elements.
 */
#include <gmock/gmock.h>

#include "parley/protocol/beacon.hpp"
#include "parley/protocol/chat_protocol.hpp"
#include "parley/protocol/content_parts.hpp"

namespace tindral::plugin::parley {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

/// A decoder followed by its encoder; "refused" when the first gives nothing.
using Recode = std::string (*)(std::string_view);

// Taking both functions as template arguments leaves a captureless function with a single
// signature, whose address fits Recode whatever payload type lies between the two.
template <auto& Decode, auto& Encode>
std::string recode(std::string_view text) {
    const auto payload = Decode(text);
    return payload ? Encode(*payload) : "refused";
}

constexpr Recode kAuthHello = recode<decode_auth_hello, encode_auth_hello>;
constexpr Recode kAuthResponse = recode<decode_auth_response, encode_auth_response>;
constexpr Recode kPost = recode<decode_chat_post, encode_chat_post>;
constexpr Recode kAck = recode<decode_chat_ack, encode_chat_ack>;
constexpr Recode kTypingStart = recode<decode_typing_start, encode_typing_start>;
constexpr Recode kReject = recode<decode_blob_reject, encode_blob_reject>;
constexpr Recode kBeacon = recode<decode_beacon, encode_beacon>;
constexpr Recode kParts = recode<decode_content_parts, encode_content_parts>;

/// Each K stands for a key's 64 digits.
std::string with_keys(std::string_view pattern) {
    // Every capital K is replaced, so a pattern can't use that letter for anything else. KK gives
    // the 128 digits of a signature, and K0 gives 65 digits, one too many for a key.
    std::string text;
    for (const char c : pattern) {
        text += c == 'K' ? std::string(64, 'a') : std::string(1, c);
    }
    return text;
}

/// One text of each kind, exactly as it is written.
const std::vector<std::pair<Recode, std::string>> kSamples{
    {kAuthHello, with_keys(R"({"caps":7,"epk":"K","fp":"f","name":"Zoë","nonce":"K","pk":"K",)"
                           R"("tcp_port":9,"v":1})")},
    {kAuthResponse, with_keys(R"({"caps":3,"epk":"K","fp":"","name":"n","nonce":"K","pk":"K",)"
                              R"("sig":"KK","v":1})")},
    {recode<decode_auth_complete, encode_auth_complete>, with_keys(R"({"sig":"KK"})")},
    {kPost, R"({"conv_id":2,"kind":"command_result","msg_id":18446744073709551615,)"
            R"("parts":[{"text":"a\n\"b\" ✓","type":"text"}],"ts":3})"},
    {kAck, R"({"msg_id":42})"},
    {kTypingStart, R"({"conv_id":1,"display_name":"","node_id":2})"},
    {recode<decode_typing_stop, encode_typing_stop>, R"({"conv_id":1,"node_id":2})"},
    {recode<decode_blob_offer, encode_blob_offer>,
     R"({"blob_id":1,"byte_size":2,"conv_id":3,"duration_ms":4,"filename":"f","height":-5,)"
     R"("mime_type":"m","msg_id":6,"width":7})"},
    {recode<decode_blob_accept, encode_blob_accept>, R"({"blob_id":1})"},
    {kReject, R"({"blob_id":1,"reason":"too_large"})"},
    {recode<decode_hello, encode_hello>,
     R"({"caps":1,"fp":"f","name":"n","node_id":2,"tcp_port":3,"v":4})"},
    {recode<decode_hello_ack, encode_hello_ack>, R"({"caps":1,"name":"n","node_id":2,"v":0})"},
    {kBeacon, R"({"caps":7,"fp":"0a:1b","magic":"ZR","name":"n","node_id":5,"tcp_port":6,"v":1})"},
    {kParts, R"([{"text":"n","type":"notice"},)"
             R"({"alt":"","blob_id":1,"h":2,"mime":"m","size":3,"type":"image","w":4},)"
             R"({"blob_id":1,"dur":2,"h":3,"mime":"m","size":4,"thumb_id":5,"title":"t",)"
             R"("type":"gif","w":6},)"
             R"({"blob_id":1,"filename":"f","mime":"m","size":2,"type":"file"}])"},
};

// The comparison is exact, so a sample needs its keys in alphabetical order and no spaces, as the
// encoders write them. Numbers within a sample mostly differ, which exposes swapped fields. The
// largest msg_id, 18446744073709551615, would lose digits if it passed through a double.
TEST(Payloads, KeepTheirWireForm) {
    for (const auto& [codec, text] : kSamples) {
        EXPECT_EQ(codec(text), text);
    }
}

TEST(Payloads, AreReadLenientlyButByType) {
    // A case that gives no result expects the text to be refused.
    struct Case {
        Recode codec;
        std::string text;
        std::string result = "refused";
    };
    // Numbers are converted to the field's type: 5.9 is cut to 5, -1 wraps to the largest 64-bit
    // value, port 70000 becomes 70000 - 65536 = 4464, and version 257 becomes 1 and so passes
    // where 2 is refused. Values that don't fit, such as 1e300, -7.5 and 2 to the power 64, refuse
    // the whole message. Absent fields take defaults, but a msg_id, blob_id or node_id that the
    // message depends on must be there. An empty fingerprint is written in a hello and left out of
    // a beacon.
    const std::vector<Case> cases{
        {kAck, R"({"msg_id":5.9,"other":[]})", R"({"msg_id":5})"},
        {kAck, R"({"msg_id":-1})", R"({"msg_id":18446744073709551615})"},
        {kAck, R"({"msg_id":1e300})"},
        {kAck, R"({"msg_id":-7.5})"},
        {kAck, R"({"msg_id":18446744073709551616})"},
        {kAck, R"({"msg_id":true})"},
        {kAck, R"({"msg_id":"5"})"},
        {kAck, R"({"msg_id":0})"},
        {kAuthHello, with_keys(R"({"pk":"K","nonce":"K","epk":"K","tcp_port":true,"v":257})"),
         with_keys(R"({"caps":0,"epk":"K","fp":"","name":"","nonce":"K","pk":"K","tcp_port":1,)"
                   R"("v":1})")},
        {kAuthHello, with_keys(R"({"pk":"K","nonce":"K","epk":"K","v":2})")},
        {kAuthHello, with_keys(R"({"pk":"K","nonce":"K0","epk":"K"})")},
        {kAuthResponse, with_keys(R"({"pk":"K","nonce":"K","epk":"K","sig":"K"})")},
        {kPost, R"({"msg_id":5,"kind":"notice","parts":"text"})",
         R"({"conv_id":0,"kind":"normal","msg_id":5,"parts":[],"ts":0})"},
        {kPost, R"({"msg_id":5,"kind":1})"},
        {kPost, R"({"conv_id":5})"},
        {kTypingStart, "{}", R"({"conv_id":0,"display_name":"","node_id":0})"},
        {kTypingStart, "[]"},
        {kTypingStart, R"({"display_name":null})"},
        {kTypingStart, "{\"display_name\":\"\xC3\x28\"}"},
        {kReject, R"({"reason":"x"})"},
        {kBeacon, R"({"magic":"ZR","node_id":5,"tcp_port":70000,"v":2})",
         R"({"caps":0,"magic":"ZR","name":"","node_id":5,"tcp_port":4464,"v":1})"},
        {kBeacon, R"({"magic":"zr","node_id":5})"},
        {kBeacon, R"({"magic":"ZR"})"},
        {kBeacon, R"({"magic":"ZR","node_id":5,"name":1})"},
        {kParts, "{}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.codec(c.text), c.result) << c.text;
    }
}

TEST(Payloads, RefuseCutExtendedAndDeeplyNestedTexts) {
    // A parser that recurses once per bracket could run out of stack at this depth.
    const std::string deep = std::string(32000, '[') + std::string(32000, ']');
    for (const auto& [codec, text] : kSamples) {
        // Each sample is one object or array closed by its last character, so no shorter piece of
        // it is complete JSON.
        for (std::size_t length = 0; length < text.size(); ++length) {
            EXPECT_EQ(codec(text.substr(0, length)), "refused");
        }
        EXPECT_EQ(codec(text + "x"), "refused");
        // The zero byte must not be taken for the end of the text, which would hide the x behind
        // it.
        EXPECT_EQ(codec(text + "\0x"s), "refused");
        EXPECT_EQ(codec(deep), "refused");
        // Even codecs that have no use for parts must refuse this, so the nesting counts wherever
        // it stands in the text.
        EXPECT_EQ(codec(R"({"msg_id":1,"parts":)" + deep + "}"), "refused");
    }
}

// Decoders refuse bad UTF-8, so an encoder that let the lone byte E9 through would produce a
// message that the other end drops whole. Replacing it costs one character of the name.
TEST(Payloads, WriteBadUtf8AsReplacementCharacters) {
    const std::string text = encode_blob_offer({.blob_id = BlobId{1}, .filename = "caf\xE9.txt"});
    EXPECT_EQ(decode_blob_offer(text).value().filename, "caf\uFFFD.txt");
}

// A number, a type in the wrong case, a type that isn't a string and a width out of range each
// turn into a notice at their own position. The file part survives, and its unknown field w is
// ignored.
TEST(ContentParts, AnUnreadableElementBecomesANoticeAndSparesTheRest) {
    const ContentPart unsupported = NoticePart{"[unsupported content]"};
    EXPECT_THAT(decode_content_parts(R"([5, {"type":"Text"}, {"type":1}, {"type":"gif","w":1e300},
                                         {"type":"file","blob_id":7,"w":3}])")
                    .value(),
                ElementsAre(unsupported, unsupported, unsupported, unsupported,
                            ContentPart(FilePart{{.blob_id = BlobId{7}}})));
}

}  // namespace
}  // namespace tindral::plugin::parley
