// Writes animations as looping GIF89a files through giflib, into memory, so nothing reaches the disk half made.

#include "gif.h"

#include <cstddef>
#include <string>

namespace makeassets {

namespace {

// giflib's write callback: it appends each chunk to the ByteVector given to EGifOpen as user data
// and reports the whole length as written.
int gifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<ByteVector*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Turns any result other than GIF_OK into a thrown failure naming the step and giflib's error from
// the handle.
void checkGif(int result, GifFileType* gif, const char* what)
{
    if (result != GIF_OK)
        fail(std::string("giflib: ") + what + ": " + GifErrorString(gif->Error));
}

} // namespace

ByteVector encodeGif(const GifAnimation& animation)
{
    ByteVector out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    if (!gif)
        fail(std::string("giflib: ") + GifErrorString(error));
    // 256 entries, matching the palette array and the 8-bit colour resolution given to the screen
    // descriptor.
    ColorMapObject* colourMap = GifMakeMapObject(256, animation.palette.data());
    try {
        EGifSetGifVersion(gif, true);
        checkGif(EGifPutScreenDesc(gif, animation.width, animation.height, 8, animation.backgroundIndex, colourMap), gif, "screen");
        // Loop for ever.
        checkGif(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif, "loop");
        checkGif(EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0"), gif, "loop");
        const GifByteType loop[3] = {1, 0, 0};
        // Sub-block id 1, then a little-endian loop count of 0, which viewers read as repeat for
        // ever.
        checkGif(EGifPutExtensionBlock(gif, 3, loop), gif, "loop");
        checkGif(EGifPutExtensionTrailer(gif), gif, "loop");

        for (const GifFrame& frame : animation.frames) {
            // Each frame gets its own graphics control extension, written just before its image
            // descriptor.
            GraphicsControlBlock control{};
            control.DisposalMode = frame.disposal;
            control.UserInputFlag = false;
            control.DelayTime = frame.delay;
            control.TransparentColor = animation.transparentIndex;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            checkGif(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension), gif, "frame control");
            // Not interlaced and with no local colour map, so every frame uses the global palette.
            checkGif(EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, nullptr), gif, "frame");
            // giflib takes each row as writable, so it gets a copy of its own.
            std::vector<GifPixelType> row(static_cast<std::size_t>(frame.width));
            for (int y = 0; y < frame.height; ++y) {
                // Pixels are row-major, so `pixels` must hold at least width × height indices.
                const auto first = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
                row.assign(first, first + frame.width);
                checkGif(EGifPutLine(gif, row.data(), frame.width), gif, "frame pixels");
            }
        }
    } catch (...) {
        // Closes the handle and frees the map before rethrowing, so neither leaks on failure.
        EGifCloseFile(gif, &error);
        GifFreeMapObject(colourMap);
        throw;
    }
    // Closing writes the GIF trailer; the map is freed before the close result is checked.
    const int closed = EGifCloseFile(gif, &error);
    GifFreeMapObject(colourMap);
    if (closed != GIF_OK)
        fail(std::string("giflib: ") + GifErrorString(error));
    return out;
}

} // namespace makeassets
