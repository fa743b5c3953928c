// Where the program keeps its settings: tap.ini beside the executable, and nowhere else.
#include "IniSystemFakes.h"
#include "IniTestFiles.h"
#include "SettingsFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using initest::Entries;
using initest::ReadBytes;
using initest::SystemCallsRestorer;
using initest::WriteBytes;

namespace {

// 12 differs from both the default 6 and the 7 written below, so a file read or changed by mistake
// shows up.
const QByteArray Stored = "; kept\n[Tap]\nTapParam=12\n[Layout]\nTop=-30\nLeft=40\n";

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settingsFileBesideExecutable();
    void unknownProgramFolderWritesNowhere_data();
    void unknownProgramFolderWritesNowhere();
};

void TestSettingsFile::settingsFileBesideExecutable() {
    // Windows paths come with backslashes, as the error text shows them; Qt's with slashes.
    const auto slashed = [](const std::string& path) {
        return QDir::fromNativeSeparators(QString::fromStdString(path));
    };
    const QString expected = QCoreApplication::applicationDirPath() + "/tap.ini";
    QCOMPARE(slashed(SettingsFilePath().value_or("")), expected);
    QCOMPARE(slashed(SettingsFile().Path()), expected);
}

void TestSettingsFile::unknownProgramFolderWritesNowhere_data() {
    QTest::addColumn<bool>("relative");
    QTest::newRow("the executable's path cannot be read") << false;
    // HideProgramFolder refuses this fault on Windows, so the row is skipped there.
    QTest::newRow("the executable's path is relative") << true;
}

// Without the program's folder, a tap.ini in the working folder is neither read nor written.
void TestSettingsFile::unknownProgramFolderWritesNowhere() {
    QFETCH(bool, relative);
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath("tap.ini");
    QVERIFY(WriteBytes(path, Stored));
    // Kept before the change, because every later way back to the old folder depends on it.
    const QString workingFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // Declared before any call is replaced, so the real calls come back on every way out,
    // including a skip or a failed check, which return early.
    const SystemCallsRestorer restorer;
    if (!initest::HideProgramFolder(relative ? initest::FolderFault::Relative
                                             : initest::FolderFault::Unreadable)) {
        // QSKIP returns from the test, so the working folder has to be put back first.
        QVERIFY(QDir::setCurrent(workingFolder));
        QSKIP("Linux only: Windows always gives the executable's full path", );
    }

    // Results are only collected here and checked after the working folder is restored: a failing
    // check returns at once and would leave later tests running in the temporary folder.
    const bool pathUnknown = !SettingsFilePath().has_value();
    IniFile file = SettingsFile();
    const int tapParam = file.ReadInteger("Tap", "TapParam", 6);
    QString error;
    // Catching the error lets the test reach the restoring step. If nothing is thrown, the
    // comparison of the message fails.
    try {
        file.WriteInteger("Tap", "TapParam", 7);
    } catch (const IniFileError& raised) {
        error = QString::fromStdString(raised.what());
    }
    QVERIFY(QDir::setCurrent(workingFolder));
    QVERIFY(pathUnknown);
    QCOMPARE(tapParam, 6);
    QCOMPARE(error,
             QStringLiteral("Unable to write to tap.ini: the program's folder cannot be found"));
    QCOMPARE(ReadBytes(path), Stored);
    // The unchanged bytes rule out a write to the file itself; the listing also rules out a new
    // file left beside it.
    QCOMPARE(Entries(folder.path()), QStringList{"tap.ini"});
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_SettingsFile.moc"
