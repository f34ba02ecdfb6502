// Reading back the PNG pictures the viewer writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pdf_test {

struct Pixel {
    std::uint8_t red, green, blue;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<Pixel> pixels;  // row by row from the top
    const Pixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The picture in the PNG file, or an empty one when the file is not a PNG.
Picture ReadPng(const std::string& path);

// A pixel of a highlight's colour over the page: not grey, as every pixel of
// black text on white paper is.
inline bool Tinted(const Pixel& p) { return p.red != p.green || p.green != p.blue; }

}  // namespace pdf_test
