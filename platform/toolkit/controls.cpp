/*
 * Keeps two process-wide lists that map a form number to a live sprite canvas or a prepared
 * template, and routes the toolkit's sprite calls through them. Each call looks up its canvas, and
 * for new sprites its template, by the Control's form number. When none is bound, the call does
 * nothing, or returns 0 or false, so calls made before the window binds its controls have no
 * effect. connectEvents turns the form's plain function pointers into the canvas's callbacks, and
 * mayLoadFirstWindow checks that the first window may be built.
 */
#include "platform/toolkit/controls.h"

#include "platform/sound/sound.h"
#include "platform/toolkit/toolkit.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace toolkit {

namespace {

// A window has a canvas and three templates, so a short list searched
// from the front is all the registry needs.
template<typename T>
struct Registry {
    // The pointer is not owned: the registry never deletes it, and it stays here until bound again
    // or unbound with null.
    struct Entry {
        std::uint32_t formNumber = 0;
        T* control = nullptr;
    };
    std::vector<Entry> entries;

    void bind(Control id, T* control)
    {
        // Form numbers stay unique in the list: binding a number already present replaces its
        // pointer in place, so the first match in find is the only one.
        auto it = std::find_if(entries.begin(), entries.end(),
                               [id](const Entry& e) { return e.formNumber == id.formNumber; });
        // Null unbinds; unbinding a number that was never bound changes nothing.
        if (!control) {
            if (it != entries.end())
                entries.erase(it);
        } else if (it != entries.end()) {
            it->control = control;
        } else {
            entries.push_back({id.formNumber, control});
        }
    }

    T* find(Control id) const
    {
        for (const Entry& e : entries)
            if (e.formNumber == id.formNumber)
                return e.control;
        return nullptr;
    }
};

Registry<canvas::SpriteCanvas>& canvases()
{
    // A function-local static is built on first use, so it exists before any caller binds,
    // whatever the order of static initialisation.
    static Registry<canvas::SpriteCanvas> registry;
    return registry;
}

Registry<const canvas::PreparedTemplate>& templates()
{
    static Registry<const canvas::PreparedTemplate> registry;
    return registry;
}

// An empty std::function means "no handler"; one wrapping a null pointer would be called.
template<typename Signature>
std::function<Signature> handlerOf(Signature* handler)
{
    if (!handler)
        return {};
    return handler;
}

} // namespace

void bindCanvas(Control id, canvas::SpriteCanvas* canvas) { canvases().bind(id, canvas); }
void bindTemplate(Control id, const canvas::PreparedTemplate* spriteTemplate) { templates().bind(id, spriteTemplate); }
canvas::SpriteCanvas* findCanvas(Control id) { return canvases().find(id); }
const canvas::PreparedTemplate* findTemplate(Control id) { return templates().find(id); }

void connectEvents(canvas::SpriteCanvas& canvas, const CanvasEvents& handlers)
{
    canvas::CanvasEvents& events = canvas.events;
    // Every handler is replaced, not merged: a null pointer in handlers clears whatever handler
    // that event had before.
    events.objectLeftPressed = handlerOf(handlers.objectLeftPressed);
    events.objectLeftReleased = handlerOf(handlers.objectLeftReleased);
    events.canvasMouseMoved = handlerOf(handlers.canvasMouseMoved);
    events.collidedWithObject = handlerOf(handlers.collidedWithObject);
    events.watchedKeyPressed = handlerOf(handlers.watchedKeyPressed);
    // The sound hook is set whatever the handlers are, so every connected canvas plays its sounds
    // through the sound module.
    events.playSound = [](Bytes wav) { sound::playSound(wav, false); };
}

std::int32_t createSpriteFromTemplate(Control canvas, Control spriteTemplate, std::int32_t x, std::int32_t y,
                                      bool visible, std::string_view label)
{
    canvas::SpriteCanvas* target = findCanvas(canvas);
    const canvas::PreparedTemplate* from = findTemplate(spriteTemplate);
    // Nothing is created when either control is unbound, and 0 is returned.
    if (!target || !from)
        return 0;
    return target->createSprite(*from, x, y, visible, std::string(label));
}

void setAllowCollision(Control canvas, std::int32_t spriteId, bool allow, std::optional<Bytes> collisionSound)
{
    if (canvas::SpriteCanvas* target = findCanvas(canvas))
        target->setAllowCollision(spriteId, allow, collisionSound);
}

void watchKeys(Control canvas, std::int32_t intervalMs, std::initializer_list<std::int32_t> keyCodes)
{
    if (canvas::SpriteCanvas* target = findCanvas(canvas))
        target->watchKeys(intervalMs, keyCodes);
}

bool moveSprite(Control canvas, std::int32_t spriteId, std::int32_t x, std::int32_t y, bool forward)
{
    canvas::SpriteCanvas* target = findCanvas(canvas);
    // False both when the canvas is unbound and when its moveSprite reports false; the && keeps
    // the null pointer from being dereferenced.
    return target && target->moveSprite(spriteId, x, y, forward);
}

void setSpritePicture(Control canvas, std::int32_t spriteId, Bytes picture,
                      std::optional<canvas::Colour> transparentColour)
{
    if (canvas::SpriteCanvas* target = findCanvas(canvas))
        target->setSpritePicture(spriteId, picture, canvas::Transparency{false, transparentColour});
}

std::string numberToText(double value)
{
    char text[32] = {};
    // %.13g keeps at most 13 significant digits and drops trailing zeros: 0.5 gives "0.5" and 1e20
    // gives "1e+20".
    const int length = std::snprintf(text, sizeof text, "%.13g", value);
    // snprintf returns the length it would have written, or a negative number on error; clamping
    // to 0..31 keeps the string inside the buffer, and an error gives an empty string.
    return std::string(text, static_cast<std::size_t>(std::clamp(length, 0, int{sizeof text} - 1)));
}

bool mayLoadFirstWindow(const Form* form, Control window, bool loaded)
{
    if (!form) {
        std::fputs("loadFirstWindow: the toolkit is not initialised.\n", stderr);
        return false;
    }
    // Only the form's one window can be loaded; any other number is printed as eight hex digits.
    if (window != form->window.id) {
        std::fprintf(stderr, "loadFirstWindow: there is no window with form number 0x%08x.\n",
                     static_cast<unsigned>(window.formNumber));
        return false;
    }
    if (loaded) {
        std::fputs("loadFirstWindow: the window is already loaded.\n", stderr);
        return false;
    }
    return true;
}

} // namespace toolkit
