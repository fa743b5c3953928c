/*
 * Runs IniFile against real files, links and folders in a temporary folder that init() makes anew
 * for each test and data row. A test first arranges what stands at tap.ini, then reads or writes
 * through IniFile, and last compares raw bytes, permission bits and the folder listing, so that a
 * leftover temporary file shows too. Failures that a disk seldom gives are staged by replacing
 * entries in the table behind ini::SystemCalls(). That table outlives a single test, so a test
 * that changes it has to put the real calls back.
 */
#include "IniFile.h"
#include "IniSystem.h"
#include "IniTestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using initest::Entries;
using initest::ReadBytes;
using initest::WriteBytes;

namespace {

const QByteArray kStored = "; kept\n[Tap]\nTapParam=12\n[Layout]\nTop=-30\nLeft=40\n";

// Puts the real system calls back when a test that replaced some of them ends.
class SystemCallsRestorer {
public:
    SystemCallsRestorer() = default;
    SystemCallsRestorer(const SystemCallsRestorer&) = delete;
    SystemCallsRestorer& operator=(const SystemCallsRestorer&) = delete;
    ~SystemCallsRestorer() { ini::SystemCalls() = ini::DefaultSystemCalls(); }
};

int writesSoFar = 0;

// A disk that takes the first few bytes and then is full.
ssize_t WriteUntilDiskFull(int fd, const void* buffer, size_t count) {
    if (writesSoFar++ == 0) {
        // A short write is legal for write(): asked for 50 bytes, the first call takes 7 and
        // returns 7. The writer therefore has to call again for the other 43, and only that second
        // call meets the full disk.
        return ::write(fd, buffer, count < 7 ? count : 7);
    }
    errno = ENOSPC;
    return -1;
}

ssize_t WriteDiskFull(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

int FsyncFails(int) {
    errno = EIO;
    return -1;
}

int FchmodFails(int, mode_t) {
    errno = EPERM;
    return -1;
}

int RenameFails(const char*, const char*) {
    errno = EIO;
    return -1;
}

// Three separate saves, not one. Their order decides the layout of a new file, which
// createsNewFileInWriteOrder() compares byte for byte.
void WriteThreeKeys(IniFile& file, int tapParam, int top, int left) {
    file.WriteInteger("Tap", "TapParam", tapParam);
    file.WriteInteger("Layout", "Top", top);
    file.WriteInteger("Layout", "Left", left);
}

// Runs the write as uid/gid 65534 (nobody) in a child, since root writes to any folder.
// Returns the child's verdict: 0 the exact error, 1 no error, 2 another text, 3 unreachable.
int WriteAsNobody(const QString& path, const QString& folder) {
    const std::string file = path.toStdString();
    const std::string directory = folder.toStdString();
    // Giving up root cannot be undone within a process, so it happens in a child and the test
    // process keeps its rights.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first: once the user id is no longer 0, setgid() would be refused. When
        // the tests don't run as root, the child keeps the current user, whom the folder's missing
        // write bit already stops.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(3);
        }
        // Search permission on the folder is tested first, because a closed parent folder would
        // also make the write fail, and the test would then pass for the wrong reason.
        if (::access(directory.c_str(), X_OK) != 0) {
            ::_exit(3);
        }
        // The outcomes below leave through ::_exit(), which skips destructors and exit handlers. A
        // normal return would let the child carry on with the parent's test run and delete the
        // temporary folder that the parent still uses.
        try {
            IniFile(file).WriteInteger("Tap", "TapParam", 7);
        } catch (const IniFileError& error) {
            ::_exit(std::string(error.what()) == "Unable to write to " + file ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code; 5 is none of the verdicts, so the comparison
    // with 0 in the test fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 5;
}

} // namespace

// The settings file on disk: reading with defaults, one-key updates that keep everything
// else, and saves that fail cleanly.
class TestIniFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readsStoredOrDefaults_data();
    void readsStoredOrDefaults();
    void keepsForeignContent_data();
    void keepsForeignContent();
    void createsNewFileInWriteOrder();
    void keepsPermissions();
    void updatesLinkTarget();
    void createsDanglingLinkTarget();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void failsInFolderNotWritable();
    void settingsFileBesideExecutable();

private:
    QString Path() const { return folder_->filePath("tap.ini"); }
    // Destroying the QTemporaryDir removes the folder with its content, so nothing passes from one
    // test to the next.
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestIniFile::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

enum class Setup { Missing, Content, Directory, DanglingLink, ReadOnly };

void TestIniFile::readsStoredOrDefaults_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("tapParam");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");

    // Fills the first two columns and hands back the row, so that each call below streams the
    // three expected numbers in column order: TapParam, Top, Left.
    const auto row = [](const char* tag, Setup setup, const QByteArray& content) -> QTestData& {
        return QTest::newRow(tag) << static_cast<int>(setup) << content;
    };
    row("no file gives the defaults", Setup::Missing, {}) << 6 << 100 << 200;
    row("a directory gives the defaults", Setup::Directory, {}) << 6 << 100 << 200;
    row("a dangling link gives the defaults", Setup::DanglingLink, {}) << 6 << 100 << 200;
    row("all three keys", Setup::Content, kStored) << 12 << -30 << 40;
    row("a read-only file is still read", Setup::ReadOnly, kStored) << 12 << -30 << 40;
    row("Tap section only", Setup::Content, "[Tap]\nTapParam=30\n") << 30 << 100 << 200;
    row("Layout section only", Setup::Content, "[Layout]\nTop=7\nLeft=-8\n") << 6 << 7 << -8;
    // Each key is judged alone: "12abc" is no number and gives the default 6, $FFFFFFFF is
    // hexadecimal with all 32 bits set and reads as -1, and 0x10 reads as 16.
    row("an unusable key falls back alone", Setup::Content,
        "[Tap]\nTapParam=12abc\n[Layout]\nTop=$FFFFFFFF\nLeft=0x10\n")
        << 6 << -1 << 16;
    // The length 11 is given because the data holds zero bytes; without it the array would end at
    // the first of them.
    row("random bytes give the defaults", Setup::Content,
        QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11))
        << 6 << 100 << 200;
}

void TestIniFile::readsStoredOrDefaults() {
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
    case Setup::DanglingLink:
        QVERIFY(QFile::link(folder_->filePath("nowhere.ini"), Path()));
        break;
    case Setup::Content:
    case Setup::ReadOnly:
        QVERIFY(WriteBytes(Path(), content));
        QVERIFY(::chmod(Path().toLocal8Bit().constData(),
                        setup == static_cast<int>(Setup::ReadOnly) ? 0444 : 0644) == 0);
        break;
    }
    const IniFile file(Path().toStdString());
    // The defaults 6, 100 and 200 are the numbers that the rows expect wherever a key is missing
    // or unusable.
    QCOMPARE(file.ReadInteger("Tap", "TapParam", 6), tapParam);
    QCOMPARE(file.ReadInteger("Layout", "Top", 100), top);
    QCOMPARE(file.ReadInteger("Layout", "Left", 200), left);
}

void TestIniFile::keepsForeignContent_data() {
    QTest::addColumn<QString>("fixture");
    for (const char* name :
         {"foreign-crlf-bom", "no-layout-no-final-newline", "repeated-sections-and-keys"}) {
        // The row holds the path without its suffix: ".ini" is the file to change and ".ref" the
        // exact bytes expected afterwards.
        QTest::newRow(name) << QString(INI_TEST_DATA_DIR "/") + name;
    }
}

void TestIniFile::keepsForeignContent() {
    QFETCH(QString, fixture);
    // QFile::copy() carries the permission bits along, so a fixture has to be writable by its
    // owner for the saves to succeed.
    QVERIFY(QFile::copy(fixture + ".ini", Path()));
    IniFile file(Path().toStdString());
    WriteThreeKeys(file, 24, -1080, 1930);
    QCOMPARE(ReadBytes(Path()), ReadBytes(fixture + ".ref"));
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

void TestIniFile::createsNewFileInWriteOrder() {
    // Fixes the mask so that the mode of a new file is known: 0666 without 022 is 0644. The old
    // mask returns before the first comparison, since a failing QCOMPARE leaves the function at
    // once.
    const mode_t oldMask = ::umask(022);
    IniFile file(Path().toStdString());
    WriteThreeKeys(file, 6, 100, 200);
    ::umask(oldMask);
    QCOMPARE(ReadBytes(Path()), QByteArray("[Tap]\nTapParam=6\n[Layout]\nTop=100\nLeft=200\n"));
    struct stat status {};
    QCOMPARE(::stat(Path().toLocal8Bit().constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, 0644u);
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

void TestIniFile::keepsPermissions() {
    QVERIFY(WriteBytes(Path(), kStored));
    // 0620 has a group write bit that a usual mask of 022 would strip, leaving 0600. The mode thus
    // survives only if the save sets it explicitly on the file.
    QCOMPARE(::chmod(Path().toLocal8Bit().constData(), 0620), 0);
    IniFile file(Path().toStdString());
    file.WriteInteger("Tap", "TapParam", 9);
    struct stat status {};
    QCOMPARE(::stat(Path().toLocal8Bit().constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, 0620u);
    QCOMPARE(file.ReadInteger("Tap", "TapParam", 6), 9);
}

void TestIniFile::updatesLinkTarget() {
    QVERIFY(QDir(folder_->path()).mkdir("real"));
    const QString target = folder_->filePath("real/settings.ini");
    QVERIFY(WriteBytes(target, kStored));
    // The link text is relative and counts from the folder of the link, not from the working
    // directory, so the writer has to resolve it that way.
    QVERIFY(QFile::link("real/settings.ini", Path()));
    IniFile file(Path().toStdString());
    file.WriteInteger("Layout", "Top", 55);
    // A rename onto the link's own path would put a plain file in its place, so the save has to
    // work on the target.
    QVERIFY(QFileInfo(Path()).isSymLink());
    QCOMPARE(ReadBytes(target), QByteArray(kStored).replace("Top=-30", "Top=55"));
    QCOMPARE(Entries(folder_->filePath("real")), QStringList{"settings.ini"});
}

void TestIniFile::createsDanglingLinkTarget() {
    QVERIFY(QFile::link("created.ini", Path()));
    IniFile file(Path().toStdString());
    file.WriteInteger("Tap", "TapParam", 6);
    QVERIFY(QFileInfo(Path()).isSymLink());
    QCOMPARE(ReadBytes(folder_->filePath("created.ini")), QByteArray("[Tap]\nTapParam=6\n"));
}

// The first two faults are states on disk, the others replaced system calls. The enum is scoped,
// so its RenameFails does not clash with the function of that name.
enum class Fault {
    NoWriteBits,
    Directory,
    DiskFullPartWay,
    DiskFull,
    FlushFails,
    ModeFails,
    RenameFails
};

void TestIniFile::failedSaveChangesNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("file without write bits") << static_cast<int>(Fault::NoWriteBits);
    QTest::newRow("path is a directory") << static_cast<int>(Fault::Directory);
    QTest::newRow("disk full part-way") << static_cast<int>(Fault::DiskFullPartWay);
    QTest::newRow("disk full at the first byte") << static_cast<int>(Fault::DiskFull);
    QTest::newRow("flush fails") << static_cast<int>(Fault::FlushFails);
    QTest::newRow("permissions cannot be set") << static_cast<int>(Fault::ModeFails);
    QTest::newRow("rename fails") << static_cast<int>(Fault::RenameFails);
}

void TestIniFile::failedSaveChangesNothing() {
    QFETCH(int, fault);
    // Declared before any call is replaced: QCOMPARE and QFAIL return early, and the destructor
    // restores the table on those paths too.
    const SystemCallsRestorer restorer;
    ini::SystemCallTable& calls = ini::SystemCalls();
    writesSoFar = 0;
    if (static_cast<Fault>(fault) == Fault::Directory) {
        QVERIFY(QDir(folder_->path()).mkpath("tap.ini/inside"));
    } else {
        QVERIFY(WriteBytes(Path(), kStored));
    }
    switch (static_cast<Fault>(fault)) {
    case Fault::NoWriteBits:
        // Renaming over a file asks for write permission on the folder only, so a save by rename
        // has to look at the file's own bits to refuse here. Root is expected to be refused as
        // well.
        QCOMPARE(::chmod(Path().toLocal8Bit().constData(), 0444), 0);
        break;
    case Fault::Directory:
        break;
    case Fault::DiskFullPartWay:
        calls.write = WriteUntilDiskFull;
        break;
    case Fault::DiskFull:
        calls.write = WriteDiskFull;
        break;
    case Fault::FlushFails:
        calls.fsync = FsyncFails;
        break;
    case Fault::ModeFails:
        calls.fchmod = FchmodFails;
        break;
    case Fault::RenameFails:
        calls.rename = RenameFails;
        break;
    }
    // Taken after the setup and before the save, so any difference later comes from the save
    // itself.
    const QStringList entriesBefore = Entries(folder_->path());
    const std::string path = Path().toStdString();
    IniFile file(path);
    try {
        file.WriteInteger("Tap", "TapParam", 7);
        QFAIL("the save reported success");
    } catch (const IniFileError& error) {
        // The text is the same for every fault and names the path as it was given to IniFile.
        QCOMPARE(std::string(error.what()), "Unable to write to " + path);
    }
    QCOMPARE(Entries(folder_->path()), entriesBefore);
    if (static_cast<Fault>(fault) == Fault::Directory) {
        QVERIFY(QFileInfo(Path()).isDir());
        QCOMPARE(Entries(Path()), QStringList{"inside"});
    } else {
        QCOMPARE(ReadBytes(Path()), kStored);
    }
}

void TestIniFile::failsInFolderNotWritable() {
    const QString folder = folder_->path();
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0555), 0);
    const int verdict = WriteAsNobody(Path(), folder);
    // Write permission comes back before the verdict is looked at, because a skip or failed
    // comparison returns, and the folder could then not be emptied.
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0700), 0);
    if (verdict == 3) {
        QSKIP("the temporary folder cannot be reached by uid 65534");
    }
    QCOMPARE(verdict, 0);
    QCOMPARE(Entries(folder), QStringList{});
}

void TestIniFile::settingsFileBesideExecutable() {
    // applicationDirPath() needs an application object, which QTEST_GUILESS_MAIN creates as a
    // QCoreApplication.
    const QString expected = QCoreApplication::applicationDirPath() + "/tap.ini";
    QCOMPARE(QString::fromStdString(SettingsFilePath()), expected);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
