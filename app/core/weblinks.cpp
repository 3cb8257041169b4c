// Addresses of the linked web pages, read from the settings under "Loomwright 2004" / "LINKS",
// and the check that lets only http and https addresses through.
#include "core/weblinks.h"

#include "core/settingsstore.h"

#include <QRegularExpression>

namespace lw {

namespace {

// Turns a page of the enumeration into an address in two steps: a switch picks the settings key
// with its built-in default, then the settings store is asked for that key. Which page a banner
// picture stands for is decided by its index alone. Cleaning an address is a separate step on
// plain text: webPageAddress gives the setting as the store returns it, and webAddress adds a
// missing scheme or answers with an empty string.
struct PageSetting {
    const char* key;
    const char* fallback;
};

PageSetting pageSetting(WebPage page) {
    switch (page) {
    case WebPage::NetworkMain: return {"NetworkMain", "http://www.turfhall.example/"};
    case WebPage::NetworkOtherGame: return {"NetworkOtherGame", "http://www.turfhall.example/othergames/"};
    case WebPage::NetworkSecond: return {"NetworkSecond", "http://kits.turfhall.example/"};
    case WebPage::NetworkForums: return {"NetworkForums", "http://forums.turfhall.example/"};
    case WebPage::NetworkThisGame: return {"NetworkThisGame", "http://www.turfhall.example/fifa2004/"};
    case WebPage::NetworkDownloads: return {"NetworkDownloads", "http://www.turfhall.example/downloads/"};
    case WebPage::NetworkShop: return {"NetworkShop", "http://shop.turfhall.example/"};
    case WebPage::FanCommunity: return {"FanCommunity", "http://www.kitfans.example/"};
    case WebPage::CreditedSite: return {"CreditedSite", "http://www.pitchside.example/"};
    }
    // Reached only by a value that is none of the enumerators. With no default case in the switch,
    // a compiler can warn when a new page lacks its entry.
    return {"NetworkMain", "http://www.turfhall.example/"};
}

const QString linksApp = QStringLiteral("Loomwright 2004");
const QString linksSection = QStringLiteral("LINKS");

} // namespace

QString webPageAddress(WebPage page) {
    const PageSetting s = pageSetting(page);
    return settings().getSetting(linksApp, linksSection, QLatin1String(s.key), QLatin1String(s.fallback));
}

QString creditedSiteName() {
    return settings().getSetting(linksApp, linksSection, QStringLiteral("CreditedSiteName"),
                                 QStringLiteral("Pitchside Graphics"));
}

WebPage bannerPage(int numero) {
    static const WebPage pages[] = {WebPage::NetworkMain, WebPage::NetworkOtherGame, WebPage::NetworkSecond,
                                    WebPage::NetworkForums, WebPage::NetworkThisGame};
    // A number outside 0 to 4, such as -1 or 7, falls back to the first page instead of reading
    // past the array.
    return pages[numero >= 0 && numero < 5 ? numero : 0];
}

QString webAddress(const QString& address) {
    const QString text = address.trimmed();
    if (text.isEmpty()) return QString();
    if (text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        return text;
    }
    // Any other "scheme:" (mailto:, file:, javascript:) is refused; "host:port" is a bare host.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9]+(/|$))"));
    // "localhost:8080/kits" has digits and a slash after the colon, so the lookahead stops the
    // match and it goes on as a bare host; "mailto:someone" matches and gives the empty string.
    if (scheme.match(text).hasMatch()) return QString();
    return QStringLiteral("http://") + text;
}

} // namespace lw
