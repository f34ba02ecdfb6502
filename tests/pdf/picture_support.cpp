/*
 * Reads a PNG file with cairo into red, green and blue bytes; when cairo cannot read it, the
 * picture stays 0 by 0 without pixels.
 */
#include "picture_support.h"

#include <cairo.h>

namespace pdf_test {

Picture ReadPng(const std::string& path) {
    Picture picture;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        picture.width = cairo_image_surface_get_width(surface);
        picture.height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < picture.height; ++y) {
            // Rows lie stride bytes apart, which can be more than four times the width.
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < picture.width; ++x) {
                // Cairo keeps a pixel as one native 32-bit number with blue lowest, so shifts work
                // in either byte order: 0xFF00FF80 gives 0, 255, 128.
                const std::uint32_t argb = row[x];
                picture.pixels.push_back({static_cast<std::uint8_t>(argb >> 16),
                                          static_cast<std::uint8_t>(argb >> 8), static_cast<std::uint8_t>(argb)});
            }
        }
    }
    // On failure cairo returns an error surface, not null, so both paths end here.
    cairo_surface_destroy(surface);
    return picture;
}

}  // namespace pdf_test
