// Reading printed PDFs back with poppler's tools: the words on the first page with their boxes,
// and a rectangle of the first page rendered at 600 dpi (or another resolution), in device units
// of 1/600 inch (or 1/dpi).
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace pdf_test {

constexpr double kDotsPerPoint = 600.0 / 72.0;

// Standard output of a command line built from the tests' own paths.
inline std::string outputOf(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

struct Word {
    std::string text;
    double left, top, right, bottom;  // 1/600 inch from the page's top-left corner
};

inline std::vector<Word> wordsOf(const std::string& pdf) {
    const std::string html = outputOf("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>/dev/null");
    static const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
                                 R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back({m[5], std::stod(m[1]) * kDotsPerPoint, std::stod(m[2]) * kDotsPerPoint,
                         std::stod(m[3]) * kDotsPerPoint, std::stod(m[4]) * kDotsPerPoint});
    }
    return words;
}

inline int pageCount(const std::string& pdf) {
    std::smatch m;
    const std::string info = outputOf("pdfinfo '" + pdf + "' 2>/dev/null");
    return std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")) ? std::stoi(m[1]) : 0;
}

// A rectangle of the first page, 0x00RRGGBB pixels, rows top-down; width or height 0 renders
// to the page's edge.
struct Render {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // A pixel by page coordinates.
    std::uint32_t at(int x, int y) const {
        return pixels[std::size_t(y - top) * std::size_t(width) + std::size_t(x - left)];
    }
};

inline Render render(const std::string& pdf, int left, int top, int width, int height,
                     int dpi = 600) {
    Render out;
    const std::string prefix = pdf + ".render";
    outputOf("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile -x " +
             std::to_string(left) + " -y " + std::to_string(top) + " -W " + std::to_string(width) +
             " -H " + std::to_string(height) + " '" + pdf + "' '" + prefix + "' 2>/dev/null");
    std::ifstream in(prefix + ".ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maximum = 0;
    in >> magic >> w >> h >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255 || w <= 0 || h <= 0) return out;
    std::vector<unsigned char> bytes(std::size_t(w) * std::size_t(h) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    out = {left, top, w, h, {}};
    for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
        out.pixels.push_back(std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 |
                             bytes[i + 2]);
    std::remove((prefix + ".ppm").c_str());
    return out;
}

// The smallest box holding every pixel of the render that is not white; empty when none is.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
};

inline Box inkBox(const Render& r) {
    Box box{r.left + r.width, r.top + r.height, r.left, r.top};
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x)
            if (r.at(x, y) != 0xFFFFFF) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

}  // namespace pdf_test
