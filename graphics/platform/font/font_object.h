// The Font object behind an HFONT: the request it was created from, the FreeType face that
// answers it, the metrics the text calls place and measure by, and a cache of rendered glyphs.
// A font is used by one thread at a time (holders of its mutex); distinct fonts work in parallel.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "../gdi/objects.h"
#include "font.h"

struct FT_FaceRec_;

namespace platform {

struct FontRequest {
    int height = 0;
    int width = 0;
    int escapement = 0;  // tenths of a degree, counter-clockwise
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    DWORD pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    std::string faceName;
};

// Pixel measures of the realised font. Positions are distances from the baseline: underline
// below it, strike-out above it.
struct FontMetrics {
    int height = 0;  // the character cell, ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;  // cell height minus the em size
    int averageWidth = 0;
    int maxWidth = 0;
    int weight = FW_NORMAL;  // of the face as drawn, emboldening included
    int underlinePosition = 0;
    int strikeOutPosition = 0;
    int lineThickness = 1;
};

// One character as drawn: its advance along the baseline and a coverage mask (one byte per pixel,
// rows of `width`, a multiple of four with empty columns on the right) already turned by the
// font's escapement. The mask's top-left pixel lies at
// (pen.x + left, pen.y - top) for the pen on the baseline, in device coordinates.
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::size_t offset = 0;  // into the font's coverage store
    bool rendered = false;
};

class Font final : public GdiObject {
public:
    static constexpr Kind kKind = Kind::Font;
    explicit Font(FontRequest request);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Held while a font is used; everything below requires it.
    std::mutex& mutex() { return mutex_; }

    // Finds and loads the face on first use; false when no usable font is installed.
    bool realize();

    const FontRequest& request() const { return request_; }
    const FontMetrics& metrics() const { return metrics_; }
    const std::string& family() const { return family_; }
    // The baseline direction in device coordinates is (cosine, -sine); exact for right angles.
    double cosine() const { return cosine_; }
    double sine() const { return sine_; }

    // Renders the character on first use; the reference stays valid while the font lives.
    const Glyph& glyph(unsigned char character);
    const std::uint8_t* coverage(const Glyph& glyph) const {
        return coverage_.data() + glyph.offset;
    }

private:
    bool load(const char* path, int index);
    // Takes a freshly opened face when it can scale; closes it otherwise.
    bool adopt(FT_FaceRec_* face);
    void size();
    void render(unsigned char character, Glyph& glyph);

    FontRequest request_;
    std::mutex mutex_;
    FT_FaceRec_* face_ = nullptr;
    std::string family_;
    FontMetrics metrics_;
    double cosine_ = 1.0;
    double sine_ = 0.0;
    bool embolden_ = false;
    long emboldenStrength_ = 0;  // 26.6 pixels
    bool slant_ = false;
    std::array<Glyph, 256> glyphs_{};
    std::vector<std::uint8_t> coverage_;
};

// The font of a device context that has none selected: a 16-pixel sans-serif face, created on
// first use and never deleted. Every new device context holds it.
Font* defaultFont();
// The font a device context draws with.
Font& selectedFont(HDC dc);

}  // namespace platform
