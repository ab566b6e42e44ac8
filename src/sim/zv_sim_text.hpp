#pragma once
// Player-facing texts of simulation types (power titles, style labels) come
// from the text table, which lives above the simulation. The table installs
// its lookup here at start-up; until then every text is its key.
#include <string>
#include <string_view>

class ZVSimText {
public:
    using Lookup = std::string (*)(std::string_view key);

    static void install(Lookup lookup) { _lookup() = lookup; }
    static std::string text(std::string_view key) {
        Lookup l = _lookup();
        return l ? l(key) : std::string(key);
    }

private:
    static Lookup& _lookup() {
        static Lookup l = nullptr;
        return l;
    }
};
