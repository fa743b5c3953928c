/*
 * Ends a message with a full stop and puts it in a modal box, or hands it to the sink when one is
 * set.
 */
#include "ErrorBox.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace {

ErrorBoxSink& Sink() {
    // Starts empty, so the modal box is the default until a sink is set.
    static ErrorBoxSink sink;
    return sink;
}

} // namespace

QString WithFullStop(const QString& message) {
    if (message.endsWith(QLatin1Char('.'))) {
        return message;
    }
    return message + QLatin1Char('.');
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    const QString text = WithFullStop(message);
    if (Sink()) {
        Sink()(text);
        return;
    }
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), text);
}

void SetErrorBoxSinkForTesting(ErrorBoxSink sink) {
    Sink() = std::move(sink);
}
