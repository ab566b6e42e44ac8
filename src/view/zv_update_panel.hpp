#pragma once
// The panel an online stay ends on when the host refused this client as
// outdated: the update to install, or back. Pure: the online flow shows it on
// the choice overlay; choosing INSTALL opens the download page
// (ZVMatchController::_open_download_page) and goes home, BACK goes home.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "view/zv_overlay.hpp"

class ZVText;

struct ZVUpdatePanel {
    static constexpr int INSTALL = 0;
    static constexpr int BACK = 1;

    std::string title, subtitle, footer;
    std::vector<ZVOverlayOption> options;

    // Title "ui.update.install", the version text as subtitle; the install
    // option's detail is "v%s · b%d" of the update on offer, empty while its
    // build is not known.
    static ZVUpdatePanel outdated(const ZVText& text, std::string_view version_text,
                                  std::string_view update_version, int64_t update_build);
};
