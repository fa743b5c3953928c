#pragma once

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

class QWidget;

// The error box shown for an error that leaves an event handler: the message, ended with a
// full stop if it lacks one, in a modal box; then the program goes on.
void ShowErrorBox(QWidget* parent, const QString& message);
QString WithFullStop(const QString& message);

// Tests route the box's text here instead of opening a modal box; an empty function restores
// the real box.
using ErrorBoxSink = std::function<void(const QString& text)>;
void SetErrorBoxSinkForTesting(ErrorBoxSink sink);

// Runs a handler body; an exception leaving it is shown with ShowErrorBox instead of
// travelling through the event loop. Returns false when the body threw.
template <typename Body> bool RunGuarded(QWidget* parent, Body&& body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const std::exception& error) {
        ShowErrorBox(parent, QString::fromUtf8(error.what()));
    } catch (...) {
        ShowErrorBox(parent, QCoreApplication::translate("ErrorBox", "Unknown error"));
    }
    return false;
}
