/*
 * Builds one grid item per locale and hands them to the base grid picker with translated title,
 * back label and hint. Each item carries a factory that creates its flag view on demand.
 */
#include "view/zv_lang_picker.hpp"

#include <memory>

#include "run/zv_text.hpp"
#include "text/zv_text_shaper.hpp"

namespace {

// A flag scaled into its box; a language without a flag draws nothing.
class FlagView final : public ZVPreviewView {
public:
    explicit FlagView(const ZVFlagImage* flag) : _sprite(flag) {}
    ZVVec2 size() const override { return ZVLangPicker::FLAG_SIZE; }
    void draw(ZVUiContext& ctx, float x, float y, float w, float h) override {
        // The atlas is optional here: without a shaper in the context, the sprite receives null.
        _sprite.draw(*ctx.draw, ctx.text ? &ctx.text->atlas() : nullptr, x, y, w, h);
    }

private:
    ZVFlagSprite _sprite;
};

} // namespace

std::vector<ZVGridItem> ZVLangPicker::items(const ZVFlags& flags) {
    std::vector<ZVGridItem> out(ZVText::LOCALE_COUNT);
    for (size_t i = 0; i < ZVText::LOCALE_COUNT; ++i) {
        ZVGridItem& item = out[i];
        item.id = ZVText::LOCALES[i];
        item.label = ZVText::LOCALE_NAMES[i];
        const ZVFlagImage* flag = flags.texture_for(item.id);
        // The lambda copies only the pointer, so the views it makes share the image held by the
        // flags and must not outlive it.
        item.preview = [flag] { return std::make_unique<FlagView>(flag); };
    }
    return out;
}

void ZVLangPicker::open(std::string_view code, const ZVText& text, std::string_view footer) {
    std::vector<ZVGridItem> all = items(*_flags);
    std::string hint = footer.empty() ? text.t(HINT_KEY) : std::string(footer);
    open_items(text.t(TITLE_KEY), all, code, DEFAULT_CELL, text.t(BACK_KEY), hint);
}
