#include "OpenWebLink.h"

#include <QDesktopServices>
#include <QLatin1StringView>
#include <QUrl>

#include <utility>

namespace {

UrlOpener& ReplacedOpener() {
    static UrlOpener opener;
    return opener;
}

} // namespace

QString WithHttpScheme(const QString& address) {
    // Only the seven characters of "http://" count as a scheme, in any letter case; blanks are
    // not skipped and nothing else is recognised.
    if (address.left(7).toUpper() == QLatin1StringView("HTTP://")) {
        return address;
    }
    return QStringLiteral("http://") + address;
}

void OpenWebLink(QString address) {
    address = WithHttpScheme(address);
    if (const UrlOpener& opener = ReplacedOpener()) {
        opener(address);
        return;
    }
    // The browser's fate is the desktop's business: the result tells the user nothing useful.
    QDesktopServices::openUrl(QUrl(address));
}

void SetUrlOpenerForTesting(UrlOpener opener) {
    ReplacedOpener() = std::move(opener);
}
