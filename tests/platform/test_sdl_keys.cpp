/*
 * Checks the translation between SDL key codes and the game's own keys, in both directions.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "platform/zv_sdl_keys.hpp"

// What the menus and the overlay read: the keypad answers like the main row.
TEST(SdlKeys, KeypadDigitsAndEnterReadAsTheMainRow) {
    // The keypad plus has no counterpart here and must give UNKNOWN, not a neighbouring key.
    struct Case {
        SDL_Keycode sdl;
        ZVKey want;
    } cases[] = {
        {SDLK_KP_1, static_cast<ZVKey>('1')}, {SDLK_KP_2, static_cast<ZVKey>('2')},
        {SDLK_KP_3, static_cast<ZVKey>('3')}, {SDLK_KP_4, static_cast<ZVKey>('4')},
        {SDLK_KP_5, static_cast<ZVKey>('5')}, {SDLK_KP_9, static_cast<ZVKey>('9')},
        {SDLK_KP_0, static_cast<ZVKey>('0')}, {SDLK_1, static_cast<ZVKey>('1')},
        {SDLK_KP_ENTER, ZVKey::RETURN},       {SDLK_RETURN, ZVKey::RETURN},
        {SDLK_a, static_cast<ZVKey>('a')},    {SDLK_F3, ZVKey::F3},
        {SDLK_AC_BACK, ZVKey::BACK},          {SDLK_KP_PLUS, ZVKey::UNKNOWN},
    };
    for (const Case& c : cases) EXPECT_EQ(ZVSdlKeys::key_of(c.sdl), c.want) << c.sdl;
}

TEST(SdlKeys, MadeUpKeysGoBackToTheirSdlCodes) {
    // Goes out to SDL and back, so the two mappings must agree with each other; a key known to
    // only one of them would fail.
    for (ZVKey k : {ZVKey::RETURN, ZVKey::ESCAPE, ZVKey::LEFT, ZVKey::F12, ZVKey::BACK,
                    static_cast<ZVKey>('5'), static_cast<ZVKey>('w')})
        EXPECT_EQ(ZVSdlKeys::key_of(ZVSdlKeys::sdl_key_of(k)), k) << static_cast<int>(k);
    // Checked apart from the loop, against SDL's own code for no key.
    EXPECT_EQ(ZVSdlKeys::sdl_key_of(ZVKey::UNKNOWN), SDLK_UNKNOWN);
}
