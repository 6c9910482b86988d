/*
 * Draws the latest notices of a journal as plates, the newest at the bottom. Each call ages the
 * old ones and drops the expired before it takes in new entries, so a new notice loses no time in
 * its first frame.
 */
#include "host/desktop/notice_stack.hpp"

#include <algorithm>

namespace tindral::host {
namespace {

using namespace theme;

constexpr std::size_t kMostShown = 4;
constexpr float kFadeSeconds = 0.4F;
constexpr float kWidth = 380;
constexpr float kPadding = 10;

ImU32 faded(ImU32 color, float opacity) {
    // Replaces the alpha instead of scaling it: an opacity of 0.5 gives 127, whatever the colour
    // had.
    return (color & ~IM_COL32_A_MASK) | static_cast<ImU32>(opacity * 255) << IM_COL32_A_SHIFT;
}

}  // namespace

void NoticeStack::draw(ImDrawList& list, Rect box, float dt) {
    for (Shown& entry : shown_) {
        entry.seconds_left -= dt;
    }
    std::erase_if(shown_, [](const Shown& entry) { return entry.seconds_left <= 0; });
    for (const Entry& notice : notices_.read_from(position_)) {
        // The fade comes on top: a notice for 5 s stays 5.4 s, and with 0.1 s left its opacity is
        // 0.25.
        shown_.push_front({notice, static_cast<float>(notice.shown_for.count()) + kFadeSeconds});
    }
    // The oldest go for good, even if they had time left.
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(std::min(shown_.size(), kMostShown)),
                 shown_.end());

    box = box.inset(kPadding, kPadding);
    Rect column = box.cut_left(std::min(box.w, kWidth));
    for (const auto& [notice, seconds_left] : shown_) {
        const float opacity = std::clamp(seconds_left / kFadeSeconds, 0.0F, 1.0F);
        const Pen title = Pen::of(TINDRAL_TEXT_TITLE).in(faded(color_of(notice.level), opacity));
        const Pen body = Pen::of().in(faded(kText, opacity));
        // Wraps at the width inside the padding, where the text is written, so the plate fits it.
        const float body_height = body.wrapped_height(notice.message, column.w - 2 * kPadding);

        const Rect plate = column.cut_bottom(title.line_height() + body_height + 2 * kPadding);
        column.cut_bottom(kGap);
        list.AddRectFilled(plate.min(), plate.max(), faded(kPlate, opacity), kRounding);
        list.AddRect(plate.min(), plate.max(), faded(kLine, opacity), kRounding);
        Rect text = plate.inset(kPadding, kPadding);
        title.write_line(list, text.cut_top(title.line_height()), notice.source);
        body.write(list, text, notice.message);
    }
}

}  // namespace tindral::host
