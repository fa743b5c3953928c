#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

// Small helpers shared by the INI file tests: whole-file bytes, a folder's entries and the
// program's three keys.
namespace initest {

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Every entry of the folder, hidden ones included, so a left-over temporary file shows.
inline QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The three keys the program saves at closing, in its order.
inline void WriteThreeKeys(IniFile& file, int tapParam, int top, int left) {
    file.WriteInteger("Tap", "TapParam", tapParam);
    file.WriteInteger("Layout", "Top", top);
    file.WriteInteger("Layout", "Left", left);
}

} // namespace initest
