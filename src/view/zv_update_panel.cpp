/*
 * Fills the two-choice panel from translated strings and the offered update, whose detail stays
 * empty unless the build number is positive.
 */
#include "view/zv_update_panel.hpp"

#include "base/zv_format.hpp"
#include "run/zv_text.hpp"

ZVUpdatePanel ZVUpdatePanel::outdated(const ZVText& text, std::string_view version_text,
                                      std::string_view update_version, int64_t update_build) {
    ZVUpdatePanel p;
    p.title = text.t("ui.update.install");
    p.subtitle.assign(version_text);
    p.footer = text.t("ui.online.hint");
    ZVOverlayOption install;
    install.title = text.t("ui.update.install");
    std::string version(update_version);
    // Drops one leading v, since the format adds its own: "v1.4" shows as "v1.4", not "vv1.4".
    if (!version.empty() && (version[0] == 'v' || version[0] == 'V')) version.erase(0, 1);
    if (update_build > 0) install.detail = ZVFormat::sprintf("v%s \u00B7 b%d", version, update_build);
    ZVOverlayOption back;
    back.title = text.t("ui.online.back");
    back.detail = text.t("ui.online.cancel.detail");
    // The order is fixed by INSTALL = 0 and BACK = 1.
    p.options = {install, back};
    return p;
}
