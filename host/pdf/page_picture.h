// Pictures of PDF pages as a user of the viewer sees them: poppler renders
// the page, and every selection the plug-in had drawn is painted over it in
// the colour it was drawn in, translucently, so the text shows through.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/pdf/pdf_document.h"

namespace orvhost {

struct PaintedSelection {
    std::vector<FixedRect> boxes;  // page space
    std::uint8_t red = 0, green = 0, blue = 0;
};

// How much of a selection's colour covers the page under it.
inline constexpr double kHighlightOpacity = 0.4;

// The colour a selection is painted in: each of the first three values of a
// colour of space 1, 0 to 1.0 (16.16), as 0 to 255; values outside that range
// are held at its ends.
void PaintColorOf(const ViewerColor& color, std::uint8_t* red, std::uint8_t* green,
                  std::uint8_t* blue);

// Whether a picture of page `number` at `dpi` dots per inch can be made: its
// pixels must fit the renderer's bitmap (32767 a side, 2 GiB in all).
bool PictureFits(const PdfDocument& document, std::int32_t number, double dpi);

// The largest whole resolution from 1 to `dpi` at which the page fits, or 0
// when none does.
int LargestFittingDpi(const PdfDocument& document, std::int32_t number, double dpi);

// Renders page `number` at `dpi` dots per inch with the selections painted
// over it, as the bytes of a PNG file in `png`; false with the reason in
// `error` when it cannot (a page that does not fit at `dpi` included).
bool PagePicturePng(const PdfDocument& document, std::int32_t number, double dpi,
                    const std::vector<PaintedSelection>& selections, std::string* png, std::string* error);

// The same picture written to `path` as a PNG file; false with the reason in
// `error` when it cannot be made or written whole (nothing is written when
// it cannot be made).
bool WritePagePicture(const PdfDocument& document, std::int32_t number, double dpi,
                      const std::vector<PaintedSelection>& selections, const std::string& path,
                      std::string* error);

}  // namespace orvhost
