// The settings file on disk on Windows: reading with defaults, one-key updates that keep
// everything else (attributes included), Unicode folders, and saves that fail cleanly. The
// POSIX counterpart is tst_IniFile.
#include "IniFile.h"
#include "IniSystemFakes.h"
#include "IniTestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using initest::Entries;
using initest::ReadBytes;
using initest::SystemCallsRestorer;
using initest::WriteBytes;
using initest::WriteThreeKeys;

namespace {

const QByteArray Stored = "; kept\n[Tap]\nTapParam=12\n[Layout]\nTop=-30\nLeft=40\n";

LPCWSTR Wide(const QString& path) {
    return reinterpret_cast<LPCWSTR>(path.utf16());
}

DWORD AttributesOf(const QString& path) {
    return ::GetFileAttributesW(Wide(path));
}

// The path as the program names it: backslashes, UTF-8.
std::string Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

BOOL WINAPI WriteDiskFull(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

BOOL WINAPI FlushFails(HANDLE) {
    ::SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
}

// A fault of ReplaceFileW or of the MoveFileExW after it, active until the save has waited
// clearsAfterMs in all (never when negative), counted from the last save that got through. A
// failing ReplaceFileW leaves the files as Windows documents for its error.
enum class HalfWay { No, OldAtBackup, OldGone };
enum class MoveFault { None, Replacement, Any };

struct Faults {
    DWORD replaceError = 0;
    HalfWay halfWay = HalfWay::No;
    DWORD moveError = 0;
    MoveFault move = MoveFault::None;
    int clearsAfterMs = -1;
    int cleanSaves = 0;  // replacements that get through before the fault starts
    bool rearms = false; // each save meets the fault anew
    int waitedMs = 0;    // what the save slept, in all
    int activeSince = 0;
    bool Active() const { return clearsAfterMs < 0 || waitedMs - activeSince < clearsAfterMs; }
    void GotThrough() {
        if (rearms)
            activeSince = waitedMs;
    }
};
Faults faults;

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

BOOL WINAPI FaultyReplace(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags,
                          LPVOID exclude, LPVOID reserved) {
    if (faults.cleanSaves > 0) {
        --faults.cleanSaves;
        return ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
    }
    if (faults.replaceError == 0 || !faults.Active()) {
        const BOOL done = ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
        faults.GotThrough();
        return done;
    }
    switch (faults.halfWay) {
    case HalfWay::No:
        break;
    case HalfWay::OldAtBackup:
        ::MoveFileExW(replaced, backup, MOVEFILE_REPLACE_EXISTING);
        break;
    case HalfWay::OldGone:
        ::DeleteFileW(replaced);
        break;
    }
    ::SetLastError(faults.replaceError);
    return FALSE;
}

BOOL WINAPI FaultyMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    const bool hit = faults.move == MoveFault::Any ||
                     (faults.move == MoveFault::Replacement && EndsWith(from, L".tmp"));
    if (hit && faults.Active()) {
        ::SetLastError(faults.moveError);
        return FALSE;
    }
    const BOOL done = ::MoveFileExW(from, to, flags);
    faults.GotThrough();
    return done;
}

VOID WINAPI CountedSleep(DWORD milliseconds) {
    faults.waitedMs += static_cast<int>(milliseconds);
}

void InstallFaults(const Faults& wanted) {
    faults = wanted;
    ini::WindowsCallTable& calls = ini::WindowsCalls();
    calls.replaceFile = FaultyReplace;
    calls.moveFileEx = FaultyMove;
    calls.sleep = CountedSleep;
}

QByteArray WithTapParam9() {
    return QByteArray(Stored).replace("TapParam=12", "TapParam=9");
}

} // namespace

Q_DECLARE_METATYPE(Faults)

class TestIniFileWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void readsStoredOrDefaults_data();
    void readsStoredOrDefaults();
    void keepsForeignContent_data();
    void keepsForeignContent();
    void createsNewFileInWriteOrderInAUnicodeFolder();
    void keepsAttributes();
    void replacementFaults_data();
    void replacementFaults();
    void keysBeforeAFailureKeepTheirNewValues_data();
    void keysBeforeAFailureKeepTheirNewValues();
    void cutShortSavesAreFinishedOrUndone_data();
    void cutShortSavesAreFinishedOrUndone();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void missingFolderGetsNoFile();

private:
    QString Path() const { return folder_->filePath("tap.ini"); }
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestIniFileWindows::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

void TestIniFileWindows::cleanup() {
    ::SetFileAttributesW(Wide(Path()), FILE_ATTRIBUTE_NORMAL); // so that the folder goes
    ini::WindowsCalls() = ini::DefaultWindowsCalls();
}

enum class Setup { Missing, Content, Directory, ReadOnly };

void TestIniFileWindows::readsStoredOrDefaults_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("tapParam");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");

    const auto row = [](const char* tag, Setup setup, const QByteArray& content) -> QTestData& {
        return QTest::newRow(tag) << static_cast<int>(setup) << content;
    };
    row("no file gives the defaults", Setup::Missing, {}) << 6 << 100 << 200;
    row("a directory gives the defaults", Setup::Directory, {}) << 6 << 100 << 200;
    row("all three keys", Setup::Content, Stored) << 12 << -30 << 40;
    row("a read-only file is still read", Setup::ReadOnly, Stored) << 12 << -30 << 40;
    row("CRLF line ends", Setup::Content, "[Tap]\r\nTapParam=$10\r\n") << 16 << 100 << 200;
}

void TestIniFileWindows::readsStoredOrDefaults() {
    QFETCH(int, setup);
    QFETCH(QByteArray, content);
    QFETCH(int, tapParam);
    QFETCH(int, top);
    QFETCH(int, left);

    switch (static_cast<Setup>(setup)) {
    case Setup::Missing:
        break;
    case Setup::Directory:
        QVERIFY(QDir(folder_->path()).mkdir("tap.ini"));
        break;
    case Setup::Content:
    case Setup::ReadOnly:
        QVERIFY(WriteBytes(Path(), content));
        if (setup == static_cast<int>(Setup::ReadOnly))
            QVERIFY(::SetFileAttributesW(Wide(Path()), FILE_ATTRIBUTE_READONLY));
        break;
    }
    const IniFile file(Native(Path()));
    QCOMPARE(file.ReadInteger("Tap", "TapParam", 6), tapParam);
    QCOMPARE(file.ReadInteger("Layout", "Top", 100), top);
    QCOMPARE(file.ReadInteger("Layout", "Left", 200), left);
}

void TestIniFileWindows::keepsForeignContent_data() {
    QTest::addColumn<QString>("fixture");
    for (const char* name :
         {"foreign-crlf-bom", "no-layout-no-final-newline", "repeated-sections-and-keys"}) {
        QTest::newRow(name) << QString(INI_TEST_DATA_DIR "/") + name;
    }
}

void TestIniFileWindows::keepsForeignContent() {
    QFETCH(QString, fixture);
    QVERIFY(QFile::copy(fixture + ".ini", Path()));
    IniFile file(Native(Path()));
    WriteThreeKeys(file, 24, -1080, 1930);
    QCOMPARE(ReadBytes(Path()), ReadBytes(fixture + ".ref"));
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

void TestIniFileWindows::createsNewFileInWriteOrderInAUnicodeFolder() {
    const QString folder = folder_->filePath(QStringLiteral("Ритмова ♩ テンポ"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/tap.ini";
    IniFile file(Native(path));
    WriteThreeKeys(file, 6, 100, 200);
    QCOMPARE(ReadBytes(path), QByteArray("[Tap]\nTapParam=6\n[Layout]\nTop=100\nLeft=200\n"));
    QCOMPARE(Entries(folder), QStringList{"tap.ini"});
    QCOMPARE(file.ReadInteger("Layout", "Left", 0), 200);
}

// A hidden file stays hidden after a save, as its other attributes do.
void TestIniFileWindows::keepsAttributes() {
    QVERIFY(WriteBytes(Path(), Stored));
    const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    QVERIFY(::SetFileAttributesW(Wide(Path()), attributes));
    IniFile file(Native(Path()));
    WriteThreeKeys(file, 9, 8, 7);
    QCOMPARE(ReadBytes(Path()), QByteArray("; kept\n[Tap]\nTapParam=9\n[Layout]\nTop=8\nLeft=7\n"));
    QCOMPARE(AttributesOf(Path()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE), attributes);
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

enum class Fault { ReadOnly, Directory, DiskFull, FlushFails };

void TestIniFileWindows::failedSaveChangesNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("read-only file") << static_cast<int>(Fault::ReadOnly);
    QTest::newRow("path is a directory") << static_cast<int>(Fault::Directory);
    QTest::newRow("disk full at the first byte") << static_cast<int>(Fault::DiskFull);
    QTest::newRow("flush fails") << static_cast<int>(Fault::FlushFails);
}

void TestIniFileWindows::failedSaveChangesNothing() {
    QFETCH(int, fault);
    const SystemCallsRestorer restorer;
    ini::WindowsCallTable& calls = ini::WindowsCalls();
    switch (static_cast<Fault>(fault)) {
    case Fault::ReadOnly:
        QVERIFY(WriteBytes(Path(), Stored));
        QVERIFY(::SetFileAttributesW(Wide(Path()), FILE_ATTRIBUTE_READONLY));
        break;
    case Fault::Directory:
        QVERIFY(QDir(folder_->path()).mkpath("tap.ini/inside"));
        break;
    case Fault::DiskFull:
        QVERIFY(WriteBytes(Path(), Stored));
        calls.writeFile = WriteDiskFull;
        break;
    case Fault::FlushFails:
        QVERIFY(WriteBytes(Path(), Stored));
        calls.flushFileBuffers = FlushFails;
        break;
    }
    const QStringList entriesBefore = Entries(folder_->path());
    const DWORD attributesBefore = AttributesOf(Path());
    const std::string path = Native(Path());
    IniFile file(path);
    try {
        file.WriteInteger("Tap", "TapParam", 7);
        QFAIL("the save reported success");
    } catch (const IniFileError& error) {
        QCOMPARE(std::string(error.what()), "Unable to write to " + path);
    }
    QCOMPARE(Entries(folder_->path()), entriesBefore);
    QCOMPARE(AttributesOf(Path()), attributesBefore);
    if (static_cast<Fault>(fault) == Fault::Directory)
        QCOMPARE(Entries(Path()), QStringList{"inside"});
    else
        QCOMPARE(ReadBytes(Path()), Stored);
}

namespace {

Faults ReplaceFault(DWORD error, int clearsAfterMs, HalfWay halfWay = HalfWay::No) {
    Faults wanted;
    wanted.replaceError = error;
    wanted.clearsAfterMs = clearsAfterMs;
    wanted.halfWay = halfWay;
    return wanted;
}

Faults MoveFaultOnly(DWORD error, int clearsAfterMs) {
    Faults wanted;
    wanted.moveError = error;
    wanted.move = MoveFault::Any;
    wanted.clearsAfterMs = clearsAfterMs;
    return wanted;
}

Faults WithMoveFault(Faults wanted, DWORD error, MoveFault move) {
    wanted.moveError = error;
    wanted.move = move;
    return wanted;
}

constexpr int Once = 1;       // the fault clears at the first wait
constexpr int Never = -1;     // it does not clear
constexpr int Waits100 = 150; // 10 + 20 + 40 + 80 ms: the first try after 100 ms
constexpr int WaitsAll = 1000;

} // namespace

// Every failure of the swap: after it tap.ini holds the old or the new text, or, where Windows
// left it without a name, the next read puts the old text back; nothing else stays in the folder.
// Conflicts that pass are waited for, about a second in all, without waiting in earnest here.
void TestIniFileWindows::replacementFaults_data() {
    QTest::addColumn<Faults>("wanted");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<int>("waited");
    QTest::addColumn<QString>("leftOver"); // the file that holds the text until the next read
    QTest::addColumn<char>("result");      // o the old text, n the new one, - no file

    const auto row = [](const char* tag, const Faults& wanted, bool exists = true) -> QTestData& {
        return QTest::newRow(tag) << wanted << exists;
    };
    const QString settled;
    const QString backup = QString("tap.ini.%1.0.bak").arg(::GetCurrentProcessId());
    const QString replacement = QString("tap.ini.%1.0.tmp").arg(::GetCurrentProcessId());
    row("ERROR_UNABLE_TO_REMOVE_REPLACED once", ReplaceFault(ERROR_UNABLE_TO_REMOVE_REPLACED, Once))
        << false << 10 << settled << 'n';
    row("ERROR_UNABLE_TO_REMOVE_REPLACED for good",
        ReplaceFault(ERROR_UNABLE_TO_REMOVE_REPLACED, Never))
        << true << WaitsAll << settled << 'o';
    row("ERROR_UNABLE_TO_MOVE_REPLACEMENT, both files kept, once",
        ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT, Once))
        << false << 10 << settled << 'n';
    row("ERROR_UNABLE_TO_MOVE_REPLACEMENT, both files kept, for good",
        ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT, Never))
        << true << WaitsAll << settled << 'o';
    row("ERROR_UNABLE_TO_MOVE_REPLACEMENT with the old file gone",
        ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT, Never, HalfWay::OldGone))
        << false << 0 << settled << 'n';
    row("ERROR_UNABLE_TO_MOVE_REPLACEMENT, old file gone, no move works",
        WithMoveFault(ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT, Never, HalfWay::OldGone),
                      ERROR_WRITE_FAULT, MoveFault::Any))
        << true << 0 << replacement << 'n';
    row("ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: the new file moved in",
        ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Never, HalfWay::OldAtBackup))
        << false << 0 << settled << 'n';
    row("ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, new file refused: the old one put back",
        WithMoveFault(ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Never, HalfWay::OldAtBackup),
                      ERROR_WRITE_FAULT, MoveFault::Replacement))
        << true << 0 << settled << 'o';
    row("ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, new file held 100 ms",
        WithMoveFault(ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, 100, HalfWay::OldAtBackup),
                      ERROR_SHARING_VIOLATION, MoveFault::Replacement))
        << false << Waits100 << settled << 'n';
    row("ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 and no move works",
        WithMoveFault(ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Never, HalfWay::OldAtBackup),
                      ERROR_WRITE_FAULT, MoveFault::Any))
        << true << 0 << backup << 'o';
    row("any other failure is not waited for", ReplaceFault(ERROR_WRITE_FAULT, Never))
        << true << 0 << settled << 'o';
    row("sharing violation for 100 ms", ReplaceFault(ERROR_SHARING_VIOLATION, 100))
        << false << Waits100 << settled << 'n';
    row("sharing violation that does not pass", ReplaceFault(ERROR_SHARING_VIOLATION, Never))
        << true << WaitsAll << settled << 'o';
    row("lock violation for 100 ms", ReplaceFault(ERROR_LOCK_VIOLATION, 100))
        << false << Waits100 << settled << 'n';
    row("access denied for 100 ms (a file being scanned)", ReplaceFault(ERROR_ACCESS_DENIED, 100))
        << false << Waits100 << settled << 'n';
    row("new file: MoveFileExW fails", MoveFaultOnly(ERROR_WRITE_FAULT, Never), false)
        << true << 0 << settled << '-';
    row("new file: sharing violation for 100 ms", MoveFaultOnly(ERROR_SHARING_VIOLATION, 100),
        false)
        << false << Waits100 << settled << 'n';
    row("new file: sharing violation that does not pass",
        MoveFaultOnly(ERROR_SHARING_VIOLATION, Never), false)
        << true << WaitsAll << settled << '-';
}

void TestIniFileWindows::replacementFaults() {
    QFETCH(Faults, wanted);
    QFETCH(bool, exists);
    QFETCH(bool, reported);
    QFETCH(int, waited);
    QFETCH(QString, leftOver);
    QFETCH(char, result);

    if (exists)
        QVERIFY(WriteBytes(Path(), Stored));
    const SystemCallsRestorer restorer;
    InstallFaults(wanted);
    const std::string path = Native(Path());
    IniFile file(path);
    bool failed = false;
    try {
        file.WriteInteger("Tap", "TapParam", 9);
    } catch (const IniFileError& error) {
        failed = true;
        QCOMPARE(std::string(error.what()), "Unable to write to " + path);
    }
    QCOMPARE(failed, reported);
    QCOMPARE(faults.waitedMs, waited);

    const QByteArray expected = result == 'n'   ? (exists ? WithTapParam9() : "[Tap]\nTapParam=9\n")
                                : result == 'o' ? Stored
                                                : QByteArray();
    const QStringList names = expected.isEmpty() ? QStringList() : QStringList{"tap.ini"};
    if (leftOver.isEmpty()) {
        QCOMPARE(ReadBytes(Path()), expected);
        QCOMPARE(Entries(folder_->path()), names);
    } else {
        QCOMPARE(Entries(folder_->path()), QStringList{leftOver});
        QCOMPARE(ReadBytes(folder_->filePath(leftOver)), expected);
    }
    // The next start, with the fault gone.
    ini::WindowsCalls() = ini::DefaultWindowsCalls();
    QCOMPARE(IniFile(path).ReadInteger("Tap", "TapParam", 6), result == 'n'   ? 9
                                                              : result == 'o' ? 12
                                                                              : 6);
    QCOMPARE(ReadBytes(Path()), expected);
    QCOMPARE(Entries(folder_->path()), names);
}

// The close writes three keys with one IniFile: a failure at one of them keeps the keys before
// it new and the rest as they were, whichever way the save failed, and the waits of all three
// keys together stay within about a second.
void TestIniFileWindows::keysBeforeAFailureKeepTheirNewValues_data() {
    QTest::addColumn<Faults>("wanted");
    QTest::addColumn<int>("failingKey"); // 0 TapParam, 1 Top, 2 Left
    QTest::addColumn<int>("waited");

    Faults scanner = ReplaceFault(ERROR_SHARING_VIOLATION, 700);
    scanner.rearms = true;
    QTest::newRow("each new file held 700 ms: the second runs out of time")
        << scanner << 1 << WaitsAll;
    Faults stuck =
        WithMoveFault(ReplaceFault(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Never, HalfWay::OldAtBackup),
                      ERROR_WRITE_FAULT, MoveFault::Any);
    stuck.cleanSaves = 1;
    QTest::newRow("Top stops half-way and no move works") << stuck << 1 << 0;
    Faults held = ReplaceFault(ERROR_UNABLE_TO_REMOVE_REPLACED, Never);
    held.cleanSaves = 2;
    QTest::newRow("Left: the old file cannot be removed") << held << 2 << WaitsAll;
}

void TestIniFileWindows::keysBeforeAFailureKeepTheirNewValues() {
    QFETCH(Faults, wanted);
    QFETCH(int, failingKey);
    QFETCH(int, waited);

    QVERIFY(WriteBytes(Path(), Stored));
    const SystemCallsRestorer restorer;
    InstallFaults(wanted);
    IniFile file(Native(Path()));
    QVERIFY_THROWS_EXCEPTION(IniFileError, WriteThreeKeys(file, 9, 8, 7));
    QCOMPARE(faults.waitedMs, waited);

    ini::WindowsCalls() = ini::DefaultWindowsCalls();
    const IniFile next(Native(Path()));
    QCOMPARE(next.ReadInteger("Tap", "TapParam", 6), 9);
    QCOMPARE(next.ReadInteger("Layout", "Top", 100), failingKey > 1 ? 8 : -30);
    QCOMPARE(next.ReadInteger("Layout", "Left", 200), 40);
    QVERIFY(ReadBytes(Path()).startsWith("; kept\n"));
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

// What a save killed part-way leaves, as the next start finds it: the old or the new text under
// tap.ini, and nothing else of the save. Process id 999999 runs no program (Windows ids are
// multiples of 4); the files of a program that runs, which may be saving, and names that merely
// look alike are left alone.
void TestIniFileWindows::cutShortSavesAreFinishedOrUndone_data() {
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("temporary");
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("running"); // the files are a running program's

    const QByteArray none;
    const QByteArray partial = "; kept\n[Tap]\nTapPa";
    QTest::newRow("killed before writing a new file")
        << none << QByteArray("") << none << none << false;
    QTest::newRow("killed before moving a new file in")
        << none << WithTapParam9() << none << WithTapParam9() << false;
    QTest::newRow("killed while writing the replacement")
        << Stored << partial << none << Stored << false;
    QTest::newRow("killed between the two renames of ReplaceFileW")
        << none << WithTapParam9() << Stored << WithTapParam9() << false;
    QTest::newRow("killed before the backup was removed")
        << WithTapParam9() << none << Stored << WithTapParam9() << false;
    QTest::newRow("the old file alone under its backup name")
        << none << none << Stored << Stored << false;
    QTest::newRow("a running program's save is left alone")
        << none << WithTapParam9() << Stored << none << true;
}

void TestIniFileWindows::cutShortSavesAreFinishedOrUndone() {
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, temporary);
    QFETCH(QByteArray, backup);
    QFETCH(QByteArray, expected);
    QFETCH(bool, running);

    // A program that runs until its input closes.
    QProcess other;
    if (running) {
        other.start("cmd.exe", {});
        QVERIFY(other.waitForStarted());
    }
    const QString stem = Path() + QString(".%1.0").arg(running ? other.processId() : 999999);
    if (!current.isNull())
        QVERIFY(WriteBytes(Path(), current));
    if (!temporary.isNull())
        QVERIFY(WriteBytes(stem + ".tmp", temporary));
    if (!backup.isNull())
        QVERIFY(WriteBytes(stem + ".bak", backup));
    const QStringList foreign{"tap.ini.1.tmp", "tap.ini.bak", "tap.ini.x.0.tmp"};
    for (const QString& name : foreign)
        QVERIFY(WriteBytes(folder_->filePath(name), "not ours"));

    const IniFile file(Native(Path()));
    QCOMPARE(file.ReadInteger("Tap", "TapParam", 6), expected.isNull()    ? 6
                                                     : expected == Stored ? 12
                                                                          : 9);
    QCOMPARE(ReadBytes(Path()), expected);
    QStringList names = foreign;
    if (!expected.isNull())
        names << "tap.ini";
    if (running)
        names << QFileInfo(stem + ".tmp").fileName() << QFileInfo(stem + ".bak").fileName();
    names.sort();
    QCOMPARE(Entries(folder_->path()), names);
    if (running) {
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished());
    }
}

void TestIniFileWindows::missingFolderGetsNoFile() {
    const std::string path = Native(folder_->filePath("missing/tap.ini"));
    IniFile file(path);
    QVERIFY_THROWS_EXCEPTION(IniFileError, file.WriteInteger("Tap", "TapParam", 7));
    QCOMPARE(Entries(folder_->path()), QStringList{});
}

QTEST_GUILESS_MAIN(TestIniFileWindows)
#include "tst_IniFileWindows.moc"
