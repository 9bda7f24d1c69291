/*
 * Implements GlyphRasteriser on FreeType. open_truetype_font reads the whole file, starts a
 * FreeType library and opens the first face straight from the bytes, and FreeTypeFont owns all
 * three. rasterise sets the size, then loads and renders one glyph unhinted. It copies the glyph's
 * grey bitmap and metrics into a RasterGlyph.
 */
#include "ui/font_rasteriser.h"

#include "common/file_bytes.h"

#include <fmt/format.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>

namespace ilvo {
namespace {

// FreeType's own error texts, taken from its list of errors.
struct FreeTypeErrorText {
    int code;
    const char* text;
};

// clang-format off
#undef FTERRORS_H_
// FT_ERRORS_H expands each error through these macros, giving {code, text} pairs closed by {0,
// nullptr}. Undefining its guard lets it expand again here.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}}
constexpr FreeTypeErrorText FREETYPE_ERRORS[] =
#include FT_ERRORS_H
;
// clang-format on

std::string freetype_error(FT_Error error) {
    for (const FreeTypeErrorText& entry : FREETYPE_ERRORS) {
        // FT_ERROR_BASE drops the module part of the code, and the null-text check skips the
        // closing entry. Unknown codes fall back to hexadecimal.
        if (entry.text != nullptr && entry.code == FT_ERROR_BASE(error)) return entry.text;
    }
    return fmt::format("FreeType error {:#x}", error);
}

struct LibraryDone {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

class FreeTypeFont final : public GlyphRasteriser {
public:
    FreeTypeFont(std::string bytes, std::unique_ptr<FT_LibraryRec_, LibraryDone> library)
        : bytes_(std::move(bytes)), library_(std::move(library)) {}

    // The face reads the font bytes in place, so they live as long as it does.
    FT_Error open_face() {
        FT_Face face = nullptr;
        const FT_Error error = FT_New_Memory_Face(library_.get(), reinterpret_cast<const FT_Byte*>(bytes_.data()),
                                                  static_cast<FT_Long>(bytes_.size()), 0, &face);
        face_.reset(face);
        return error;
    }

    float ascent(float pixel_size) const override {
        // For example, an ascender of 1900 units in a 2048-unit em at 16 pixels gives about 14.84.
        // Faces without scalable metrics get 0.8 of the size, which is 12.8 at 16.
        if (FT_IS_SCALABLE(face_.get()) && face_->units_per_EM > 0 && face_->ascender != 0) {
            return pixel_size * static_cast<float>(face_->ascender) / static_cast<float>(face_->units_per_EM);
        }
        return pixel_size * 0.8f;
    }

    Result<RasterGlyph> rasterise(char32_t c, float pixel_size) override {
        // FT_Get_Char_Index below gives 0 for a character the font lacks, and glyph 0 is the
        // missing-glyph shape.
        FT_Face face = face_.get();
        // Sizes are 26.6 fixed point, so 21 pixels becomes 1344; at 72 dpi one point is one pixel.
        const auto size_26_6 = static_cast<FT_F26Dot6>(std::lround(pixel_size * 64.0f));
        FT_Error error = FT_Set_Char_Size(face, 0, size_26_6, 72, 72);
        if (error) return Error{freetype_error(error)};
        // Unhinted: shapes and advances keep their true, fractional proportions.
        error = FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        if (error) return Error{freetype_error(error)};
        error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        if (error) return Error{freetype_error(error)};

        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // An empty bitmap, as for a space, passes whatever its mode; only a non-empty one must be
        // 8-bit grey.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0 && bitmap.rows > 0) {
            return Error{fmt::format("glyph U+{:04X} has no grey-level bitmap", static_cast<std::uint32_t>(c))};
        }
        RasterGlyph glyph;
        glyph.width = bitmap.width;
        glyph.height = bitmap.rows;
        glyph.left = slot->bitmap_left;
        // FreeType gives the top edge, positive up, and subtracting the rows gives the bottom. For
        // example, a top of 12 and 15 rows give -3.
        glyph.bottom = slot->bitmap_top - static_cast<std::int32_t>(bitmap.rows);
        // linearHoriAdvance is 16.16 fixed point, so 0xA8000 gives 10.5 pixels.
        glyph.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
        glyph.coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
        // Copied row by row because a row in FreeType's buffer is `pitch` bytes long, which may
        // exceed the width.
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(row) * bitmap.width, source, bitmap.width);
        }
        return glyph;
    }

private:
    // Declared first so it is destroyed last, after the face that reads from it.
    std::string bytes_;
    std::unique_ptr<FT_LibraryRec_, LibraryDone> library_;
    std::unique_ptr<FT_FaceRec_, FaceDone> face_;  // released before the library
};

}  // namespace

Result<std::unique_ptr<GlyphRasteriser>> open_truetype_font(const std::string& path) {
    Result<std::string> bytes = read_file_bytes(path);
    if (!bytes) return std::move(bytes).take_error();

    FT_Library raw_library = nullptr;
    const FT_Error init_error = FT_Init_FreeType(&raw_library);
    if (init_error) return Error{freetype_error(init_error)};
    std::unique_ptr<FT_LibraryRec_, LibraryDone> library(raw_library);

    auto font = std::make_unique<FreeTypeFont>(std::move(*bytes), std::move(library));
    const FT_Error face_error = font->open_face();
    // On failure `font` is dropped, which releases the library it already owns.
    if (face_error) return Error{freetype_error(face_error)};
    return std::unique_ptr<GlyphRasteriser>(std::move(font));
}

}  // namespace ilvo
