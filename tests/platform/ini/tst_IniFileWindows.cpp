// The settings file on disk on Windows: reading with defaults, one-key updates that keep
// everything else (attributes included), Unicode folders, and saves that fail cleanly. The
// POSIX counterpart is tst_IniFile.
#include "IniFile.h"
#include "IniSystemFakes.h"
#include "IniTestFiles.h"
#include "IniText.h"
#include "SaveFileName.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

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

// The clock of the save's budget, moved only by the counted sleeps.
ULONGLONG WINAPI CountedClock() {
    return static_cast<ULONGLONG>(faults.waitedMs);
}

void InstallFaults(const Faults& wanted) {
    faults = wanted;
    ini::WindowsCallTable& calls = ini::WindowsCalls();
    calls.replaceFile = FaultyReplace;
    calls.moveFileEx = FaultyMove;
    calls.sleep = CountedSleep;
    calls.tickCount = CountedClock;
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
    void newSaveAvoidsTheStemOfAWaitingBackup();
    void racingFirstSavesBothSave();
    void slowDiskCloseTime_data();
    void slowDiskCloseTime();
    void longPathSavedAndReadBack();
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
    QTest::addColumn<QString>("leftOver"); // the suffix of the save's file that holds the text
                                           // until the next read
    QTest::addColumn<char>("result");      // o the old text, n the new one, - no file

    const auto row = [](const char* tag, const Faults& wanted, bool exists = true) -> QTestData& {
        return QTest::newRow(tag) << wanted << exists;
    };
    const QString settled;
    const QString backup = ".bak";
    const QString replacement = ".tmp";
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
        const QStringList entries = Entries(folder_->path());
        QCOMPARE(entries.size(), 1);
        QVERIFY2(entries[0].startsWith("tap.ini.ritmova-save.") && entries[0].endsWith(leftOver),
                 qPrintable(entries[0]));
        QCOMPARE(ReadBytes(folder_->filePath(entries[0])), expected);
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

namespace {

std::uint64_t Ticks(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// A process as a save's file names record it: its id and start time.
ini::Saver SaverOf(HANDLE process, DWORD id) {
    FILETIME creation{}, exit{}, kernel{}, user{};
    ::GetProcessTimes(process, &creation, &exit, &kernel, &user);
    return {id, Ticks(creation)};
}

ini::Saver Now(DWORD id) {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    return {id, Ticks(now)};
}

QByteArray Bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// text with TapParam set as a save of it writes it.
QByteArray WithTapParam(const QByteArray& text, int value) {
    return Bytes(ini::WithValue(text.toStdString(), "Tap", "TapParam", std::to_string(value)));
}

// Which process the save's files are said to come from, and how the next start sees it.
enum class Owner {
    Dead,                // an id that runs no process
    Running,             // a running program, its start time as recorded
    ReusedId,            // a running program's id, another start time: the id was given again
    OtherUserSinceBoot,  // the id is another user's process, which does not tell its start
    OtherUserBeforeBoot, // the same, the saver having started before the system did
};

DWORD deniedProcess = 0; // OpenProcess says "access denied" for this id

HANDLE WINAPI OpenProcessOfAnotherUser(DWORD access, BOOL inherit, DWORD id) {
    if (id == deniedProcess) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return ::OpenProcess(access, inherit, id);
}

std::wstring refusedSource; // MoveFileExW refuses to move this file, as for another user's file

BOOL WINAPI MoveRefusingOne(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (!refusedSource.empty() && QFileInfo(QString::fromWCharArray(from)).fileName() ==
                                      QString::fromStdWString(refusedSource)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::MoveFileExW(from, to, flags);
}

// A file opened without delete sharing: it can be neither moved nor deleted while open, as a
// scanner or a sync client holds it.
class Holder {
public:
    void Hold(const QString& path) {
        handle_ =
            ::CreateFileW(Wide(QDir::toNativeSeparators(path)), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held())
            ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
    }
    ~Holder() { Release(); }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

bool MakeOlder(const QString& path, int hours) {
    const HANDLE file = ::CreateFileW(Wide(QDir::toNativeSeparators(path)), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME time{};
    ::GetSystemTimeAsFileTime(&time);
    const std::uint64_t older = Ticks(time) - std::uint64_t(hours) * 3600 * 10000000;
    time = {static_cast<DWORD>(older), static_cast<DWORD>(older >> 32)};
    const bool done = file != INVALID_HANDLE_VALUE && ::SetFileTime(file, nullptr, nullptr, &time);
    ::CloseHandle(file);
    return done;
}

} // namespace

Q_DECLARE_METATYPE(Owner)

// What a save killed part-way leaves, as the next start finds it, and the save after it. The
// next start reads the newest whole text (the file, or a save's file that holds its whole text
// when there is none) and moves it in where it may; the save after it saves over that text.
// No file is removed before tap.ini stands, a torn replacement is never moved in, the files of
// a save that may still run are left alone, and hand-made files with names alike
// (tap.ini.20241217.1.bak...) are never touched. Process id 999999 runs no program (Windows ids
// are multiples of 4).
void TestIniFileWindows::cutShortSavesAreFinishedOrUndone_data() {
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("temporary");
    QTest::addColumn<bool>("torn"); // the temporary file holds less than its name says
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<bool>("held");    // the chosen save's file held open, not to be moved
    QTest::addColumn<bool>("refused"); // moves of the save's files refused (another user's)
    QTest::addColumn<int>("read");     // TapParam as the next start reads it
    QTest::addColumn<QStringList>("afterRead");
    QTest::addColumn<QByteArray>("savedOver"); // the text that the next save changes
    QTest::addColumn<QStringList>("afterSave");

    const QByteArray none;
    const QByteArray partial = "; kept\n[Tap]\nTapPa";
    const QByteArray newer = WithTapParam9();
    const QStringList file{"tap.ini"};
    const QStringList pair{"bak", "tap.ini", "tmp"};
    const QStringList fileAndTemporary{"tap.ini", "tmp"};
    const auto row = [](const char* tag, const QByteArray& current, const QByteArray& temporary,
                        bool torn, const QByteArray& backup, Owner owner = Owner::Dead,
                        bool held = false, bool refused = false) -> QTestData& {
        return QTest::newRow(tag) << current << temporary << torn << backup << owner << held
                                  << refused;
    };
    row("killed before writing a new file", none, "", true, none)
        << 6 << QStringList{"tmp"} << none << file;
    row("killed before moving a new file in", none, newer, false, none)
        << 9 << file << newer << file;
    row("killed while writing the replacement", Stored, partial, true, none)
        << 12 << file << Stored << file;
    row("a torn replacement beside its backup is never moved in", none, partial, true, Stored)
        << 12 << file << Stored << file;
    row("killed between the two renames of ReplaceFileW", none, newer, false, Stored)
        << 9 << file << newer << file;
    row("killed before the backup was removed", newer, none, false, Stored)
        << 9 << file << newer << file;
    row("the old file alone under its backup name", none, none, false, Stored)
        << 12 << file << Stored << file;
    row("a running program's save: read, saved over, left alone", none, newer, false, Stored,
        Owner::Running)
        << 9 << QStringList{"bak", "tmp"} << newer << pair;
    row("held by a scanner: read, saved over, left", none, newer, false, Stored, Owner::Dead, true)
        << 9 << QStringList{"bak", "tmp"} << newer << fileAndTemporary;
    row("another user's files that may not be moved: read, saved over, left", none, newer, false,
        none, Owner::Dead, false, true)
        << 9 << QStringList{"tmp"} << newer << fileAndTemporary;
    row("a dead saver's id given to a running program", none, newer, false, Stored, Owner::ReusedId)
        << 9 << file << newer << file;
    row("the id now another user's, the saver from before the boot", none, newer, false, Stored,
        Owner::OtherUserBeforeBoot)
        << 9 << file << newer << file;
    row("the id another user's since the boot: read, saved over, left", none, newer, false, Stored,
        Owner::OtherUserSinceBoot)
        << 9 << QStringList{"bak", "tmp"} << newer << pair;
}

void TestIniFileWindows::cutShortSavesAreFinishedOrUndone() {
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, temporary);
    QFETCH(bool, torn);
    QFETCH(QByteArray, backup);
    QFETCH(Owner, owner);
    QFETCH(bool, held);
    QFETCH(bool, refused);
    QFETCH(int, read);
    QFETCH(QStringList, afterRead);
    QFETCH(QByteArray, savedOver);
    QFETCH(QStringList, afterSave);

    const SystemCallsRestorer restorer;
    // A program that runs until its input closes.
    QProcess other;
    ini::Saver saver{999999, 1};
    if (owner == Owner::Running || owner == Owner::ReusedId) {
        other.start("cmd.exe", {});
        QVERIFY(other.waitForStarted());
        const DWORD id = static_cast<DWORD>(other.processId());
        const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        QVERIFY(process != nullptr);
        saver = SaverOf(process, id);
        ::CloseHandle(process);
        QVERIFY(saver.started != 0);
        if (owner == Owner::ReusedId)
            saver.started -= 10000000; // a second earlier: another process had the id
    }
    if (owner == Owner::OtherUserSinceBoot || owner == Owner::OtherUserBeforeBoot) {
        deniedProcess = 999996;
        saver =
            owner == Owner::OtherUserSinceBoot ? Now(deniedProcess) : ini::Saver{deniedProcess, 1};
        ini::WindowsCalls().openProcess = OpenProcessOfAnotherUser;
    }
    const QByteArray intended = torn ? WithTapParam9() : temporary;
    const QString stem =
        QString::fromStdString(ini::SaveStem("tap.ini", saver, intended.toStdString(), "c0ffee42"));
    const QMap<QString, QString> names{
        {"tap.ini", "tap.ini"}, {"tmp", stem + ".tmp"}, {"bak", stem + ".bak"}};
    if (!backup.isNull()) {
        QVERIFY(WriteBytes(folder_->filePath(names["bak"]), backup));
        QVERIFY(MakeOlder(folder_->filePath(names["bak"]), 1)); // the old file's time
    }
    if (!temporary.isNull())
        QVERIFY(WriteBytes(folder_->filePath(names["tmp"]), temporary));
    if (!current.isNull())
        QVERIFY(WriteBytes(Path(), current));
    const QStringList foreign{"tap.ini.1.1.bak", "tap.ini.2024.7.tmp", "tap.ini.20241217.1.bak",
                              "tap.ini.bak", "tap.ini.x.0.tmp"};
    for (const QString& name : foreign)
        QVERIFY(WriteBytes(folder_->filePath(name), Stored));
    Holder holder;
    if (held) {
        holder.Hold(folder_->filePath(names["tmp"]));
        QVERIFY(holder.Held());
    }
    // Another user's file, which this user may read but neither move nor delete.
    const std::wstring refusedFile =
        QDir::toNativeSeparators(folder_->filePath(names["tmp"])).toStdWString();
    if (refused) {
        refusedSource = names["tmp"].toStdWString();
        ini::WindowsCalls().moveFileEx = MoveRefusingOne;
        QVERIFY(::SetFileAttributesW(refusedFile.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    const auto entries = [&](const QStringList& labels) {
        QStringList expected = foreign;
        for (const QString& label : labels)
            expected << names[label];
        expected.sort();
        return expected;
    };

    // The next start.
    const std::string path = Native(Path());
    IniFile file(path);
    QCOMPARE(file.ReadInteger("Tap", "TapParam", 6), read);
    QCOMPARE(Entries(folder_->path()), entries(afterRead));
    // Its close.
    file.WriteInteger("Tap", "TapParam", 5);
    QCOMPARE(ReadBytes(Path()), WithTapParam(savedOver, 5));
    QCOMPARE(Entries(folder_->path()), entries(afterSave));
    for (const QString& name : foreign)
        QCOMPARE(ReadBytes(folder_->filePath(name)), Stored);
    if (!temporary.isNull() && afterSave.contains("tmp"))
        QCOMPARE(ReadBytes(folder_->filePath(names["tmp"])), temporary);
    if (!backup.isNull() && afterSave.contains("bak"))
        QCOMPARE(ReadBytes(folder_->filePath(names["bak"])), backup);

    holder.Release();
    refusedSource.clear();
    ::SetFileAttributesW(refusedFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    deniedProcess = 0;
    if (owner == Owner::Running) {
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished());
        // Once the program has ended, its files go at the next start.
        ini::WindowsCalls() = ini::DefaultWindowsCalls();
        QCOMPARE(IniFile(path).ReadInteger("Tap", "TapParam", 6), 5);
        QCOMPARE(Entries(folder_->path()), entries(QStringList{"tap.ini"}));
    } else if (other.state() != QProcess::NotRunning) {
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished());
    }
}

namespace {

unsigned nextRandom = 0;
unsigned CountingRandom() {
    return ++nextRandom;
}

std::vector<std::wstring> movedFrom; // the files moved, in order

BOOL WINAPI RecordedMove(LPCWSTR from, LPCWSTR to, DWORD flags) {
    movedFrom.push_back(QFileInfo(QString::fromWCharArray(from)).fileName().toStdWString());
    return ::MoveFileExW(from, to, flags);
}

} // namespace

// A save's new replacement never takes the stem of a backup that waits beside it (held here, so
// that it cannot be put back): the pair would look like one save's.
void TestIniFileWindows::newSaveAvoidsTheStemOfAWaitingBackup() {
    const SystemCallsRestorer restorer;
    const QByteArray saved = WithTapParam(Stored, 5);
    const ini::Saver self = SaverOf(::GetCurrentProcess(), ::GetCurrentProcessId());
    const auto stem = [&](const char* random) {
        return QString::fromStdString(ini::SaveStem("tap.ini", self, saved.toStdString(), random));
    };
    const QString waiting = stem("00000001") + ".bak";
    QVERIFY(WriteBytes(folder_->filePath(waiting), Stored));
    Holder holder;
    holder.Hold(folder_->filePath(waiting));
    QVERIFY(holder.Held());
    nextRandom = 0;
    movedFrom.clear();
    ini::WindowsCalls().randomNumber = CountingRandom;
    ini::WindowsCalls().moveFileEx = RecordedMove;

    IniFile file(Native(Path()));
    QCOMPARE(file.ReadInteger("Tap", "TapParam", 6), 12);
    file.WriteInteger("Tap", "TapParam", 5);
    QCOMPARE(ReadBytes(Path()), saved);
    QCOMPARE(ReadBytes(folder_->filePath(waiting)), Stored);
    QCOMPARE(Entries(folder_->path()), QStringList({"tap.ini", waiting}));
    QVERIFY(!movedFrom.empty());
    QCOMPARE(QString::fromStdWString(movedFrom.back()), stem("00000002") + ".tmp");
}

namespace {

QByteArray racingText; // what the other program's first save puts in place

// The other program's first save gets its file in between our look and our move.
BOOL WINAPI MoveAfterAnotherFirstSave(LPCWSTR from, LPCWSTR to, DWORD flags) {
    const QString target = QString::fromWCharArray(to);
    if (!racingText.isNull() && target.endsWith("tap.ini")) {
        WriteBytes(QDir::fromNativeSeparators(target.mid(target.indexOf(':') - 1)), racingText);
        racingText.clear();
    }
    return ::MoveFileExW(from, to, flags);
}

} // namespace

// Two programs closing at once on a first run: the one whose move finds the other's new file
// saves over it, keeping the other's keys, instead of reporting an error.
void TestIniFileWindows::racingFirstSavesBothSave() {
    const SystemCallsRestorer restorer;
    racingText = Stored;
    ini::WindowsCalls().moveFileEx = MoveAfterAnotherFirstSave;
    IniFile file(Native(Path()));
    try {
        file.WriteInteger("Tap", "TapParam", 9);
    } catch (const IniFileError& error) {
        QFAIL(error.what());
    }
    QVERIFY(racingText.isNull()); // the race happened
    QCOMPARE(ReadBytes(Path()), WithTapParam9());
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

namespace {

int writesSoFar = 0;
constexpr int SlowWriteMs = 300;

// A slow disk (a USB stick): every write takes 300 ms.
BOOL WINAPI SlowWrite(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                      LPOVERLAPPED overlapped) {
    ++writesSoFar;
    ::Sleep(SlowWriteMs);
    return ::WriteFile(file, buffer, count, written, overlapped);
}

} // namespace

// The whole close, writes included, on a slow disk, in real time: a file held throughout gives
// the error after about a second, with the replacement written once and swapped in again; a
// file not held is saved with one write per key.
void TestIniFileWindows::slowDiskCloseTime_data() {
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("writes");
    QTest::newRow("held throughout: the error within about a second") << true << 1;
    QTest::newRow("not held: three keys, three writes") << false << 3;
}

void TestIniFileWindows::slowDiskCloseTime() {
    QFETCH(bool, held);
    QFETCH(int, writes);
    QVERIFY(WriteBytes(Path(), Stored));
    const SystemCallsRestorer restorer;
    writesSoFar = 0;
    ini::WindowsCalls().writeFile = SlowWrite;
    Holder holder;
    if (held) {
        holder.Hold(Path());
        QVERIFY(holder.Held());
    }
    QElapsedTimer clock;
    clock.start();
    IniFile file(Native(Path()));
    bool failed = false;
    try {
        WriteThreeKeys(file, 9, 8, 7);
    } catch (const IniFileError&) {
        failed = true;
    }
    const qint64 elapsed = clock.elapsed();
    qInfo("close with %d ms writes, file %s: %lld ms, %d writes, %s", SlowWriteMs,
          held ? "held" : "free", static_cast<long long>(elapsed), writesSoFar,
          failed ? "error" : "saved");
    QCOMPARE(failed, held);
    QCOMPARE(writesSoFar, writes);
    // About a second, and at most one slow write and one wait beyond it.
    QVERIFY2(elapsed < 1000 + SlowWriteMs + 250, qPrintable(QString::number(elapsed)));
    holder.Release();
    QCOMPARE(ReadBytes(Path()),
             held ? Stored : QByteArray("; kept\n[Tap]\nTapParam=9\n[Layout]\nTop=8\nLeft=7\n"));
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

namespace {

std::wstring Extended(const QString& path) {
    return L"\\\\?\\" + QDir::toNativeSeparators(path).toStdWString();
}

} // namespace

// A tap.ini whose path has 300 characters (a program kept deep in a folder tree) is saved and
// read back: a save's own names are longer still.
void TestIniFileWindows::longPathSavedAndReadBack() {
    QString folder = folder_->path();
    QStringList made;
    const int folderLength = 300 - static_cast<int>(sizeof "/tap.ini" - 1);
    while (folder.size() < folderLength) {
        const int room = folderLength - static_cast<int>(folder.size());
        folder += "/" + QString(room > 61 ? (room == 62 ? 59 : 60) : room - 1, QChar('d'));
        made << folder;
        QVERIFY(::CreateDirectoryW(Extended(folder).c_str(), nullptr));
    }
    const QString path = folder + "/tap.ini";
    QCOMPARE(path.size(), 300);
    {
        IniFile file(Native(path));
        WriteThreeKeys(file, 9, 8, 7);
        file.WriteInteger("Layout", "Left", 6);
        QCOMPARE(IniFile(Native(path)).ReadInteger("Tap", "TapParam", 0), 9);
        QCOMPARE(IniFile(Native(path)).ReadInteger("Layout", "Left", 0), 6);
    }
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW((Extended(folder) + L"\\*").c_str(), &entry);
    QVERIFY(search != INVALID_HANDLE_VALUE);
    QStringList names;
    do {
        names << QString::fromWCharArray(entry.cFileName);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    names.sort();
    QCOMPARE(names, QStringList({".", "..", "tap.ini"}));
    QVERIFY(::DeleteFileW(Extended(path).c_str()));
    while (!made.isEmpty())
        QVERIFY(::RemoveDirectoryW(Extended(made.takeLast()).c_str()));
}

void TestIniFileWindows::missingFolderGetsNoFile() {
    const std::string path = Native(folder_->filePath("missing/tap.ini"));
    IniFile file(path);
    QVERIFY_THROWS_EXCEPTION(IniFileError, file.WriteInteger("Tap", "TapParam", 7));
    QCOMPARE(Entries(folder_->path()), QStringList{});
}

QTEST_GUILESS_MAIN(TestIniFileWindows)
#include "tst_IniFileWindows.moc"
