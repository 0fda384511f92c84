// Writes ICO files as Windows reads them: a directory of entries, small sizes as
// 32-bit bitmaps (what every Windows version shows), 256 pixels as PNG (what the
// format allows there, at a fraction of the size).

#include "ico.h"

#include "png.h"

#include <cstddef>
#include <string>

namespace makeassets {

namespace {

constexpr int pngFromSide = 256;

// A BITMAPINFOHEADER image as an icon holds it: twice the height (the
// colour rows, then the AND mask), rows bottom up, BGRA, then one mask bit
// a pixel (set where the picture is clear), each mask row padded to 32 bits.
ByteVector encodeIconBitmap(const Image& image)
{
    const std::size_t maskRowBytes = (static_cast<std::size_t>(image.width) + 31) / 32 * 4;
    const std::size_t colourBytes = static_cast<std::size_t>(image.width) * image.height * 4;
    ByteVector out;
    put32le(out, 40);
    put32le(out, static_cast<std::uint32_t>(image.width));
    put32le(out, static_cast<std::uint32_t>(image.height * 2));
    put16le(out, 1);    // planes
    put16le(out, 32);   // bits a pixel
    put32le(out, 0);    // BI_RGB
    put32le(out, static_cast<std::uint32_t>(colourBytes + maskRowBytes * image.height));
    for (int i = 0; i < 4; ++i)
        put32le(out, 0);   // resolution and palette: none
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.at(x, y);
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    for (int y = image.height - 1; y >= 0; --y) {
        ByteVector row(maskRowBytes, 0);
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y).a == 0)
                row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

ByteVector encodeIco(const std::vector<Image>& images)
{
    std::vector<ByteVector> entries;
    for (const Image& image : images) {
        if (image.width != image.height || image.width < 1 || image.width > pngFromSide)
            fail("an icon image of " + std::to_string(image.width) + " x " + std::to_string(image.height));
        entries.push_back(image.width >= pngFromSide ? encodePng(image, {}) : encodeIconBitmap(image));
    }
    ByteVector out;
    put16le(out, 0);   // reserved
    put16le(out, 1);   // an icon, not a cursor
    put16le(out, static_cast<std::uint32_t>(images.size()));
    std::size_t offset = 6 + 16 * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int side = images[i].width;
        out.push_back(static_cast<std::uint8_t>(side % 256));   // 0 stands for 256
        out.push_back(static_cast<std::uint8_t>(side % 256));
        out.push_back(0);    // no palette
        out.push_back(0);
        put16le(out, 1);     // planes
        put16le(out, 32);    // bits a pixel
        put32le(out, static_cast<std::uint32_t>(entries[i].size()));
        put32le(out, static_cast<std::uint32_t>(offset));
        offset += entries[i].size();
    }
    for (const ByteVector& entry : entries)
        out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

} // namespace makeassets
