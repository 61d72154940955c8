// Text measuring and line breaking shared by the backends and the interface: words wrapped at
// a width, and a close model of the game's font (DejaVu Sans) for a backend that has no font
// (the null renderer), so that headless runs and tests lay text out as the screen does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/math.h"

namespace zelvane::platform {

// The whole pixel size a font is opened at for a requested size (SDL_ttf takes whole sizes).
int fontPixelSize(float pixelSize);

// Breaks `text` into lines no wider than `maxWidth`, measured by `width` (one line, pixels).
// Lines break at spaces only; the text's own '\n' breaks are kept; a word wider than maxWidth
// gets a line of its own (and overflows); a space before "!", "?", ":", ";", "»" or after "«"
// never breaks (French punctuation stays with its word). Returns the lines joined by '\n'.
std::string wrapWords(std::string_view text, float maxWidth,
                      const std::function<float(std::string_view)>& width);

// The width in pixels of one line of DejaVu Sans (regular or bold) at a pixel size, as SDL_ttf
// lays it out with hinting: each glyph's advance rounded to whole pixels as FreeType rounds
// it, plus the ink of the first and last glyphs that reaches past the pen; no kerning (which
// moves a few pairs by a pixel). Characters outside the model count one em.
float modelLineWidth(std::string_view line, float pixelSize, bool bold);
// Distance from one line's top to the next in pixels.
float modelLineSkip(float pixelSize);
// Width (widest line) and height of a text of '\n'-separated lines, wrapped first at
// `wrapWidth` when it is above 0.
Vec2 modelTextSize(std::string_view text, float pixelSize, bool bold, float wrapWidth = 0);

}  // namespace zelvane::platform
