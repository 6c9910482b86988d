// A list's selection is an index that outlives its rows, so it is held to them wherever it is used.
#pragma once

#include <algorithm>
#include <iterator>

namespace tindral::plugin::castway {

/// 0 without rows.
template <class Rows>
int clamp_selection(int index, const Rows& rows) {
    return std::max(0, std::min(index, static_cast<int>(std::size(rows)) - 1));
}

/// Null without rows.
template <class Rows>
const typename Rows::value_type* selected_row(int index, const Rows& rows) {
    return rows.empty() ? nullptr : &rows[clamp_selection(index, rows)];
}

}  // namespace tindral::plugin::castway
