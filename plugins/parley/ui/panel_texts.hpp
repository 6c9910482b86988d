// What the panel says, as functions of plain values.
#pragma once

#include <string>
#include <vector>

#include "base/image.hpp"
#include "parley/ui/view_model.hpp"

namespace tindral::plugin::parley {

inline constexpr const char* kNoSelection = "No conversation selected";

struct HeaderTexts {
    std::string header_status;
    std::string title;
    std::string status;
    std::string sidebar_summary;
    std::string typing;
    bool asks_for_trust = false;  ///< the selected peer is connected, but not trusted

    bool operator==(const HeaderTexts&) const = default;
};

struct SidebarRow {
    std::string id;
    std::string title;
    std::string status;
    std::string badge;  ///< empty for none
    bool selected = false;

    bool operator==(const SidebarRow&) const = default;
};

HeaderTexts header_texts(const ChatViewModel& model);
std::vector<SidebarRow> sidebar_rows(const ChatViewModel& model);

/// Joins those of the texts that are not empty with bullets.
std::string bulleted(std::initializer_list<std::string> texts);

/// Who wrote it, when, and for an own message how far it has got.
std::string meta_line(const ChatMessage& row);
/// Name, dimensions and size.
std::string attachment_info(const Attachment& attachment);
/// Empty once the file is here.
std::string attachment_status(const Attachment& attachment);

ImageSize preview_surface_size(const Preview& preview);

}  // namespace tindral::plugin::parley
