// The glyph cache: each of the 256 Latin-1 characters is rendered once per font, as an 8-bit
// coverage mask in one growing store, with light hinting (vertical only, so widths stretched by
// the font request keep their shapes). Advances are whole pixels measured before any rotation,
// so that a run's extent is the sum of its characters and turned text keeps the same length.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <new>

#include "font_object.h"

namespace platform {

const Glyph& Font::glyph(unsigned char character) {
    Glyph& glyph = glyphs_[character];
    if (!glyph.rendered) render(character, glyph);
    return glyph;
}

void Font::render(unsigned char character, Glyph& glyph) {
    // Whatever happens below, a character the face cannot draw is not tried again.
    glyph.rendered = true;
    FT_Face face = face_;
    // Latin-1 bytes are the first 256 Unicode code points.
    const FT_UInt index = FT_Get_Char_Index(face, character);
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    glyph.advance = int((slot->metrics.horiAdvance + 32) >> 6);
    if (embolden_) {
        FT_Outline_EmboldenXY(&slot->outline, emboldenStrength_, emboldenStrength_);
        glyph.advance += int((emboldenStrength_ + 32) >> 6);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return;

    // Rows are padded with empty columns to a multiple of four, the blender's stride.
    const unsigned width = (bitmap.width + 3) & ~3u;
    const std::size_t offset = coverage_.size();
    try {
        coverage_.resize(offset + std::size_t(width) * bitmap.rows);
    } catch (const std::bad_alloc&) {
        return;
    }
    // A negative pitch means the rows are stored bottom-up.
    const unsigned char* topRow =
        bitmap.pitch >= 0 ? bitmap.buffer
                          : bitmap.buffer - std::ptrdiff_t(bitmap.rows - 1) * bitmap.pitch;
    std::uint8_t* out = coverage_.data() + offset;
    for (unsigned row = 0; row < bitmap.rows; ++row, out += width) {
        const unsigned char* in = topRow + std::ptrdiff_t(row) * bitmap.pitch;
        std::copy(in, in + bitmap.width, out);
    }
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(width);
    glyph.height = int(bitmap.rows);
    glyph.offset = offset;
}

}  // namespace platform
