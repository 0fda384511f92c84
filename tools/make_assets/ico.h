// ICO files: the Windows program icon, one picture at several sizes in one file.
#pragma once

#include "bytes.h"
#include "image.h"

#include <vector>

namespace makeassets {

// 32-bit BGRA bitmaps with their transparency mask below 256 pixels, PNG
// from 256 up, in the order given.
ByteVector encodeIco(const std::vector<Image>& images);

} // namespace makeassets
