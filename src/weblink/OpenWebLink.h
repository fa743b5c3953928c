#pragma once

#include <QString>

#include <functional>

// Hands a web address to the desktop's default browser, putting "http://" in front of an
// address that lacks it. Reports nothing, whatever the outcome.
void OpenWebLink(QString address);

// The address exactly as OpenWebLink hands it on.
QString WithHttpScheme(const QString& address);

// Tests replace the desktop's URL opener; an empty function restores it.
using UrlOpener = std::function<void(const QString& address)>;
void SetUrlOpenerForTesting(UrlOpener opener);
