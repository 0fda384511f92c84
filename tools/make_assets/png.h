// PNG files of the generator's pictures, and the ancillary chunks they carry.
#pragma once

#include "bytes.h"
#include "image.h"

#include <string_view>
#include <vector>

namespace makeassets {

struct PngChunk {
    std::string_view type;
    ByteVector data;
};

// 8-bit RGBA, not interlaced, the given chunks between IHDR and the one IDAT.
ByteVector encodePng(const Image& image, const std::vector<PngChunk>& ancillary);

PngChunk physChunk();
PngChunk chrmChunk();
PngChunk iccpChunk();

} // namespace makeassets
