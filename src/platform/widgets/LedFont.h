#pragma once

#include <array>
#include <cstdint>

// The dot-matrix font of the LED display: seven rows of five dots, bit 4 the leftmost column.
using LedGlyph = std::array<std::uint8_t, 7>;

// The glyph for one character code. Codes below 32 or above 255 give a small solid block;
// accented Latin-1 letters fall back to their base letter, other unknown codes to a blank.
LedGlyph LedGlyphFor(char32_t code);

// Whether the dot in column (0..5) and row (0..6) of the glyph is lit; column 5 never is.
bool LedGlyphDotLit(const LedGlyph& glyph, int column, int row);
