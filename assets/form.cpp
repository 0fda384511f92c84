/*
 * Describes the game's whole user interface as constant data: program identity, a fixed-size
 * window, one 800 x 800 canvas and three sprite templates. Each template's properties come from
 * withPicture, which starts from commonTemplate and overrides only the fields that differ, so
 * shared defaults live in one place. Window and canvas events point at handlers declared in the
 * included headers, and first_frame.cpp hands gameForm as a whole to toolkit::initialise.
 */
#include "assets/form.h"

#include "app/scene.h"
#include "assets/embedded.h"
#include "assets/version.h"
#include "game/game.h"

using namespace toolkit;

namespace {

// The values every template shares; each template below sets only where it differs.
constexpr canvas::SpriteTemplate commonTemplate{
    .text = {},
    .font = std::nullopt,
    .TextColor = canvas::black,
    .picture = {},
    .AutoGetTransColor = false,
    .TransparentColor = std::nullopt,
    .PlayGIF = false,
    .GIFDelay = 0,
    .GIFAutoDestroy = 0,
    .TrendColor = canvas::white,
    .TrendDepth = 0,
    .light = 0,
    .alpha = 0,
    .zoom = 1000,
    .layer = 0,
    .angle = 0,
    .RotateFollow = false,
    .TurnType = 0,
    .ExistTime = 0,
    .CreateSound = {},
    .DestroySound = {},
    .CollideAllowed = false,
    .CollidedSound = {},
    .type = 0,
};

// Builds a collidable template from the shared defaults. Callers choose the picture, whether it
// plays as a GIF, the sound on collision and an integer type. For example, the goal passes
// goalGif, true, goalCollisionWav and 4, while the player passes playerPng, false, an empty sound
// and 0.
canvas::SpriteTemplate withPicture(canvas::Bytes picture, bool playGif, canvas::Bytes collidedSound, int type)
{
    // Copied by value, so the constexpr commonTemplate itself is never altered and each call
    // starts from the same defaults.
    canvas::SpriteTemplate t = commonTemplate;
    t.picture = picture;
    t.PlayGIF = playGif;
    // Set for every template built here, including the player's, whose collided sound is empty.
    t.CollideAllowed = true;
    t.CollidedSound = collidedSound;
    t.type = type;
    return t;
}

} // namespace

// The window is 808 x 830 with a fixed border and no maximise button, holding the 800 x 800 canvas
// at its origin. Escape closes it, and it starts centred on screen. All three templates start with
// visible set to false.
const Form gameForm{
    .program = {
        .name = assets::productName,
        .version = assets::version,
        .executableName = assets::executableName,
        .desktopFileName = assets::desktopFileName,
        .icon = assets::iconPng,
    },
    .window = {
        .id = 窗口,
        .geometry = {.left = 50, .top = 50, .width = 808, .height = 830},
        .visible = true,
        .disabled = false,
        .title = assets::productName,
        .border = Border::normalFixed,
        .controlBox = true,
        .maximizeButton = false,
        .minimizeButton = true,
        .startPosition = StartPosition::centreScreen,
        .movable = true,
        .dragByClientArea = false,
        .backColour = std::nullopt,
        .backPicture = {},
        .backMusic = {},
        .backMusicPlayCount = 0,
        .icon = {},
        .showInTaskbar = true,
        .alwaysOnTop = false,
        .keepTitleBarActive = false,
        .enterMovesFocus = false,
        .escClosesWindow = true,
        .f1OpensHelp = false,
        .helpFile = {},
        .helpContext = 0,
        .windowClassName = {},
        .events = {
            .created = onWindowCreated,
            .keyPressed = onWindowKeyPressed,
        },
    },
    .canvas = {
        .id = 动画框1,
        .geometry = {.left = 0, .top = 0, .width = 800, .height = 800},
        .visible = true,
        .disabled = false,
        .tabStop = true,
        .tabOrder = 0,
        .border = Border::none,
        .BackColor = canvas::white,
        .pic = {},
        .PicDrawMode = 0,
        .PenStyle = 1,
        .DrawRop2 = 12,
        .PenWidth = 0,
        .PenColor = canvas::black,
        .BrushStyle = 1,
        .BrushColor = canvas::white,
        .TextColor = canvas::black,
        .TextBackColor = std::nullopt,
        .font = std::nullopt,
        .events = {
            .objectLeftPressed = onObjectLeftPressed,
            .objectLeftReleased = onObjectLeftReleased,
            .canvasMouseMoved = onCanvasMouseMoved,
            .collidedWithObject = onCollidedWithObject,
            .watchedKeyPressed = onWatchedKeyPressed,
        },
    },
    .templates = {{
        {
            .id = 动画物体1,
            .geometry = {.left = 48, .top = 72, .width = 56, .height = 56},
            .visible = false,
            .disabled = false,
            .properties = withPicture(assets::playerPng, false, {}, 0),
        },
        {
            .id = 动画物体2,
            .geometry = {.left = 40, .top = 152, .width = 336, .height = 184},
            .visible = false,
            .disabled = false,
            .properties = withPicture(assets::mazeLevel1Png, false, assets::wallWav, 1),
        },
        {
            .id = 动画物体3,
            .geometry = {.left = 328, .top = 232, .width = 136, .height = 88},
            .visible = false,
            .disabled = false,
            .properties = withPicture(assets::goalGif, true, assets::goalCollisionWav, 4),
        },
    }},
};
