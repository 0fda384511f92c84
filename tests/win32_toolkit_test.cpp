// The Win32 toolkit's own rules, under Wine without a display: the whole
// scale of the canvas on a scaled screen, the centred place of the window,
// its frame's styles, and the game's UTF-8 texts as Windows takes them.

#include "platform/toolkit/form.h"
#include "platform/toolkit/win32/application.h"
#include "platform/toolkit/win32/game_window.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(CanvasScale, RoundsTheScreensScaleAsTheGameDoesOnLinux)
{
    // Dots per inch, and the screen pixels a canvas pixel takes: 1.5 stays
    // 1:1, 1.75 and up is 2:1, 2.75 and up 3:1.
    struct Case {
        int dpi;
        int scale;
    };
    for (const Case c : {Case{0, 1}, Case{72, 1}, Case{96, 1}, Case{120, 1}, Case{144, 1}, Case{167, 1},
                         Case{168, 2}, Case{192, 2}, Case{216, 2}, Case{240, 2}, Case{263, 2}, Case{264, 3},
                         Case{288, 3}, Case{336, 3}})
        EXPECT_EQ(toolkit::canvasScaleOf(c.dpi), c.scale) << c.dpi << " dpi";
}

TEST(WindowPlace, CentredByTheFormulaTruncatedAndNotClamped)
{
    struct Case {
        int screenWidth;
        int screenHeight;
        LONG left;
        LONG top;
    };
    for (const Case c : {Case{1920, 1080, 556, 125}, Case{1281, 1023, 236, 96}, Case{1366, 768, 279, -31},
                         Case{800, 600, -4, -115}, Case{807, 829, 0, 0}}) {
        const POINT at = toolkit::centredTopLeft(c.screenWidth, c.screenHeight, 808, 830);
        EXPECT_EQ(at.x, c.left) << c.screenWidth << " x " << c.screenHeight;
        EXPECT_EQ(at.y, c.top) << c.screenWidth << " x " << c.screenHeight;
    }
}

TEST(WindowFrame, FixedWithTitleSystemMenuAndMinimizeBoxOnly)
{
    const toolkit::WindowForm form;   // the form's defaults are the game window's frame
    const DWORD style = toolkit::windowStyleOf(form);
    EXPECT_EQ(style & WS_CAPTION, DWORD{WS_CAPTION});
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);   // no sizing border
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_EQ(toolkit::windowExStyleOf(form), DWORD{0});   // no extended frame style

    toolkit::WindowForm frameless;
    frameless.border = toolkit::Border::none;
    frameless.controlBox = false;
    frameless.minimizeButton = false;
    EXPECT_EQ(toolkit::windowStyleOf(frameless) & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_POPUP), DWORD{WS_POPUP});
}

TEST(Texts, Utf8BecomesUtf16)
{
    EXPECT_EQ(toolkit::wideOf("信息："), std::wstring(L"\u4fe1\u606f\uff1a"));
    EXPECT_EQ(toolkit::wideOf("成功逃离迷宫,用时 37"),
              std::wstring(L"\u6210\u529f\u9003\u79bb\u8ff7\u5bab,\u7528\u65f6 37"));
    EXPECT_EQ(toolkit::wideOf(""), std::wstring());
    // A text cut in the middle of a character keeps what comes before it.
    EXPECT_EQ(toolkit::wideOf(std::string_view("撞墙", 4)).substr(0, 1), std::wstring(L"\u649e"));
}

} // namespace
