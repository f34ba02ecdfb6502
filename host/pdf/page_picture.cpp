/*
 * Turns a page into PNG bytes and, if asked, a file. The size is checked first, poppler then
 * renders an image, cairo paints the selection boxes straight into that image's pixels, and the
 * encoder appends its output to a string. Box coordinates are fixed-point with y up, so they are
 * scaled and flipped on the way.
 */
#include "host/pdf/page_picture.h"

#include <cairo.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orvhost {
namespace {

double Points(Fixed value) { return static_cast<double>(value) / kFixedOne; }

std::uint8_t Component(Fixed value) {
    const double unit = std::clamp(Points(value), 0.0, 1.0);
    // Adding 0.5 before the cast rounds to nearest: a value of 0.5 gives 128.
    return static_cast<std::uint8_t>(unit * 255.0 + 0.5);
}

// The renderer's limits: cairo's image surfaces are at most 32767 pixels a
// side, and poppler refuses a bitmap of more than INT_MAX bytes (4 a pixel).
constexpr double kWidestSide = 32767;
constexpr double kMostPixels = INT_MAX / 4.0;

// cairo's PNG writer hands the file over in pieces; they are kept in order.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool PictureFits(const PdfDocument& document, std::int32_t number, double dpi) {
    const PageLayout& page = document.page(number);
    // One pixel more each way than the page's exact size, as rounding may give.
    const double width = std::ceil(Points(page.width) * dpi / 72.0) + 1;
    const double height = std::ceil(Points(page.height) * dpi / 72.0) + 1;
    // The side limits alone are not enough: a square of 32767 pixels a side meets them but has
    // about 1.07 billion pixels, twice what the bitmap may hold.
    return width <= kWidestSide && height <= kWidestSide && width * height <= kMostPixels;
}

int LargestFittingDpi(const PdfDocument& document, std::int32_t number, double dpi) {
    // Steps down one at a time from the whole part of `dpi`: a page 14400 points square asked for
    // at 150 gives 115 (23001 pixels a side), since 116 exceeds the pixel limit. Below 1 the loop
    // never runs.
    for (int fitting = static_cast<int>(std::floor(dpi)); fitting >= 1; --fitting) {
        if (PictureFits(document, number, fitting)) return fitting;
    }
    return 0;
}

void PaintColorOf(const ViewerColor& color, std::uint8_t* red, std::uint8_t* green,
                  std::uint8_t* blue) {
    *red = Component(color.values[0]);
    *green = Component(color.values[1]);
    *blue = Component(color.values[2]);
}

bool PagePicturePng(const PdfDocument& document, std::int32_t number, double dpi,
                    const std::vector<PaintedSelection>& selections, std::string* png, std::string* error) {
    if (!PictureFits(document, number, dpi)) {
        *error = "page " + std::to_string(number) + " is too large for a picture at this resolution";
        return false;
    }
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    poppler::image image = renderer.render_page(&document.popplerPage(number), dpi, dpi);
    if (!image.is_valid()) {
        *error = "the page cannot be rendered";
        return false;
    }
    // Poppler's 32-bit pixels are cairo's: native-endian ARGB, opaque paper.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(image.data()), CAIRO_FORMAT_ARGB32, image.width(),
        image.height(), image.bytes_per_row());
    // The surface borrows the image's buffer, so `image` has to outlive it.
    cairo_t* cr = cairo_create(surface);
    const double scale = dpi / 72.0;
    const double pageHeight = Points(document.page(number).height);
    for (const PaintedSelection& selection : selections) {
        cairo_set_source_rgba(cr, selection.red / 255.0, selection.green / 255.0,
                              selection.blue / 255.0, kHighlightOpacity);
        // One path for all boxes, filled once with the non-zero rule, so that
        // overlapping character boxes are not painted twice.
        for (const FixedRect& box : selection.boxes) {
            const double left = Points(std::min(box.x0, box.x1)) * scale;
            const double right = Points(std::max(box.x0, box.x1)) * scale;
            // The larger y is the upper edge. At 144 dpi on a page 792 points high, y 720 lands
            // (792 - 720) * 2 = 144 pixels from the top.
            const double top = (pageHeight - Points(std::max(box.y0, box.y1))) * scale;
            const double bottom = (pageHeight - Points(std::min(box.y0, box.y1))) * scale;
            cairo_rectangle(cr, left, top, right - left, bottom - top);
        }
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Filling also clears the path, so the next selection starts with none of these boxes.
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // AppendPng only appends, so text left in the caller's string would end up before the PNG
    // data.
    png->clear();
    // A surface cairo could not create is an error object, not null, and its status comes back
    // here.
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, &AppendPng, png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = std::string("the picture cannot be encoded: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool WritePagePicture(const PdfDocument& document, std::int32_t number, double dpi,
                      const std::vector<PaintedSelection>& selections, const std::string& path,
                      std::string* error) {
    std::string png;
    if (!PagePicturePng(document, number, dpi, selections, &png, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose stands first so that the file is closed even after a short write; it also flushes
    // buffered bytes, and a failure there counts too.
    if (file != nullptr) written = std::fclose(file) == 0 && written;
    if (!written) {
        *error = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace orvhost
