#pragma once
// The desktop backend's keys: SDL key codes (SDL_Keycode values) to the
// platform's keys and back. Letters arrive in lower case; keypad Enter is
// Enter and the keypad's digits are the main row's.
#include <cstdint>

#include "platform/zv_input_events.hpp"

class ZVSdlKeys {
public:
    // UNKNOWN for a key the game does not read.
    static ZVKey key_of(int32_t sdl_code);
    // The SDL key of a platform key (made-up inputs); 0 (SDLK_UNKNOWN) when none.
    static int32_t sdl_key_of(ZVKey key);
};
