// The settings file on disk on Windows: reading with defaults, one-key updates that keep
// everything else (attributes included), Unicode folders, and saves that fail cleanly. The
// POSIX counterpart is tst_IniFile.
#include "IniFile.h"
#include "IniSystemFakes.h"
#include "IniTestFiles.h"

#include <QDir>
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

BOOL WINAPI ReplaceRefused(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
    ::SetLastError(ERROR_UNABLE_TO_REMOVE_REPLACED);
    return FALSE;
}

BOOL WINAPI MoveRefused(LPCWSTR, LPCWSTR, DWORD) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// ReplaceFileW's half-way failure: the old file is gone, the new one keeps its temporary name.
BOOL WINAPI ReplaceStopsHalfWay(LPCWSTR replaced, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
    ::DeleteFileW(replaced);
    ::SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    return FALSE;
}

} // namespace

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
    void finishesAReplacementStoppedHalfWay();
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

void TestIniFileWindows::finishesAReplacementStoppedHalfWay() {
    QVERIFY(WriteBytes(Path(), Stored));
    const SystemCallsRestorer restorer;
    ini::WindowsCalls().replaceFile = ReplaceStopsHalfWay;
    IniFile file(Native(Path()));
    file.WriteInteger("Tap", "TapParam", 9);
    QCOMPARE(ReadBytes(Path()), QByteArray(Stored).replace("TapParam=12", "TapParam=9"));
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

enum class Fault { ReadOnly, Directory, DiskFull, FlushFails, ReplaceRefused, NewFileMoveRefused };

void TestIniFileWindows::failedSaveChangesNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("read-only file") << static_cast<int>(Fault::ReadOnly);
    QTest::newRow("path is a directory") << static_cast<int>(Fault::Directory);
    QTest::newRow("disk full at the first byte") << static_cast<int>(Fault::DiskFull);
    QTest::newRow("flush fails") << static_cast<int>(Fault::FlushFails);
    QTest::newRow("replacement refused") << static_cast<int>(Fault::ReplaceRefused);
    QTest::newRow("new file: move refused") << static_cast<int>(Fault::NewFileMoveRefused);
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
    case Fault::ReplaceRefused:
        QVERIFY(WriteBytes(Path(), Stored));
        calls.replaceFile = ReplaceRefused;
        break;
    case Fault::NewFileMoveRefused:
        calls.moveFileEx = MoveRefused;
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
    else if (static_cast<Fault>(fault) != Fault::NewFileMoveRefused)
        QCOMPARE(ReadBytes(Path()), Stored);
}

void TestIniFileWindows::missingFolderGetsNoFile() {
    const std::string path = Native(folder_->filePath("missing/tap.ini"));
    IniFile file(path);
    QVERIFY_THROWS_EXCEPTION(IniFileError, file.WriteInteger("Tap", "TapParam", 7));
    QCOMPARE(Entries(folder_->path()), QStringList{});
}

QTEST_GUILESS_MAIN(TestIniFileWindows)
#include "tst_IniFileWindows.moc"
