/*
 * Measures a decoded picture, copies it away from its decoder and describes it for rendering. The
 * description points into the frame instead of copying it, so it holds only while the frame keeps
 * its planes or bytes.
 */
#include "castway/playback/media_frame.hpp"

#include "castway/playback/picture_format.hpp"

namespace tindral::plugin {

std::size_t MediaFrame::bytes() const {
    std::size_t total = rgba.size();
    if (planes) {
        // This adds up buffers, not planes, so planes that share one buffer count once.
        for (const AVBufferRef* buffer : planes->buf) {
            total += buffer != nullptr ? buffer->size : 0;
        }
    }
    return total;
}

bool MediaFrame::detach_planes() {
    if (!planes) {
        return true;
    }
    av::Frame copy(av_frame_alloc());
    if (copy) {
        // av_frame_get_buffer works out what to allocate from the format and size, so these are
        // set first.
        copy->format = planes->format;
        copy->width = planes->width;
        copy->height = planes->height;
    }
    if (!copy || av_frame_get_buffer(copy.get(), 0) < 0 ||
        av_frame_copy(copy.get(), planes.get()) < 0 ||
        av_frame_copy_props(copy.get(), planes.get()) < 0) {
        planes.reset();
        return false;
    }
    planes = std::move(copy);
    return true;
}

render::Picture picture_of(const MediaFrame& frame) {
    if (frame.planes) {
        if (auto picture = gpu_picture_format(*frame.planes)) {
            for (int plane = 0; plane < render::plane_count(picture->layout); ++plane) {
                picture->planes.at(plane) = {frame.planes->data[plane],
                                             frame.planes->linesize[plane]};
            }
            return *picture;
        }
    }
    // RGBA rows are packed at four bytes a pixel: a width of 1920 gives a stride of 7680.
    return {.layout = render::PlaneLayout::Rgba,
            .size = {frame.width, frame.height},
            .planes = {
                render::Plane{frame.rgba.empty() ? nullptr : frame.rgba.data(), frame.width * 4}}};
}

}  // namespace tindral::plugin
