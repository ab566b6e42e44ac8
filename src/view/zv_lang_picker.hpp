#pragma once
// The language picker: a grid picker of every language of ZVText::LOCALES, in
// that order, each labelled with its own name and shown with its flag at
// FLAG_SIZE (aspect kept, centred); never locked. A language without a flag
// shows its name alone.
//
// Contents
//   ZVLangPicker   open (current code), items
#include <string_view>
#include <vector>

#include "view/zv_flags.hpp"
#include "view/zv_grid_picker.hpp"

class ZVText;

class ZVLangPicker : public ZVGridPicker {
public:
    static constexpr ZVVec2 FLAG_SIZE{84.0f, 63.0f};
    static constexpr const char* TITLE_KEY = "ui.settings.language";
    static constexpr const char* BACK_KEY = "ui.settings.back";
    static constexpr const char* HINT_KEY = "ui.picker.hint";

    // The flags must outlive the picker.
    explicit ZVLangPicker(const ZVFlags& flags) : _flags(&flags) {}

    // Opens on the language of code (an unknown code: the first language),
    // titled with the text "ui.settings.language". An empty footer shows the
    // text "ui.picker.hint"; the owner passes the touch or pad variant.
    void open(std::string_view code, const ZVText& text, std::string_view footer = {});

    // One item per language, in LOCALES order.
    static std::vector<ZVGridItem> items(const ZVFlags& flags);

private:
    const ZVFlags* _flags;
};
