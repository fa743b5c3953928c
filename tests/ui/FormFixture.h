#pragma once

#include "FakeClocks.h"
#include "TForm1.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

// A main window with its own temporary tap.ini and hand-set clocks. The monotonic clock lies
// far from the small synthetic stamps of test events, so those taps read the clocks instead.
class FormFixture {
public:
    static constexpr double StartMonotonicMs = 3'000'000'000.0;
    static constexpr double StartWallMs = 10 * 3600000.0;

    // iniText empty: no tap.ini at all.
    explicit FormFixture(const QByteArray& iniText = {}) {
        iniPath = dir.filePath(QStringLiteral("tap.ini"));
        if (!iniText.isEmpty()) {
            QFile file(iniPath);
            if (file.open(QIODevice::WriteOnly))
                file.write(iniText);
        }
        clocks = {StartMonotonicMs, StartWallMs};
        form = std::make_unique<TForm1>(TForm1Setup{iniPath.toStdString(), clocks.Source()});
    }

    template <typename Control> Control* child(const char* name) const {
        return form->findChild<Control*>(QString::fromLatin1(name));
    }

    bool showActive() {
        form->show();
        form->activateWindow();
        return QTest::qWaitForWindowActive(form.get());
    }

    // Sets the clocks to ms after the start and presses Space on the window.
    void tapSpaceAt(double ms, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        clocks.monotonicMs = StartMonotonicMs + ms;
        clocks.wallMsOfDay = StartWallMs + ms;
        QTest::keyClick(form->windowHandle(), Qt::Key_Space, modifiers);
    }

    QString iniPath;
    QTemporaryDir dir;
    FakeClocks clocks;
    std::unique_ptr<TForm1> form;
};
