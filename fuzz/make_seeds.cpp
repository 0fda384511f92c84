// Writes the fuzzers' starting inputs: small PNGs of every colour type and
// bit depth, interlaced and not, with and without tRNS; small GIFs with one
// and several frames, local colour tables, every disposal method and a
// transparent index; short WAV files of each format the game plays and a
// few it refuses. Small and varied, so that a fuzzer spends its time
// mutating structure rather than inflating a maze.
//
//   fuzz-make-seeds DIR   writes DIR/png, DIR/gif and DIR/wav
//
// The output depends only on this file and on libpng, zlib and giflib, so
// the committed seeds can be made again.

#include <gif_lib.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Prints the reason and ends the process with status 1, so every failure in this program stops at
// once with nothing written after it; being noreturn also lets pngError meet libpng's rule that an
// error handler must not return.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz-make-seeds: %s\n", what.c_str());
    std::exit(1);
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // Truncation replaces a seed left from an earlier run; one stream check after the write covers
    // both a file that would not open and a write that failed.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        fail("cannot write " + path.string());
}

// ---- PNG

struct PngSeed {
    // Becomes the file's stem, so each name must be unique within its table.
    const char* name;
    int colourType;
    int bitDepth;
    int width;
    int height;
    bool interlaced = false;
    bool transparency = false;   // a tRNS chunk
    // Set by makePng through a 16-byte compression buffer, which makes libpng emit the data as
    // many small IDAT chunks.
    bool extras = false;          // ancillary chunks and IDAT split into many small chunks
};

// Short aliases that keep each row of the seed table on one line.
constexpr int G = PNG_COLOR_TYPE_GRAY;
constexpr int RGB = PNG_COLOR_TYPE_RGB;
constexpr int P = PNG_COLOR_TYPE_PALETTE;
constexpr int GA = PNG_COLOR_TYPE_GRAY_ALPHA;
constexpr int RGBA = PNG_COLOR_TYPE_RGB_ALPHA;

// Widths around the 32 and 64 pixels of a collision-mask word; no picture
// over 4096 pixels, the fuzzers' own size cap.
constexpr PngSeed pngSeeds[] = {
    {"grey-1bit", G, 1, 9, 4},
    {"grey-1bit-interlaced", G, 1, 33, 9, true},
    {"grey-2bit", G, 2, 3, 3},
    {"grey-2bit-interlaced-trns", G, 2, 17, 5, true, true},
    {"grey-4bit", G, 4, 64, 2},
    {"grey-4bit-interlaced", G, 4, 7, 13, true},
    {"grey-8bit", G, 8, 1, 1},
    {"grey-8bit-trns", G, 8, 31, 7, false, true},
    {"grey-8bit-interlaced", G, 8, 12, 12, true},
    {"grey-16bit", G, 16, 5, 8},
    {"grey-16bit-interlaced-trns", G, 16, 8, 5, true, true},
    {"rgb-8bit", RGB, 8, 65, 3},
    {"rgb-8bit-trns", RGB, 8, 10, 10, false, true},
    {"rgb-8bit-interlaced", RGB, 8, 9, 9, true},
    {"rgb-16bit", RGB, 16, 4, 4},
    {"rgb-16bit-interlaced-trns", RGB, 16, 6, 11, true, true},
    {"palette-1bit", P, 1, 40, 3},
    {"palette-1bit-interlaced-trns", P, 1, 8, 8, true, true},
    {"palette-2bit", P, 2, 5, 5},
    {"palette-2bit-interlaced", P, 2, 11, 6, true},
    {"palette-4bit-trns", P, 4, 16, 16, false, true},
    {"palette-4bit-interlaced", P, 4, 3, 17, true},
    {"palette-8bit", P, 8, 32, 32},
    {"palette-8bit-trns", P, 8, 2, 9, false, true},
    {"palette-8bit-interlaced-trns", P, 8, 24, 24, true, true},
    {"grey-alpha-8bit", GA, 8, 6, 6},
    {"grey-alpha-8bit-interlaced", GA, 8, 15, 2, true},
    {"grey-alpha-16bit", GA, 16, 2, 2},
    {"grey-alpha-16bit-interlaced", GA, 16, 9, 7, true},
    {"rgba-8bit", RGBA, 8, 64, 64},
    {"rgba-8bit-interlaced", RGBA, 8, 13, 4, true},
    {"rgba-16bit", RGBA, 16, 3, 2},
    {"rgba-16bit-interlaced", RGBA, 16, 1, 10, true},
    {"rgba-8bit-chunks", RGBA, 8, 20, 20, false, false, true},
    {"palette-8bit-chunks", P, 8, 33, 5, false, true, true},
};

// Palette and grey pictures store one sample per pixel, so both fall to the default.
int channelsOf(int colourType)
{
    switch (colourType) {
    case RGB: return 3;
    case GA: return 2;
    case RGBA: return 4;
    default: return 1;
    }
}

// A sample's value: stripes and steps that give every picture solid and
// clear areas (alpha 0 and full, and values between) and several colours.
unsigned sampleAt(const PngSeed& s, int x, int y, int channel)
{
    // The largest value a sample of this depth holds: 1 at depth 1, 255 at 8, 65535 at 16.
    const unsigned top = (1u << s.bitDepth) - 1;
    // Only the last channel of a grey-alpha or RGBA picture is alpha.
    const bool alpha = (s.colourType & PNG_COLOR_MASK_ALPHA) != 0 && channel == channelsOf(s.colourType) - 1;
    if (alpha) {
        // For example x = 2, y = 3 gives alpha 0; x = 3, y = 1 gives top / 2 (127 at depth 8); x =
        // 1, y = 1 gives full alpha.
        if ((x + y) % 5 == 0)
            return 0;
        return x % 3 == 0 ? top / 2 : top;
    }
    // For a palette picture the value is an index wrapped into the depth's range: depth 2, x = 1,
    // y = 0, channel 0 gives 37 % 4 = 1. Other types scramble the value with a wrapping unsigned
    // multiply and keep the bits the depth allows.
    const unsigned value = static_cast<unsigned>(x * 37 + y * 11 + channel * 101);
    return s.colourType == P ? value % (top + 1) : (value * 2654435761u >> 7) & top;
}

Bytes pngRow(const PngSeed& s, int y)
{
    const int channels = channelsOf(s.colourType);
    // Rows are rounded up to whole bytes: grey-1bit's 9 pixels need 9 bits, so 2 bytes.
    const std::size_t bits = std::size_t(s.width) * channels * s.bitDepth;
    // Zero-filled, because sub-byte samples are ORed in.
    Bytes row((bits + 7) / 8, 0);
    std::size_t bit = 0;
    for (int x = 0; x < s.width; ++x)
        for (int c = 0; c < channels; ++c, bit += s.bitDepth) {
            const unsigned v = sampleAt(s, x, y, c);
            if (s.bitDepth == 16) {
                // PNG stores 16-bit samples most significant byte first.
                row[bit / 8] = static_cast<std::uint8_t>(v >> 8);
                row[bit / 8 + 1] = static_cast<std::uint8_t>(v);
            } else {
                // Sub-byte samples fill each byte from its top bit down; a depth of 1, 2, 4 or 8
                // divides 8, so no sample spans two bytes. Depth 2 at bit 2 shifts by 8 - 2 - 2 =
                // 4.
                row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - s.bitDepth - bit % 8));
            }
        }
    return row;
}

// libpng's output callback: it appends to the Bytes handed to png_set_write_fn, so the whole file
// is built in memory.
void pngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to flush, since output only goes into memory.
void pngFlush(png_structp) {}

[[noreturn]] void pngError(png_structp, png_const_charp message)
{
    fail(std::string("libpng: ") + message);
}

Bytes makePng(const PngSeed& s)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, nullptr);
    // If the write struct could not be made, info stays null, so the one check below covers both
    // failures.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
        fail("out of memory for libpng");
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    // Maximum compression keeps the seeds small.
    png_set_compression_level(png, 9);
    // Every filter type, so the reader's unfiltering meets each.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, s.width % 2 == 0 ? PNG_ALL_FILTERS : PNG_FILTER_NONE);
    if (s.extras)
        png_set_compression_buffer_size(png, 16);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);

    // The number of indices the depth can express; the palette below is sized from it.
    const int entries = 1 << s.bitDepth;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    png_color_16 key{};
    if (s.colourType == P) {
        // One entry short of full, so a pixel can point past the palette.
        for (int i = 0; i < std::max(entries - 1, 2); ++i)
            palette.push_back({static_cast<png_byte>(i * 73), static_cast<png_byte>(255 - i * 31),
                               static_cast<png_byte>(i * 151)});
        // At depth 1 the std::max keeps two entries, so only depths 2, 4 and 8 leave an index with
        // no entry.
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        // The first alpha is 0 and later ones are i * 97 wrapped into a byte: palette-4bit-trns
        // has 15 entries and 7 alphas (0, 97, 194, 35, ...).
        if (s.transparency) {
            // Fewer alphas than entries: the rest are opaque.
            for (int i = 0; i < std::max<int>(static_cast<int>(palette.size()) / 2, 1); ++i)
                alphas.push_back(static_cast<png_byte>(i == 0 ? 0 : i * 97));
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        }
    } else if (s.transparency) {
        // The key is the top-left pixel's own colour, so at least that pixel turns transparent;
        // grey types use gray and RGB types use the three colour fields.
        key.gray = static_cast<png_uint_16>(sampleAt(s, 0, 0, 0));
        key.red = static_cast<png_uint_16>(sampleAt(s, 0, 0, 0));
        key.green = static_cast<png_uint_16>(sampleAt(s, 0, 0, 1));
        key.blue = static_cast<png_uint_16>(sampleAt(s, 0, 0, 2));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (s.extras) {
        // The sRGB-matching gamma of 0.45455 in PNG's units of 1/100000.
        png_set_gAMA_fixed(png, info, 45455);
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
        png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Title");
        text.text = const_cast<char*>("seed");
        png_set_text(png, info, &text, 1);
        png_color_16 background{};
        // For a palette picture bKGD names entry 1; for the others its zeroed colour fields are
        // written.
        background.index = 1;
        png_set_bKGD(png, info, &background);
    }
    // Header and ancillary chunks must be written before any row.
    png_write_info(png, info);

    // The rows must outlive png_write_image, which reads them through the pointer array; it takes
    // whole rows and runs the interlace passes itself.
    std::vector<Bytes> rows;
    for (int y = 0; y < s.height; ++y)
        rows.push_back(pngRow(s, y));
    std::vector<png_bytep> pointers;
    for (Bytes& r : rows)
        pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    // Frees libpng's state only; the encoded bytes are in out.
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- GIF

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    // Rounded up to a power of two when the table is made; pixel indices stay below this count.
    int localColours = 0;   // entries of a local colour table; 0 for none
    bool control = false;   // a graphic control extension before the frame
    int disposal = DISPOSAL_UNSPECIFIED;
    int delay = 0;          // hundredths of a second
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

struct GifSeed {
    const char* name;
    int width;
    int height;
    // Also rounded up to a power of two.
    int globalColours;   // 0 for no global colour table
    std::vector<GifFrame> frames;
    // False writes a GIF87a header.
    bool gif89 = true;
    bool extensions = false;   // loop, comment, plain text and an unknown application extension
};

std::vector<GifSeed> gifSeeds()
{
    std::vector<GifSeed> seeds = {
        {"one-pixel", 1, 1, 2, {{0, 0, 1, 1}}, false},
        {"one-frame", 8, 8, 4, {{0, 0, 8, 8}}},
        {"one-frame-interlaced", 16, 11, 16, {{0, 0, 16, 11, true}}},
        {"transparent-index", 12, 7, 8, {{0, 0, 12, 7, false, 0, true, DISPOSAL_UNSPECIFIED, 0, 3}}},
        {"frame-past-the-screen", 20, 20, 4, {{15, 16, 9, 6}}},
        {"local-colours-only", 10, 6, 0, {{0, 0, 10, 6, false, 4}}},
        {"extensions", 9, 5, 2, {{0, 0, 9, 5, false, 0, true, DISPOSE_DO_NOT, 10}}, true, true},
        {"256-colours", 64, 64, 256, {{0, 0, 64, 64}}},
    };
    // Every disposal method, each frame with its own table, delay and place.
    GifSeed disposals{"disposal-methods", 24, 16, 4, {}};
    // d runs through giflib's four disposal values 0 to 3; e.g. d = 3 places a 13 x 5 frame at (9,
    // 6) with delay 15 and the global table.
    for (int d = 0; d < 4; ++d)
        disposals.frames.push_back({d * 3, d * 2, 10 + d, 8 - d, d == 2, d % 2 == 0 ? 8 : 0, true, d, 5 * d,
                                    d == 1 ? 2 : NO_TRANSPARENT_COLOR});
    seeds.push_back(disposals);
    // Frames one after another, as the game's waving flag has them.
    GifSeed animation{"animation", 6, 6, 4, {}, true, true};
    for (int i = 0; i < 6; ++i)
        animation.frames.push_back({0, 0, 6, 6, false, 0, true, DISPOSE_DO_NOT, 8, i % 2 == 0 ? 0 : NO_TRANSPARENT_COLOR});
    seeds.push_back(animation);
    // A frame without a control extension between two with one.
    seeds.push_back({"mixed-control", 7, 9, 8,
                     {{0, 0, 7, 9, false, 0, true, DISPOSE_BACKGROUND, 20, 1},
                      {1, 1, 5, 7},
                      {2, 2, 3, 3, true, 2, true, DISPOSE_PREVIOUS, 3, 0}}});
    return seeds;
}

// The salt shifts the colours, so the global table (salt 1) and each local one differ; byte casts
// wrap.
std::vector<GifColorType> gifColours(int count, int salt)
{
    std::vector<GifColorType> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back({static_cast<GifByteType>(i * 53 + salt), static_cast<GifByteType>(255 - i * 19),
                           static_cast<GifByteType>(i * 7 + salt * 3)});
    return colours;
}

// giflib's output callback; returning length reports every byte as written.
int gifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// giflib records the reason for a failed call in gif->Error.
void checkGif(int result, GifFileType* gif, const std::string& what)
{
    if (result == GIF_ERROR)
        fail("giflib: " + what + ": " + GifErrorString(gif->Error));
}

// A colour map's size is a power of two.
int gifTableSize(int colours)
{
    // GIF colour tables hold a power of two entries, at least 2: 3 becomes 4, 8 stays 8, 1 becomes
    // 2.
    int size = 2;
    while (size < colours)
        size *= 2;
    return size;
}

Bytes makeGif(const GifSeed& s)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif)
        fail(std::string("giflib: ") + GifErrorString(error));
    EGifSetGifVersion(gif, s.gif89);

    ColorMapObject* global = nullptr;
    if (s.globalColours > 0) {
        const std::vector<GifColorType> colours = gifColours(gifTableSize(s.globalColours), 1);
        global = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    }
    // Colour resolution 8 and background index 0.
    checkGif(EGifPutScreenDesc(gif, s.width, s.height, 8, 0, global), gif, "screen");

    if (s.extensions) {
        // A NETSCAPE2.0 block whose loop count of 0 asks for endless looping.
        checkGif(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "loop");
        checkGif(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), gif, "loop");
        const GifByteType loop[3] = {1, 0, 0};
        checkGif(EGifPutExtensionBlock(gif, 3, loop), gif, "loop");
        checkGif(EGifPutExtensionTrailer(gif), gif, "loop");
        checkGif(EGifPutExtension(gif, COMMENT_EXT_FUNC_CODE, 4, "seed"), gif, "comment");
        const GifByteType text[12] = {0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 1, 0};
        checkGif(EGifPutExtension(gif, PLAINTEXT_EXT_FUNC_CODE, 12, text), gif, "plain text");
        checkGif(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "application");
        checkGif(EGifPutExtensionBlock(gif, 11, "OKANDU01.0"), gif, "application");
        checkGif(EGifPutExtensionBlock(gif, 2, "ok"), gif, "application");
        checkGif(EGifPutExtensionTrailer(gif), gif, "application");
    }

    // Starts after the global table's salt of 1 and rises with each local table; it also shifts
    // the pixel pattern of every later frame.
    int salt = 2;
    for (const GifFrame& f : s.frames) {
        if (f.control) {
            // Fields in order: disposal, user-input flag, delay, transparent index.
            GraphicsControlBlock control{f.disposal, false, f.delay, f.transparentIndex};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            checkGif(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), gif, "frame control");
        }
        ColorMapObject* local = nullptr;
        if (f.localColours > 0) {
            const std::vector<GifColorType> colours = gifColours(gifTableSize(f.localColours), salt++);
            local = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
        }
        checkGif(EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local), gif, "frame");
        // Indices stay below the colours actually declared: the local count, else the global
        // count, else 2 for a frame with no table at all.
        const int colours = f.localColours > 0 ? f.localColours : std::max(s.globalColours, 2);
        std::vector<GifPixelType> row(static_cast<std::size_t>(f.width));
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x)
                row[static_cast<std::size_t>(x)] = static_cast<GifPixelType>((x / 2 + y + salt) % colours);
            checkGif(EGifPutLine(gif, row.data(), f.width), gif, "frame pixels");
        }
        GifFreeMapObject(local);
        // giflib keeps its own copy of a local table and drops it unfreed
        // when the next frame has none.
        GifFreeMapObject(gif->Image.ColorMap);
        // Cleared so that neither a later frame nor closing the file sees the table just freed.
        gif->Image.ColorMap = nullptr;
    }
    const int closed = EGifCloseFile(gif, &error);
    // Freed whether or not closing succeeded, before a failure ends the program.
    GifFreeMapObject(global);
    if (closed == GIF_ERROR)
        fail(std::string("giflib: ") + GifErrorString(error));
    return out;
}

// ---- WAV

struct WavSeed {
    const char* name;
    // WAV format tag: 1 is integer PCM, 3 is IEEE float.
    int format;
    int channels;
    int sampleRate;
    int bitsPerSample;
    // Sample frames, each holding one sample per channel.
    int frames;
    bool extraChunks = false;   // LIST and an odd-sized chunk with its pad byte, around the fmt and data
    bool dataFirst = false;      // data before fmt, which the reader refuses
};

constexpr WavSeed wavSeeds[] = {
    {"mono-8bit", 1, 1, 8000, 8, 40},
    {"stereo-8bit", 1, 2, 11025, 8, 17, true},
    {"mono-16bit", 1, 1, 22050, 16, 25, true},
    {"stereo-16bit", 1, 2, 44100, 16, 32},
    {"stereo-16bit-48k-empty", 1, 2, 48000, 16, 0},
    {"mono-16bit-192k", 1, 1, 192000, 16, 9},
    {"float-refused", 3, 1, 44100, 32, 4},
    {"24bit-refused", 1, 2, 44100, 24, 4},
    {"data-first-refused", 1, 1, 8000, 8, 5, false, true},
};

// RIFF numbers are little-endian.
void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xFFFFu);
    put16(b, v >> 16);
}

// A RIFF chunk: four-character id, body length without the pad byte, body, then one zero byte if
// the length is odd.
void putChunk(Bytes& b, const char* id, const Bytes& body)
{
    b.insert(b.end(), id, id + 4);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        b.push_back(0);
}

Bytes makeWav(const WavSeed& s)
{
    // Bytes per sample frame: stereo 16-bit gives 4, so at 44100 Hz the byte rate is 176400.
    const unsigned blockAlign = static_cast<unsigned>(s.channels * s.bitsPerSample / 8);
    Bytes format;
    put16(format, static_cast<unsigned>(s.format));
    put16(format, static_cast<unsigned>(s.channels));
    put32(format, static_cast<std::uint32_t>(s.sampleRate));
    put32(format, static_cast<std::uint32_t>(s.sampleRate) * blockAlign);
    put16(format, blockAlign);
    put16(format, static_cast<unsigned>(s.bitsPerSample));

    // A short saw wave.
    Bytes samples;
    for (int i = 0; i < s.frames * s.channels; ++i) {
        // Levels run from -100 to 99; i = 4 gives 116 - 100 = 16.
        const int level = (i * 29) % 200 - 100;
        // 8-bit WAV samples are unsigned, centred on 128.
        if (s.bitsPerSample == 8)
            samples.push_back(static_cast<std::uint8_t>(128 + level));
        else
            for (int b = 0; b < s.bitsPerSample / 8; ++b)
                samples.push_back(static_cast<std::uint8_t>((level * 300) >> (8 * (s.bitsPerSample / 8 - 1 - b))));
    }

    Bytes body{'W', 'A', 'V', 'E'};
    if (s.extraChunks)
        putChunk(body, "LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0, 'o', 'k', 0, 0});
    if (s.dataFirst)
        putChunk(body, "data", samples);
    putChunk(body, "fmt ", format);
    if (s.extraChunks)
        putChunk(body, "fact", {static_cast<std::uint8_t>(s.frames), 0, 0});
    if (!s.dataFirst)
        putChunk(body, "data", samples);

    Bytes wav{'R', 'I', 'F', 'F'};
    // The RIFF length counts everything after it, "WAVE" included.
    put32(wav, static_cast<std::uint32_t>(body.size()));
    wav.insert(wav.end(), body.begin(), body.end());
    return wav;
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output directory; anything else exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-make-seeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (const char* kind : {"png", "gif", "wav"}) {
        // Removing the old directories first means a seed dropped from the tables does not linger.
        std::filesystem::remove_all(dir / kind);
        std::filesystem::create_directories(dir / kind);
    }
    for (const PngSeed& s : pngSeeds)
        writeFile(dir / "png" / (std::string(s.name) + ".png"), makePng(s));
    for (const GifSeed& s : gifSeeds())
        writeFile(dir / "gif" / (std::string(s.name) + ".gif"), makeGif(s));
    for (const WavSeed& s : wavSeeds)
        writeFile(dir / "wav" / (std::string(s.name) + ".wav"), makeWav(s));
    return 0;
}
