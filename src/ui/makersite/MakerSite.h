#pragma once

#include <QString>

// The maker's web site, written without a scheme. One address for the whole program: the help
// text ends with it, and the link button shows it in capitals and opens it. A reserved example
// domain, so that nobody is sent to a stranger's site.
inline QString MakerSiteAddress() {
    return QStringLiteral("www.example.com");
}
