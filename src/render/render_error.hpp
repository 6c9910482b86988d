/*
 * Describes a failure by a message and a number, -1 unless set.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tindral::render {

struct RenderError {
    std::string message;
    std::int32_t code = -1;
};

}  // namespace tindral::render
