#pragma once

// The game's top-level window, built from its form: a fixed frame around
// the sprite canvas, and the sprite templates, which are data, not windows.

#include "platform/canvas/sprite_template.h"
#include "platform/toolkit/form.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace toolkit {

class CanvasWindow;

// centredOn, for the primary monitor as Windows gives it: its top-left
// corner is the desktop's origin.
constexpr POINT centredTopLeft(int screenWidth, int screenHeight, int outerWidth, int outerHeight)
{
    const Geometry at = centredOn({0, 0, screenWidth, screenHeight}, outerWidth, outerHeight);
    return {at.left, at.top};
}

// The whole number of screen pixels a canvas pixel takes at a screen's
// dots per inch, rounded as the game rounds on Linux: 1.5 draws 1:1, 1.75
// and up 2:1, never less than 1.
constexpr int canvasScaleOf(int dpi)
{
    const int scale = (dpi + USER_DEFAULT_SCREEN_DPI / 4) / USER_DEFAULT_SCREEN_DPI;
    return scale < 1 ? 1 : scale;
}

// The window styles of the form: a fixed frame (no sizing border), the
// system menu and the buttons it asks for.
DWORD windowStyleOf(const WindowForm& form);
DWORD windowExStyleOf(const WindowForm& form);

class GameWindow {
public:
    // Built hidden; the canvas and the templates are bound in the control
    // registry for as long as the Windows window lives.
    explicit GameWindow(const Form& form);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    HWND handle() const { return window_; }   // null once Windows has destroyed it
    const WindowForm& form() const { return form_; }
    CanvasWindow& canvasWindow() { return *canvasWindow_; }

    // Shows the window and makes it the active one.
    void show();
    // Closes the window as its close button does.
    void close();

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void placeAndSize(int dpi, const RECT* suggested);
    void setIcons(const Form& form, int dpi);
    void unbindControls();

    WindowForm form_;
    Control canvasId_;
    Geometry canvasGeometry_;
    HWND window_ = nullptr;
    HBRUSH background_ = nullptr;   // the form's own colour; null for the system's button face
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::unique_ptr<CanvasWindow> canvasWindow_;
    struct Template {
        Control id;
        std::unique_ptr<canvas::PreparedTemplate> prepared;
    };
    std::vector<Template> templates_;
};

} // namespace toolkit
