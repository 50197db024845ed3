// Font creation and sizing: one FreeType library for the process, a face per font, and the
// metrics the text calls place and measure by. FreeType lets faces of one library be used from
// different threads at once as long as faces are created and destroyed under a lock; that lock
// also covers fontconfig. The cell height is exactly the requested one: ascent and descent split
// it in the proportion of the face's OS/2 usWinAscent and usWinDescent (its line extent when
// the face has no OS/2 table).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "../kernel/kernel.h"
#include "builtin_face.h"
#include "face_match.h"
#include "font_object.h"

namespace platform {
namespace {

constexpr int kDefaultCellHeight = 16;
constexpr int kMaxPixels = 1024;
constexpr double kItalicShear = 0.2;  // horizontal shift per unit of height for a made-up italic

std::mutex libraryMutex;

// Requires libraryMutex.
FT_Library library() {
    static FT_Library instance = [] {
        FT_Library created = nullptr;
        return FT_Init_FreeType(&created) == 0 ? created : nullptr;
    }();
    return instance;
}

const TT_OS2* os2Table(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    return os2 && os2->version != 0xFFFF ? os2 : nullptr;
}

// Ascent and descent in font units, both positive for any real face.
void designExtent(FT_Face face, const TT_OS2* os2, double& ascent, double& descent) {
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else if (face->ascender - face->descender > 0) {
        ascent = face->ascender;
        descent = -face->descender;
    } else {
        ascent = face->bbox.yMax;
        descent = -face->bbox.yMin;
    }
    if (ascent + descent <= 0) {
        ascent = face->units_per_EM * 0.8;
        descent = face->units_per_EM * 0.2;
    }
}

// The average character width in font units.
double designAverageWidth(FT_Face face, const TT_OS2* os2) {
    if (os2 && os2->xAvgCharWidth > 0) return os2->xAvgCharWidth;
    if (FT_Load_Char(face, 'x', FT_LOAD_NO_SCALE) == 0 && face->glyph->metrics.horiAdvance > 0)
        return double(face->glyph->metrics.horiAdvance);
    return face->units_per_EM / 2.0;
}

struct VerticalSize {
    double em;  // pixels
    int ascent;
    int descent;
};

// A positive height is the cell, split in the face's proportion of ascent to descent; a negative
// one is the em, with ascent and descent scaled from it.
VerticalSize verticalSize(FT_Face face, const TT_OS2* os2, int requestedHeight) {
    double designAscent = 0, designDescent = 0;
    designExtent(face, os2, designAscent, designDescent);
    const double designCell = designAscent + designDescent;
    const int height = std::clamp(requestedHeight, -kMaxPixels, kMaxPixels);
    VerticalSize size{};
    if (height >= 0) {
        const int cell = height > 0 ? height : kDefaultCellHeight;
        size.em = cell * face->units_per_EM / designCell;
        size.ascent = int(std::lround(cell * designAscent / designCell));
        size.descent = cell - size.ascent;
    } else {
        size.em = -height;
        size.ascent = int(std::lround(size.em * designAscent / face->units_per_EM));
        size.descent = int(std::lround(size.em * designDescent / face->units_per_EM));
    }
    size.em = std::clamp(size.em, 1.0, double(kMaxPixels));
    return size;
}

FT_Fixed fixed(double value) {
    return FT_Fixed(std::lround(value * 65536.0));
}

}  // namespace

Font::Font(FontRequest request) : GdiObject(kKind), request_(std::move(request)) {
    const int tenths = ((request_.escapement % 3600) + 3600) % 3600;
    // Right angles get exact directions so that turned text lands on whole pixels.
    switch (tenths) {
        case 0:
            break;
        case 900:
            cosine_ = 0.0;
            sine_ = 1.0;
            break;
        case 1800:
            cosine_ = -1.0;
            sine_ = 0.0;
            break;
        case 2700:
            cosine_ = 0.0;
            sine_ = -1.0;
            break;
        default:
            cosine_ = std::cos(tenths * std::numbers::pi / 1800.0);
            sine_ = std::sin(tenths * std::numbers::pi / 1800.0);
    }
}

Font::~Font() {
    if (!face_) return;
    std::lock_guard lock(libraryMutex);
    FT_Done_Face(face_);
}

bool Font::realize() {
    if (face_) return true;
    std::lock_guard lock(libraryMutex);
    if (!library()) return false;
    if (findFace(request_, [this](const char* path, int index) { return load(path, index); }))
        return true;
    // Fontconfig offered no face that opens: the built-in one draws instead.
    const std::span<const unsigned char> builtin = builtinFace();
    FT_Face face = nullptr;
    return FT_New_Memory_Face(library(), builtin.data(), FT_Long(builtin.size()), 0, &face) == 0 &&
           adopt(face);
}

bool Font::load(const char* path, int index) {
    FT_Face face = nullptr;
    return FT_New_Face(library(), path, index, &face) == 0 && adopt(face);
}

bool Font::adopt(FT_Face face) {
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return false;
    }
    if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    face_ = face;
    family_ = face->family_name ? face->family_name : "";
    size();
    return true;
}

void Font::size() {
    FT_Face face = face_;
    const TT_OS2* os2 = os2Table(face);
    const double unitsPerEm = face->units_per_EM;
    const VerticalSize vertical = verticalSize(face, os2, request_.height);
    const double em = vertical.em;
    metrics_.ascent = vertical.ascent;
    metrics_.descent = vertical.descent;
    metrics_.height = vertical.ascent + vertical.descent;
    metrics_.internalLeading = metrics_.height - int(std::lround(em));

    // A requested average width stretches the em horizontally.
    const int width = std::abs(std::clamp(request_.width, -kMaxPixels, kMaxPixels));
    const double naturalWidth = designAverageWidth(face, os2) * em / unitsPerEm;
    const double emWide =
        width > 0 ? std::clamp(em * width / naturalWidth, 1.0, 4.0 * kMaxPixels) : em;
    metrics_.averageWidth = width > 0 ? width : std::max(1, int(std::lround(naturalWidth)));
    metrics_.maxWidth = int(std::lround(face->max_advance_width * emWide / unitsPerEm));
    FT_Set_Char_Size(face, FT_F26Dot6(std::lround(emWide * 64)), FT_F26Dot6(std::lround(em * 64)),
                     72, 72);

    const bool faceBold =
        (face->style_flags & FT_STYLE_FLAG_BOLD) || (os2 && os2->usWeightClass >= FW_SEMIBOLD);
    embolden_ = request_.weight >= FW_SEMIBOLD && !faceBold;
    emboldenStrength_ = std::max(1L, std::lround(em * 64 / 24));
    metrics_.weight = embolden_ ? FW_BOLD
                      : os2     ? os2->usWeightClass
                                : (faceBold ? FW_BOLD : FW_NORMAL);
    slant_ = request_.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);

    const double pixelsPerUnit = em / unitsPerEm;
    metrics_.lineThickness =
        std::max(1, int(std::lround(face->underline_thickness * pixelsPerUnit)));
    // FreeType gives the centre of the underline; the text calls want its top edge.
    metrics_.underlinePosition =
        int(std::lround(-face->underline_position * pixelsPerUnit - metrics_.lineThickness / 2.0));
    metrics_.strikeOutPosition = os2 && os2->yStrikeoutPosition > 0
                                     ? int(std::lround(os2->yStrikeoutPosition * pixelsPerUnit))
                                     : int(std::lround(em * 0.3));

    // Glyphs come out of FreeType turned (y up, counter-clockwise) and, for a made-up italic,
    // sheared: rotation times shear.
    if (cosine_ != 1.0 || slant_) {
        const double shear = slant_ ? kItalicShear : 0.0;
        FT_Matrix matrix{fixed(cosine_), fixed(shear * cosine_ - sine_), fixed(sine_),
                         fixed(shear * sine_ + cosine_)};
        FT_Set_Transform(face, &matrix, nullptr);
    }
}

Font* defaultFont() {
    static Font* font = [] {
        FontRequest request;
        request.height = kDefaultCellHeight;
        request.pitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        auto* created = new Font(std::move(request));
        created->stock = true;
        return created;
    }();
    return font;
}

Font& selectedFont(HDC dc) {
    return dc->font ? static_cast<Font&>(*dc->font) : *defaultFont();
}

namespace {
// gdi, below this layer, is lent the default font for the contexts it makes.
[[maybe_unused]] const bool defaultFontLent =
    (lendDefaultFont([]() -> GdiObject* { return defaultFont(); }), true);
}  // namespace

HFONT CreateFontA(int height, int width, int escapement, int, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD, DWORD, DWORD, DWORD,
                  DWORD pitchAndFamily, const char* faceName) {
    FontRequest request;
    request.height = height;
    request.width = width;
    request.escapement = escapement;
    request.weight = weight;
    request.italic = italic != 0;
    request.underline = underline != 0;
    request.strikeOut = strikeOut != 0;
    request.pitchAndFamily = pitchAndFamily;
    try {
        request.faceName = faceName ? faceName : "";
        takeStyleFromName(request);
        auto* font = new Font(std::move(request));
        if (font->realize()) return font;
        delete font;
        SetLastError(ENOENT);
    } catch (const std::bad_alloc&) {
        SetLastError(ENOMEM);
    }
    return nullptr;
}

}  // namespace platform
