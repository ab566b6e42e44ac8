/*
 * Bounds the key label, maps actions to and from names and arrow keys, and turns raw finger ids
 * into small indices. press and release both look ids up through find, which trusts a slot's id
 * only while its used flag is set.
 */
#include "platform/zv_input_events.hpp"

#include <cstring>

std::string_view ZVInputEvent::label() const {
    // The length stops at LABEL_SIZE, so even a label without a NUL is read within its 16 bytes.
    return std::string_view(key_label, strnlen(key_label, LABEL_SIZE));
}

namespace {
// Indexed by the ZVAction value, so the order must follow the enum.
constexpr const char* ACTION_NAMES[ZVActions::COUNT] = {"zv_left", "zv_right", "zv_up", "zv_down"};
}

const char* ZVActions::name(ZVAction action) {
    int i = static_cast<int>(action);
    return i >= 0 && i < COUNT ? ACTION_NAMES[i] : "";
}

bool ZVActions::from_name(std::string_view text, ZVAction& out) {
    for (int i = 0; i < COUNT; ++i) {
        if (text == ACTION_NAMES[i]) {
            out = static_cast<ZVAction>(i);
            return true;
        }
    }
    return false;
}

bool ZVActions::from_key(ZVKey key, ZVAction& out) {
    switch (static_cast<int>(key)) {
    case static_cast<int>(ZVKey::LEFT):
        out = ZVAction::LEFT;
        return true;
    case static_cast<int>(ZVKey::RIGHT):
        out = ZVAction::RIGHT;
        return true;
    case static_cast<int>(ZVKey::UP):
        out = ZVAction::UP;
        return true;
    case static_cast<int>(ZVKey::DOWN):
        out = ZVAction::DOWN;
        return true;
    default:
        return false;
    }
}

int ZVFingerSlots::press(int64_t raw_id) {
    int known = find(raw_id);
    // A second press of a finger already down keeps its index instead of taking another slot.
    if (known >= 0) return known;
    for (int i = 0; i < MAX_FINGERS; ++i) {
        if (!_used[i]) {
            _used[i] = true;
            _ids[i] = raw_id;
            return i;
        }
    }
    return -1;
}

int ZVFingerSlots::find(int64_t raw_id) const {
    for (int i = 0; i < MAX_FINGERS; ++i)
        if (_used[i] && _ids[i] == raw_id) return i;
    return -1;
}

int ZVFingerSlots::release(int64_t raw_id) {
    int i = find(raw_id);
    // The id may stay behind: with 0 and 1 down, lifting 0 gives the next new finger 0 while the
    // other keeps 1.
    if (i >= 0) _used[i] = false;
    return i;
}

void ZVFingerSlots::clear() {
    for (bool& used : _used) used = false;
}
