/*
 * Puts canvas pixels into an X11 window with PutImage on Qt's own xcb connection. forWindow
 * accepts a window only when its visual and depth store canvas pixels unchanged, and otherwise
 * returns null. put clips each area to the frame, copies its rows into one buffer in chunks that
 * fit a request, sends each chunk, and flushes once at the end. paints tells the caller whether
 * the painter still matches the window.
 */
#include "platform/toolkit/qt/x11_window_painter.h"

#include <QGuiApplication>
#include <QRect>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace toolkit {

namespace {

// xcb allocates its replies with malloc, so they are owned with std::free as the deleter.
template<typename Reply>
using ReplyOf = std::unique_ptr<Reply, decltype(&std::free)>;

// Whether pixels of the window's visual and depth are the canvas's 32-bit
// pixels as they are: true colour, red, green and blue where the canvas
// keeps them, 32 bits a pixel in the host's byte order.
bool takesCanvasPixels(const xcb_setup_t* setup, xcb_visualid_t visualId, std::uint8_t depth)
{
    const auto hostOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST
                                                                       : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != hostOrder || (depth != 24 && depth != 32))
        return false;
    bool whole = false;
    // The last format listed for the depth decides. Depth 24 stored in 32 bits passes, but a
    // packed 24-bit format fails.
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            whole = formats.data->bits_per_pixel == 32;
    if (!whole)
        return false;
    // Every screen is searched for the window's visual. The masks require red in bits 16 to 23,
    // green in 8 to 15 and blue in 0 to 7.
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == visualId)
                    return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR
                        && visuals.data->red_mask == 0xFF0000u && visuals.data->green_mask == 0x00FF00u
                        && visuals.data->blue_mask == 0x0000FFu;
    return false;
}

} // namespace

std::unique_ptr<X11WindowPainter> X11WindowPainter::forWindow(QWindow* window)
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // A window with no native handle yet gets no painter; this call does not make one.
    if (!connection || !window || !window->handle())
        return nullptr;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Both requests go out before either reply is awaited, so the answers cost one round trip.
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(connection, id);
    const xcb_get_window_attributes_cookie_t attributesAsked = xcb_get_window_attributes(connection, id);
    const ReplyOf<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection, geometryAsked, nullptr),
                                                     &std::free);
    const ReplyOf<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, attributesAsked, nullptr), &std::free);
    if (!geometry || !attributes || !takesCanvasPixels(xcb_get_setup(connection), attributes->visual, geometry->depth))
        return nullptr;
    return std::unique_ptr<X11WindowPainter>(new X11WindowPainter(connection, id, geometry->depth));
}

// For example, a limit of 65535 units gives 65535 × 4 − 24 = 262116 bytes, just under the 262144
// cap. With BIG-REQUESTS reporting millions of units, the cap of 262144 applies.
X11WindowPainter::X11WindowPainter(xcb_connection_t* connection, xcb_window_t window, std::uint8_t depth)
    : connection_(connection)
    , window_(window)
    , gc_(xcb_generate_id(connection))
    , depth_(depth)
    // In 4-byte units, BIG-REQUESTS counted where the server has it; a
    // request's header is 24 bytes. Kept to a size the server copies in
    // one go whatever the extension says.
    , mostBytesARequest_(std::min<std::size_t>(std::size_t{xcb_get_maximum_request_length(connection)} * 4 - 24,
                                               std::size_t{1} << 18))
{
    // Without exposure reports for what it draws: nothing is copied.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

X11WindowPainter::~X11WindowPainter()
{
    // Qt closes its connection with the application, which outlives the
    // widgets; after that there is nothing to free.
    if (qGuiApp)
        xcb_free_gc(connection_, gc_);
}

bool X11WindowPainter::paints(const QWindow& window) const
{
    // A device pixel ratio other than 1 would need scaling, and put writes canvas pixels one to
    // one.
    return window.handle() && static_cast<xcb_window_t>(window.winId()) == window_
        && window.devicePixelRatio() == 1.0;
}

void X11WindowPainter::put(std::span<const canvas::Pixel> frame, int frameWidth, int frameHeight,
                           std::span<const canvas::Rect> areas, QPoint offset)
{
    const QRect whole(0, 0, frameWidth, frameHeight);
    for (const canvas::Rect& area : areas) {
        // Parts of an area outside the frame are dropped; an area wholly outside it sends nothing.
        const QRect put = QRect(area.x, area.y, area.width, area.height) & whole;
        if (put.isEmpty())
            continue;
        const auto width = static_cast<std::size_t>(put.width());
        const std::size_t rowBytes = width * sizeof(canvas::Pixel);
        // For a 640-pixel-wide area, rows take 2560 bytes each, so 262116 / 2560 gives 102 rows a
        // request. A row wider than the limit still goes one row at a time.
        const int rowsARequest = static_cast<int>(std::max<std::size_t>(mostBytesARequest_ / rowBytes, 1));
        for (int top = put.top(); top <= put.bottom(); top += rowsARequest) {
            // The last chunk takes what remains: 250 rows go as 102, 102 and 46.
            const int rows = std::min(rowsARequest, put.bottom() + 1 - top);
            // The buffer is reused across calls and sized exactly, since the data length sent is
            // taken from its size.
            rows_.resize(width * static_cast<std::size_t>(rows));
            for (int row = 0; row < rows; ++row)
                std::memcpy(rows_.data() + static_cast<std::size_t>(row) * width,
                            frame.data() + static_cast<std::size_t>(top + row) * static_cast<std::size_t>(frameWidth)
                                + static_cast<std::size_t>(put.left()),
                            rowBytes);
            // Offset moves frame coordinates into the window's, and the casts fit the protocol's
            // 16-bit fields. Left pad is 0 because Z-pixmap data has none.
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(put.left() + offset.x()),
                          static_cast<std::int16_t>(top + offset.y()), 0, depth_,
                          static_cast<std::uint32_t>(rows_.size() * sizeof(canvas::Pixel)),
                          reinterpret_cast<const std::uint8_t*>(rows_.data()));
        }
    }
    // A single flush sends every chunk of every area together.
    xcb_flush(connection_);
}

} // namespace toolkit
