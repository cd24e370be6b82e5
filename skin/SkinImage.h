// The embedded skinning library image and skin file, linked in from
// tuvalen_skin_image (or tuvalen_skin_image_damaged). Never written to disk.
#pragma once

#include <cstddef>

extern const unsigned char SKIN_LIBRARY_IMAGE[];
extern const std::size_t SKIN_LIBRARY_IMAGE_SIZE;
extern const unsigned char SKIN_DATA[];
extern const std::size_t SKIN_DATA_SIZE;
