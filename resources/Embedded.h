// Data the program carries inside itself, as linked byte arrays.
#pragma once

#include <cstddef>

// The picture of both windows: a 200 x 200 RGBA PNG (made by tools/make_picture.py).
extern const unsigned char PICTURE_PNG[];
extern const std::size_t PICTURE_PNG_SIZE;
// The same picture drawn at 600 x 600, for the sizes above 200 that high DPI
// asks for.
extern const unsigned char PICTURE_600_PNG[];
extern const std::size_t PICTURE_600_PNG_SIZE;
