// The web pages the windows link to and the addresses that may be opened. The pages' addresses
// (and the credited site's name) are settings with defaults, so a distributor can point them
// elsewhere without a new build.
#pragma once

#include <QString>

namespace lw {

enum class WebPage {
    NetworkMain,      // the sharing network's main site
    NetworkOtherGame, // its section for another football game
    NetworkSecond,    // its second main site
    NetworkForums,
    NetworkThisGame, // its section for this game
    NetworkDownloads,
    NetworkShop,
    FanCommunity,
    CreditedSite,
};

// The address stored for the page, or its default.
QString webPageAddress(WebPage page);
// The caption of the credited site's link.
QString creditedSiteName();
// The page that the banner picture `numero` (0 to 4) links to.
WebPage bannerPage(int numero);

// The address as it will be opened: "http://" and "https://" (any case) stay as they are, a
// bare host name gets "http://" in front; empty when the address has another scheme.
QString webAddress(const QString& address);

} // namespace lw
