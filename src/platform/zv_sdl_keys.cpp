// SDL key codes to platform keys and back.
#include "platform/zv_sdl_keys.hpp"

#include <SDL2/SDL.h>

// Printable ASCII has the same value on both sides and passes straight through; other keys go
// through the switch, then the function-key range, and what is left becomes UNKNOWN. 127 is kept
// out of the first range because it is SDL's Delete, which the switch must see.
ZVKey ZVSdlKeys::key_of(int32_t sdl_code) {
    SDL_Keycode code = static_cast<SDL_Keycode>(sdl_code);
    if (code >= 32 && code < 127) {
        // Platform codes are lower case: 'A' (65) becomes 'a' (97).
        if (code >= 'A' && code <= 'Z') code = code - 'A' + 'a';
        return static_cast<ZVKey>(code);
    }
    switch (code) {
    case SDLK_BACKSPACE:
        return ZVKey::BACKSPACE;
    case SDLK_TAB:
        return ZVKey::TAB;
    // Both Enter keys merge here, so sdl_key_of can only give back the main one.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return ZVKey::RETURN;
    case SDLK_ESCAPE:
        return ZVKey::ESCAPE;
    case SDLK_LEFT:
        return ZVKey::LEFT;
    case SDLK_RIGHT:
        return ZVKey::RIGHT;
    case SDLK_UP:
        return ZVKey::UP;
    case SDLK_DOWN:
        return ZVKey::DOWN;
    case SDLK_HOME:
        return ZVKey::HOME;
    case SDLK_END:
        return ZVKey::END;
    case SDLK_PAGEUP:
        return ZVKey::PAGE_UP;
    case SDLK_PAGEDOWN:
        return ZVKey::PAGE_DOWN;
    case SDLK_DELETE:
        return ZVKey::DELETE;
    case SDLK_LSHIFT:
        return ZVKey::LEFT_SHIFT;
    case SDLK_RSHIFT:
        return ZVKey::RIGHT_SHIFT;
    case SDLK_LCTRL:
        return ZVKey::LEFT_CTRL;
    case SDLK_RCTRL:
        return ZVKey::RIGHT_CTRL;
    case SDLK_LALT:
        return ZVKey::LEFT_ALT;
    case SDLK_RALT:
        return ZVKey::RIGHT_ALT;
    case SDLK_AC_BACK:
        return ZVKey::BACK;
    // The keypad's digits are the main row's (the overlay's number keys).
    case SDLK_KP_0:
        return static_cast<ZVKey>('0');
    case SDLK_KP_1:
    case SDLK_KP_2:
    case SDLK_KP_3:
    case SDLK_KP_4:
    case SDLK_KP_5:
    case SDLK_KP_6:
    case SDLK_KP_7:
    case SDLK_KP_8:
    case SDLK_KP_9:
        // SDL numbers the keypad 1 to 9 in a row with 0 after 9, hence the separate case for 0.
        // Keypad 3 gives '1' + 2, which is '3'.
        return static_cast<ZVKey>('1' + (code - SDLK_KP_1));
    default:
        break;
    }
    // Both sides number F1 to F12 without gaps, so the offset carries over: SDLK_F5 gives 1001 + 4
    // = 1005, ZVKey::F5.
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<ZVKey>(static_cast<int>(ZVKey::F1) + (code - SDLK_F1));
    return ZVKey::UNKNOWN;
}

// Reverses key_of except where several SDL codes share one key: a digit comes back as the main
// row's, never the keypad's.
int32_t ZVSdlKeys::sdl_key_of(ZVKey key) {
    const int k = static_cast<int>(key);
    // SPACE is 32 and leaves here, which is why the switch has no case for it.
    if (k >= 32 && k < 127) return static_cast<SDL_Keycode>(k);
    // F12 (1012) gives SDLK_F1 + 11, which is SDLK_F12.
    if (k >= static_cast<int>(ZVKey::F1) && k <= static_cast<int>(ZVKey::F12))
        return SDLK_F1 + (k - static_cast<int>(ZVKey::F1));
    switch (key) {
    case ZVKey::BACKSPACE:
        return SDLK_BACKSPACE;
    case ZVKey::TAB:
        return SDLK_TAB;
    case ZVKey::RETURN:
        return SDLK_RETURN;
    case ZVKey::ESCAPE:
        return SDLK_ESCAPE;
    case ZVKey::LEFT:
        return SDLK_LEFT;
    case ZVKey::RIGHT:
        return SDLK_RIGHT;
    case ZVKey::UP:
        return SDLK_UP;
    case ZVKey::DOWN:
        return SDLK_DOWN;
    case ZVKey::HOME:
        return SDLK_HOME;
    case ZVKey::END:
        return SDLK_END;
    case ZVKey::PAGE_UP:
        return SDLK_PAGEUP;
    case ZVKey::PAGE_DOWN:
        return SDLK_PAGEDOWN;
    case ZVKey::DELETE:
        return SDLK_DELETE;
    case ZVKey::LEFT_SHIFT:
        return SDLK_LSHIFT;
    case ZVKey::RIGHT_SHIFT:
        return SDLK_RSHIFT;
    case ZVKey::LEFT_CTRL:
        return SDLK_LCTRL;
    case ZVKey::RIGHT_CTRL:
        return SDLK_RCTRL;
    case ZVKey::LEFT_ALT:
        return SDLK_LALT;
    case ZVKey::RIGHT_ALT:
        return SDLK_RALT;
    case ZVKey::BACK:
        return SDLK_AC_BACK;
    // UNKNOWN and values outside the enum end here. A key added to ZVKey beyond the two ranges
    // above needs a case in both functions, or it is lost in translation.
    default:
        return SDLK_UNKNOWN;
    }
}
