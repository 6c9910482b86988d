/*
 * Turns a quality policy into the index of one variant, with a text for the log. The audio policy
 * looks for sound alone, a policy with a target height for the nearest height, and the others go
 * straight to the automatic choice. When the first two find nothing they end in fall_back, which
 * takes the automatic choice and adds a warning. The index stays empty only when no variant is
 * playable.
 */
#include "castway/playback/variant_choice.hpp"

#include <cstdlib>

#include "sdk/text.hpp"

namespace tindral::plugin::castway {
namespace {

bool is_playable(const StreamVariant& variant) {
    return !variant.playback_url().empty() && !variant.video_only;
}

bool is_complete(const StreamVariant& variant) {
    return is_playable(variant) && !variant.audio_only;
}

bool is_sound_alone(const StreamVariant& variant) {
    return is_playable(variant) && variant.audio_only;
}

// `index` must lie inside the list, as it is used unchecked.
VariantChoice chosen(const ResolvedMediaSource& source, int index, const std::string& how,
                     const std::string& detail = "") {
    return {index, sdk::format("%s variant %d [%s]%s", how.c_str(), index,
                               source.variants[index].label.c_str(), detail.c_str())};
}

VariantChoice choose_auto(const ResolvedMediaSource& source) {
    const auto with_height = [&](int index, const char* how) {
        return chosen(source, index, how, sdk::format(" (%dp)", source.variants[index].height));
    };
    const StreamVariant* preferred = source.variant(source.default_variant_index);
    if (preferred != nullptr && is_complete(*preferred)) {
        return with_height(source.default_variant_index, "Auto: using default");
    }
    if (const auto index = last_variant(source.variants, is_complete)) {
        return with_height(*index, "Auto: selected");
    }
    // Whatever is found here is sound alone, since a playable variant that is not complete has
    // `audio_only` set.
    if (const auto index = last_variant(source.variants, is_playable)) {
        return chosen(source, *index, "Auto (relaxed): selected");
    }
    return {};
}

VariantChoice fall_back(const ResolvedMediaSource& source, const std::string& why) {
    VariantChoice choice = choose_auto(source);
    // Set even when the automatic choice finds nothing, so a warning does not prove that there is
    // an index.
    choice.warning = why + ", falling back to auto";
    return choice;
}

VariantChoice choose_audio(const ResolvedMediaSource& source) {
    const auto index = last_variant(source.variants, is_sound_alone);
    return index ? chosen(source, *index, "Audio policy: selected")
                 : fall_back(source, "No audio-only variant available");
}

VariantChoice choose_height(const ResolvedMediaSource& source, int target) {
    const auto distance = [&](int i) { return std::abs(source.variants[i].height - target); };
    std::optional<int> best;
    for (int i = 0; i < std::ssize(source.variants); ++i) {
        const StreamVariant& variant = source.variants[i];
        // An unknown height is 0 and must not compete. Equal distances go to the later variant,
        // which is the better one: for a target of 720, with 360 listed before 1080, both are 360
        // away and 1080 wins.
        if (is_complete(variant) && variant.height > 0 &&
            (!best || distance(i) <= distance(*best))) {
            best = i;
        }
    }
    if (!best) {
        return fall_back(source, sdk::format("No height-bearing candidates for %dp", target));
    }
    return chosen(
        source, *best, sdk::format("Height policy (%dp): selected", target),
        sdk::format(" (%dp, distance=%d)", source.variants[*best].height, distance(*best)));
}

}  // namespace

VariantChoice select_variant_for_policy(const ResolvedMediaSource& source, QualityPolicy policy) {
    if (policy == QualityPolicy::Audio) {
        return choose_audio(source);
    }
    const int target = quality_policy_target_height(policy);
    return target > 0 ? choose_height(source, target) : choose_auto(source);
}

}  // namespace tindral::plugin::castway
