// Writes pictures as PNG files by hand rather than through libpng, so that the chunk order and the packing are ours.

#include "png.h"

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

namespace makeassets {

namespace {

ByteVector deflateBytes(std::span<const std::uint8_t> raw, int level = Z_BEST_COMPRESSION)
{
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        fail("zlib: deflateInit2 failed");
    ByteVector out(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        fail("zlib: deflate failed");
    return out;
}

// The scanlines, each behind filter byte 0 (none), deflated at the fastest
// level: the game decodes its mazes at start-up and at every level change,
// and an unfiltered, lightly packed picture decodes several times faster
// than the smallest one, for a file that is still small.
ByteVector unfilteredRows(const Image& image)
{
    ByteVector out;
    out.reserve((static_cast<std::size_t>(image.width) * 4 + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        out.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const Rgba& p = image.at(x, y);
            out.insert(out.end(), {p.r, p.g, p.b, p.a});
        }
    }
    return out;
}

void putPngChunk(ByteVector& out, std::string_view type, std::span<const std::uint8_t> data)
{
    put32be(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    putText(out, type);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A small ICC v2 display profile close to sRGB: D50 primaries, gamma 2.2.
// libpng checks the header and tag table, so every field is a valid one.
ByteVector iccProfile()
{
    const auto s15 = [](double v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v * 65536))); };
    const auto xyzTag = [&](double x, double y, double z) {
        ByteVector tag;
        putText(tag, "XYZ ");
        put32be(tag, 0);
        put32be(tag, s15(x));
        put32be(tag, s15(y));
        put32be(tag, s15(z));
        return tag;
    };
    constexpr std::string_view description = "Okandu sRGB-like";
    ByteVector desc;
    putText(desc, "desc");
    put32be(desc, 0);
    put32be(desc, static_cast<std::uint32_t>(description.size() + 1));
    putText(desc, description);
    desc.push_back(0);
    put32be(desc, 0);               // Unicode language and length
    put32be(desc, 0);
    desc.insert(desc.end(), 3, 0);  // ScriptCode code and length
    desc.insert(desc.end(), 67, 0);
    ByteVector curve;
    putText(curve, "curv");
    put32be(curve, 0);
    put32be(curve, 1);
    put16be(curve, 0x0233);         // gamma 2.2 as u8Fixed8
    ByteVector copyright;
    putText(copyright, "text");
    put32be(copyright, 0);
    putText(copyright, "No copyright, use freely");
    copyright.push_back(0);

    struct Tag {
        std::string_view signature;
        const ByteVector* data;
    };
    const ByteVector white = xyzTag(0.9642, 1.0, 0.8249);
    const ByteVector red = xyzTag(0.4361, 0.2225, 0.0139);
    const ByteVector green = xyzTag(0.3851, 0.7169, 0.0971);
    const ByteVector blue = xyzTag(0.1431, 0.0606, 0.7141);
    const std::array<Tag, 9> tags{{{"desc", &desc}, {"wtpt", &white}, {"rXYZ", &red}, {"gXYZ", &green},
                                   {"bXYZ", &blue}, {"rTRC", &curve}, {"gTRC", &curve}, {"bTRC", &curve},
                                   {"cprt", &copyright}}};

    ByteVector table;
    ByteVector data;
    std::uint32_t offset = 128 + 4 + 12 * static_cast<std::uint32_t>(tags.size());
    const ByteVector* last = nullptr;
    std::uint32_t lastOffset = 0;
    for (const Tag& tag : tags) {
        // The three tone curves share one block, as profiles commonly do.
        if (tag.data != last) {
            lastOffset = offset;
            data.insert(data.end(), tag.data->begin(), tag.data->end());
            while (data.size() % 4 != 0)
                data.push_back(0);
            offset = 128 + 4 + 12 * static_cast<std::uint32_t>(tags.size()) + static_cast<std::uint32_t>(data.size());
            last = tag.data;
        }
        putText(table, tag.signature);
        put32be(table, lastOffset);
        put32be(table, static_cast<std::uint32_t>(tag.data->size()));
    }

    ByteVector profile;
    const auto size = static_cast<std::uint32_t>(128 + 4 + table.size() + data.size());
    put32be(profile, size);
    put32be(profile, 0);            // no preferred CMM
    put32be(profile, 0x02100000);   // version 2.1
    putText(profile, "mntrRGB XYZ ");
    for (std::uint32_t v : {2024u, 1u, 1u, 0u, 0u, 0u})   // a fixed creation date
        put16be(profile, v);
    putText(profile, "acsp");
    profile.insert(profile.end(), 24, 0);   // platform, flags, maker, model, attributes
    put32be(profile, 0);                    // perceptual intent
    put32be(profile, 0x0000F6D6);           // D50, the profile connection illuminant
    put32be(profile, 0x00010000);
    put32be(profile, 0x0000D32D);
    profile.resize(128, 0);
    put32be(profile, static_cast<std::uint32_t>(tags.size()));
    profile.insert(profile.end(), table.begin(), table.end());
    profile.insert(profile.end(), data.begin(), data.end());
    return profile;
}

} // namespace

ByteVector encodePng(const Image& image, const std::vector<PngChunk>& ancillary)
{
    ByteVector out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ByteVector header;
    put32be(header, static_cast<std::uint32_t>(image.width));
    put32be(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});   // depth, RGBA, deflate, filters, no interlace
    putPngChunk(out, "IHDR", header);
    for (const PngChunk& chunk : ancillary)
        putPngChunk(out, chunk.type, chunk.data);
    putPngChunk(out, "IDAT", deflateBytes(unfilteredRows(image), Z_BEST_SPEED));
    putPngChunk(out, "IEND", {});
    return out;
}

PngChunk physChunk()
{
    ByteVector data;
    put32be(data, 2835);   // 72 dpi
    put32be(data, 2835);
    data.push_back(1);     // per metre
    return {"pHYs", std::move(data)};
}

// sRGB's white point and primaries.
PngChunk chrmChunk()
{
    ByteVector data;
    for (std::uint32_t v : {31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u})
        put32be(data, v);
    return {"cHRM", std::move(data)};
}

PngChunk iccpChunk()
{
    ByteVector data;
    putText(data, "Okandu sRGB-like");
    data.push_back(0);
    data.push_back(0);   // deflate
    const ByteVector compressed = deflateBytes(iccProfile());
    data.insert(data.end(), compressed.begin(), compressed.end());
    return {"iCCP", std::move(data)};
}

} // namespace makeassets
