#include "OpenWebLink.h"

#include "ShellOpen.h"

#include <QLatin1StringView>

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
    ShellOpen(address);
}

void SetUrlOpenerForTesting(UrlOpener opener) {
    ReplacedOpener() = std::move(opener);
}
