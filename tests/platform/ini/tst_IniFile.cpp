/*
 * Runs IniFile against real files in a temporary folder and checks what each save leaves: the
 * bytes, inode, owner, mode and the folder's entries. Most tests are tables, where a _data method
 * adds the rows and the method of the same name runs once for each. init gives every run a new
 * folder, and cleanup puts the real system calls back into the shared table. PrepareRoute and the
 * tests put the fakes below into that table to steer a save to one route or to fail one step of
 * it. Tests of an ordinary user's rights fork a child that gives up root and answers by its exit
 * status.
 */
#include "IniFile.h"
#include "IniSystemFakes.h"
#include "IniTestFiles.h"
#include "IniText.h"
#include "SaveFileName.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using initest::Entries;
using initest::MkostempRefused;
using initest::ReadBytes;
using initest::SystemCallsRestorer;
using initest::WriteBytes;
using initest::WriteThreeKeys;

// QSKIP keeps a second parameter, the skip mode of Qt 4, as "...": each skip below gives it an
// empty argument, since ISO C++17 wants one for it and Clang's -Wpedantic says so.

namespace {

// 50 bytes long. TapParam=7 makes it 49 and TapParam=123456 makes it 54, which is how the fault
// rows choose between a shrinking and a growing save. The values differ from the defaults the
// tests pass, so a read shows where its number came from.
const QByteArray Stored = "; kept\n[Tap]\nTapParam=12\n[Layout]\nTop=-30\nLeft=40\n";

// Shared by the two fakes that count their calls. A row that uses them must start from 0, or its
// first write would already be treated as a later one.
int writesSoFar = 0;

// A disk that takes the first few bytes and then is full.
ssize_t WriteUntilDiskFull(int fd, const void* buffer, size_t count) {
    // A short write that succeeds: the caller gets at most 7 as the result, has to go on with the
    // rest, and meets the full disk on that second call.
    if (writesSoFar++ == 0) {
        return ::write(fd, buffer, count < 7 ? count : 7);
    }
    errno = ENOSPC;
    return -1;
}

// Refuses from the first call, so the save fails before one byte of the new text is in any file.
ssize_t WriteDiskFull(int, const void*, size_t) {
    errno = ENOSPC;
    return -1;
}

// Fails after the writes have succeeded, so a save that ignored the result of the flush would
// wrongly report success.
int FsyncFails(int) {
    errno = EIO;
    return -1;
}

int FchmodFails(int, mode_t) {
    errno = EPERM;
    return -1;
}

// Fails at the last step, when the temporary file is already complete; the save then has to remove
// that file for the folder's entries to match.
int RenameFails(const char*, const char*) {
    errno = EIO;
    return -1;
}

// A disk that takes the first few bytes, fails the next write and then works again: the write
// that goes wrong part-way through an update in place, after which the old bytes go back.
ssize_t WriteFailsOncePartWay(int fd, const void* buffer, size_t count) {
    // Calls are counted across the whole save: call 0 takes up to 7 bytes, call 1 fails, and from
    // call 2 on the real write works, so that the old bytes can be written back.
    switch (writesSoFar++) {
    case 0:
        return ::write(fd, buffer, count < 7 ? count : 7);
    case 1:
        errno = ENOSPC;
        return -1;
    default:
        return ::write(fd, buffer, count);
    }
}

int FchownRefused(int, uid_t, gid_t) {
    errno = EPERM;
    return -1;
}

// A disk that fills while room is reserved: the file has grown by two bytes when it fails.
int ReserveFillsDisk(int fd, off_t, off_t) {
    // posix_fallocate returns its error number and does not set errno, so this fake returns ENOSPC
    // directly where the others return -1. It calls the real ftruncate, not the table's. Stored
    // grows from 50 to 52 bytes here, and the save must cut it back to 50 to pass.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && ::ftruncate(fd, status.st_size + 2) != 0) {
        return EIO;
    }
    return ENOSPC;
}

// Hits the shorter text: 49 new bytes in a file of 50 leave one old byte at the end that has to be
// cut off. When the cut fails the file still has its old length, so writing the old bytes over it
// restores it.
int TruncateFails(int, off_t) {
    errno = EIO;
    return -1;
}

// How a save reaches the file: replaced crash-safely, or updated in place because no temporary
// file may be made beside it, or because a replacement could not be given the file's owner
// (root can, so the refusal is injected; the file then belongs to uid/gid 65534).
enum class Route { Replace, NoTemporaryFile, OwnerNotGiven };

// Sets up the route for the file at path; false when it needs root and this is not root.
bool PrepareRoute(Route route, const QString& path) {
    // A reference to the one table of the process, so a fake set here stays in force after this
    // function returns, until the table is restored.
    ini::SystemCallTable& calls = ini::SystemCalls();
    switch (route) {
    case Route::Replace:
        return true;
    case Route::NoTemporaryFile:
        calls.mkostemp = MkostempRefused;
        return true;
    case Route::OwnerNotGiven:
        calls.fchown = FchownRefused;
        // The user id is tested first, so an ordinary user changes nothing on disk. The real chown
        // is called by path and is not touched by the fake fchown set above.
        return ::getuid() == 0 && ::chown(path.toLocal8Bit().constData(), 65534, 65534) == 0;
    }
    // Reached only by a value outside the enumeration, since each case returns.
    return false;
}

// Follows a link to its target. A path that cannot be examined gives a zeroed status, which
// callers see as inode 0.
struct stat StatusOf(const QString& path) {
    struct stat status {};
    if (::stat(path.toLocal8Bit().constData(), &status) != 0) {
        status.st_ino = 0;
    }
    return status;
}

// Holds the file open, so that its inode cannot be given to a new file, and tells whether a
// path still names that same file: an update in place keeps it, a replacement does not.
class SameFileWatch {
public:
    // Must be made before the save. If the old file were already gone, the file system could give
    // its inode number to the replacement, and the two would look like the same file.
    explicit SameFileWatch(const QString& path)
        : fd_(::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC)) {}
    // A copy would close the same descriptor a second time, perhaps after it had been given to
    // another file.
    SameFileWatch(const SameFileWatch&) = delete;
    SameFileWatch& operator=(const SameFileWatch&) = delete;
    ~SameFileWatch() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool StillNames(const QString& path) const {
        struct stat watched {};
        const struct stat now = StatusOf(path);
        // Inode numbers are unique only within one file system, so the device is compared too. A
        // watch whose open failed answers false.
        return fd_ >= 0 && ::fstat(fd_, &watched) == 0 && watched.st_ino == now.st_ino &&
               watched.st_dev == now.st_dev;
    }

private:
    int fd_;
};

// Apart from SaveOutcome's 0, 1 and 2, and from the 5 that RunAsNobody gives for a child ended by
// a signal, so a test can skip on this value and fail on the others.
constexpr int Unreachable = 3;

// Runs body in a forked child as uid/gid 65534 (nobody) without other groups, since root writes
// to any folder; the child's exit status is body's result, or Unreachable when the child
// cannot become nobody or cannot reach folder.
int RunAsNobody(const QString& folder, const std::function<int()>& body) {
    // The child leaves by _exit, so exit handlers and buffered output inherited from the test
    // program do not run or appear twice.
    const std::string directory = folder.toStdString();
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: groups first, then the group id, the user id last, because after
        // setuid the process no longer has the right to change the other two. When the tests do
        // not run as root this step is passed over and body runs as the current user.
        if (::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(Unreachable);
        }
        // On a folder X_OK asks for the right to go through it, and the folders above it must
        // allow that too. access judges by the real user id, which setuid has changed as well when
        // called by root.
        if (::access(directory.c_str(), X_OK) != 0) {
            ::_exit(Unreachable);
        }
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status; 5 stands for that and matches no result of
    // SaveOutcome.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 5;
}

// The outcome of a save: 0 the exact error for path, 1 no error, 2 another text.
int SaveOutcome(const std::string& path, const std::function<void(IniFile&)>& save) {
    try {
        IniFile file(path);
        save(file);
    } catch (const IniFileError& error) {
        // The whole text is compared, so an error that named the temporary file or a link's target
        // instead of the path given would count as 2.
        return std::string(error.what()) == "Unable to write to " + path ? 0 : 2;
    }
    return 1;
}

// Passes on SaveOutcome's number: 0 means the save was refused with the right error, 1 that it
// went through.
int WriteAsNobody(const QString& path, const QString& folder) {
    const std::string file = path.toStdString();
    return RunAsNobody(folder, [&file] {
        return SaveOutcome(file, [](IniFile& ini) { ini.WriteInteger("Tap", "TapParam", 7); });
    });
}

} // namespace

// The settings file on disk: reading with defaults, one-key updates that keep everything
// else, and saves that fail cleanly.
class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after each row of a table, not just once for each
    // method, so no row sees the files or fakes of another.
    void init();
    void cleanup();
    void readsStoredOrDefaults_data();
    void readsStoredOrDefaults();
    void keepsForeignContent_data();
    void keepsForeignContent();
    void createsNewFileInWriteOrder();
    void newFileModeFollowsTheUmask_data();
    void newFileModeFollowsTheUmask();
    void keepsPermissions();
    void keepsOwnerGroupAndMode_data();
    void keepsOwnerGroupAndMode();
    void updatesLinkTarget();
    void createsDanglingLinkTarget();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void failsInFolderNotWritable();
    void ordinaryUserSavesWritableFile_data();
    void ordinaryUserSavesWritableFile();
    void cutShortSavesAreFinished_data();
    void cutShortSavesAreFinished();

private:
    QString Path() const { return folder_->filePath("tap.ini"); }
    // Replaced by init; letting go of the former QTemporaryDir deletes that folder and its
    // contents.
    std::unique_ptr<QTemporaryDir> folder_;
};

void TestIniFile::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
}

// Every test that replaces system calls gets the real ones back, even when a check failed.
void TestIniFile::cleanup() {
    ini::SystemCalls() = ini::DefaultSystemCalls();
}

// What stands at Path() before the read. ReadOnly is Content with mode 0444 instead of 0644.
enum class Setup { Missing, Content, Directory, DanglingLink, ReadOnly };

void TestIniFile::readsStoredOrDefaults_data() {
    QTest::addColumn<int>("setup");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("tapParam");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");

    // Returns the row with its first two columns filled, so that each call below appends the three
    // expected numbers in column order: tapParam, top, left.
    const auto row = [](const char* tag, Setup setup, const QByteArray& content) -> QTestData& {
        return QTest::newRow(tag) << static_cast<int>(setup) << content;
    };
    // 6, 100 and 200 are the defaults readsStoredOrDefaults passes to ReadInteger; the two places
    // must agree.
    row("no file gives the defaults", Setup::Missing, {}) << 6 << 100 << 200;
    row("a directory gives the defaults", Setup::Directory, {}) << 6 << 100 << 200;
    row("a dangling link gives the defaults", Setup::DanglingLink, {}) << 6 << 100 << 200;
    row("all three keys", Setup::Content, Stored) << 12 << -30 << 40;
    row("a read-only file is still read", Setup::ReadOnly, Stored) << 12 << -30 << 40;
    row("Tap section only", Setup::Content, "[Tap]\nTapParam=30\n") << 30 << 100 << 200;
    row("Layout section only", Setup::Content, "[Layout]\nTop=7\nLeft=-8\n") << 6 << 7 << -8;
    // Each key is judged alone. 12abc is no number, so TapParam gives its default 6; $ and 0x both
    // mark hexadecimal, so $FFFFFFFF gives -1 as a signed 32-bit value and 0x10 gives 16.
    row("an unusable key falls back alone", Setup::Content,
        "[Tap]\nTapParam=12abc\n[Layout]\nTop=$FFFFFFFF\nLeft=0x10\n")
        << 6 << -1 << 16;
    // The length 11 is given because the bytes contain zeros; without it the array would end
    // before the first zero, after 8 bytes.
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
    // Const, so the test also holds that reading needs no changeable object.
    const IniFile file(Path().toStdString());
    QCOMPARE(file.ReadInteger("Tap", "TapParam", 6), tapParam);
    QCOMPARE(file.ReadInteger("Layout", "Top", 100), top);
    QCOMPARE(file.ReadInteger("Layout", "Left", 200), left);
}

// Each name stands for a pair: name.ini is the file to start from and name.ref the exact bytes
// expected after the three saves. Both routes are held to the same .ref.
void TestIniFile::keepsForeignContent_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("route");
    for (const char* name :
         {"foreign-crlf-bom", "no-layout-no-final-newline", "repeated-sections-and-keys"}) {
        const QString fixture = QString(INI_TEST_DATA_DIR "/") + name;
        QTest::newRow(name) << fixture << static_cast<int>(Route::Replace);
        QTest::newRow(qPrintable(QString(name) + ", in place"))
            << fixture << static_cast<int>(Route::NoTemporaryFile);
    }
}

// The same bytes whichever way the file is saved; only an update in place keeps the inode.
void TestIniFile::keepsForeignContent() {
    QFETCH(QString, fixture);
    QFETCH(int, route);
    QVERIFY(QFile::copy(fixture + ".ini", Path()));
    // Opened after the copy and before the first save, so it holds the file that a replacement
    // would push aside.
    const SameFileWatch original(Path());
    QVERIFY(PrepareRoute(static_cast<Route>(route), Path()));
    IniFile file(Path().toStdString());
    WriteThreeKeys(file, 24, -1080, 1930);
    QCOMPARE(ReadBytes(Path()), ReadBytes(fixture + ".ref"));
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
    QCOMPARE(original.StillNames(Path()), route != static_cast<int>(Route::Replace));
}

void TestIniFile::createsNewFileInWriteOrder() {
    // The umask belongs to the whole process. It is fixed at 022 so that the expected mode does
    // not depend on who runs the test, and put back before the checks, since a failed check
    // returns at once.
    const mode_t oldMask = ::umask(022);
    IniFile file(Path().toStdString());
    WriteThreeKeys(file, 6, 100, 200);
    ::umask(oldMask);
    // With no file to keep, sections and keys appear in the order they were written, Layout once
    // for its two keys.
    QCOMPARE(ReadBytes(Path()), QByteArray("[Tap]\nTapParam=6\n[Layout]\nTop=100\nLeft=200\n"));
    struct stat status {};
    QCOMPARE(::stat(Path().toLocal8Bit().constData(), &status), 0);
    // 07777 drops the file type from st_mode and keeps the permission, set-id and sticky bits.
    QCOMPARE(status.st_mode & 07777, 0644u);
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

// Each mode is 0666 without the bits of the mask: 0666 without 027 is 0640.
void TestIniFile::newFileModeFollowsTheUmask_data() {
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("mode");
    QTest::newRow("umask 022 gives 0644") << 022u << 0644u;
    QTest::newRow("umask 002 gives 0664") << 002u << 0664u;
    QTest::newRow("umask 027 gives 0640") << 027u << 0640u;
    QTest::newRow("umask 077 gives 0600") << 077u << 0600u;
}

void TestIniFile::newFileModeFollowsTheUmask() {
    QFETCH(uint, mask);
    QFETCH(uint, mode);
    const mode_t oldMask = ::umask(mask);
    IniFile file(Path().toStdString());
    file.WriteInteger("Tap", "TapParam", 6);
    // umask can be read only by setting it, so this call restores the old mask and also tells
    // which one the save left. It must still be the row's mask: a save that cleared it for a
    // moment has to put it back.
    const mode_t maskAfter = ::umask(oldMask);
    QCOMPARE(StatusOf(Path()).st_mode & 07777, mode);
    QCOMPARE(static_cast<uint>(maskAfter), mask);
}

void TestIniFile::keepsPermissions() {
    QVERIFY(WriteBytes(Path(), Stored));
    // A mode that a new file would not get under a common umask such as 022, so finding 0620
    // afterwards shows that it was carried over.
    QCOMPARE(::chmod(Path().toLocal8Bit().constData(), 0620), 0);
    IniFile file(Path().toStdString());
    file.WriteInteger("Tap", "TapParam", 9);
    struct stat status {};
    QCOMPARE(::stat(Path().toLocal8Bit().constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, 0620u);
    QCOMPARE(file.ReadInteger("Tap", "TapParam", 6), 9);
}

void TestIniFile::keepsOwnerGroupAndMode_data() {
    QTest::addColumn<int>("route");
    QTest::addColumn<uint>("mode");
    QTest::newRow("root gives the replacement the owner of the file")
        << static_cast<int>(Route::Replace) << 0640u;
    // 06750 is set-user-id and set-group-id on top of 0750. Because a change of owner clears those
    // two bits, a replacement has to get its owner first and its mode after that.
    QTest::newRow("root keeps set-id bits, which a change of owner clears")
        << static_cast<int>(Route::Replace) << 06750u;
    QTest::newRow("owner that cannot be given: updated in place")
        << static_cast<int>(Route::OwnerNotGiven) << 0640u;
}

// A run under sudo saving the user's file leaves it the user's, with its mode.
void TestIniFile::keepsOwnerGroupAndMode() {
    QFETCH(int, route);
    QFETCH(uint, mode);
    if (::getuid() != 0) {
        QSKIP("only root can give a file to uid 65534", );
    }
    const QByteArray path = Path().toLocal8Bit();
    QVERIFY(WriteBytes(Path(), Stored));
    // chown before chmod here too, or the set-id bits of the 06750 row would be lost before the
    // save begins.
    QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(path.constData(), mode), 0);
    const SameFileWatch original(Path());
    QVERIFY(PrepareRoute(static_cast<Route>(route), Path()));

    IniFile file(path.toStdString());
    WriteThreeKeys(file, 9, 8, 7);
    const struct stat status = StatusOf(Path());
    QCOMPARE(status.st_uid, uid_t{65534});
    QCOMPARE(status.st_gid, gid_t{65534});
    QCOMPARE(status.st_mode & 07777, mode);
    // Shows which route was really taken: a replacement has a new inode, an update in place keeps
    // the old one.
    QCOMPARE(original.StillNames(Path()), route == static_cast<int>(Route::OwnerNotGiven));
    QCOMPARE(ReadBytes(Path()), QByteArray("; kept\n[Tap]\nTapParam=9\n[Layout]\nTop=8\nLeft=7\n"));
    QCOMPARE(Entries(folder_->path()), QStringList{"tap.ini"});
}

void TestIniFile::updatesLinkTarget() {
    QVERIFY(QDir(folder_->path()).mkdir("real"));
    const QString target = folder_->filePath("real/settings.ini");
    QVERIFY(WriteBytes(target, Stored));
    // The link's text is relative, so it counts from the folder of the link and not from the
    // current folder; the save has to resolve it that way to find the target.
    QVERIFY(QFile::link("real/settings.ini", Path()));
    IniFile file(Path().toStdString());
    file.WriteInteger("Layout", "Top", 55);
    QVERIFY(QFileInfo(Path()).isSymLink());
    QCOMPARE(ReadBytes(target), QByteArray(Stored).replace("Top=-30", "Top=55"));
    // Looks in the target's folder, where a temporary file for the target would have been left.
    QCOMPARE(Entries(folder_->filePath("real")), QStringList{"settings.ini"});
}

// The target does not exist yet: the save creates it where the link points and leaves the link a
// link.
void TestIniFile::createsDanglingLinkTarget() {
    QVERIFY(QFile::link("created.ini", Path()));
    IniFile file(Path().toStdString());
    file.WriteInteger("Tap", "TapParam", 6);
    QVERIFY(QFileInfo(Path()).isSymLink());
    QCOMPARE(ReadBytes(folder_->filePath("created.ini")), QByteArray("[Tap]\nTapParam=6\n"));
}

// The step of the save that goes wrong. The first two are set up on disk, the others by a fake in
// the table. Being scoped, RenameFails and WriteFailsOncePartWay can share their names with the
// fakes.
enum class Fault {
    NoWriteBits,
    Directory,
    DiskFullPartWay,
    DiskFull,
    FlushFails,
    ModeFails,
    RenameFails,
    WriteFailsOncePartWay,
    DiskFillsWhileReserving,
    CutFails
};

void TestIniFile::failedSaveChangesNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("value"); // TapParam is 12: 7 makes the text shorter, 123456 longer

    const auto row = [](const char* tag, Fault fault, Route route, int value) {
        QTest::newRow(tag) << static_cast<int>(fault) << static_cast<int>(route) << value;
    };
    // A rename needs rights to the folder and not to the file, and root may write whatever the
    // mode says. The refusal therefore has to come from the save looking at the file's write bits
    // itself.
    row("file without write bits", Fault::NoWriteBits, Route::Replace, 7);
    row("path is a directory", Fault::Directory, Route::Replace, 7);
    row("disk full part-way", Fault::DiskFullPartWay, Route::Replace, 7);
    row("disk full at the first byte", Fault::DiskFull, Route::Replace, 7);
    row("flush fails", Fault::FlushFails, Route::Replace, 7);
    row("permissions cannot be set", Fault::ModeFails, Route::Replace, 7);
    row("rename fails", Fault::RenameFails, Route::Replace, 7);

    row("in place: file without write bits", Fault::NoWriteBits, Route::NoTemporaryFile, 7);
    row("in place: disk fills while room for a longer text is reserved",
        Fault::DiskFillsWhileReserving, Route::NoTemporaryFile, 123456);
    row("in place: disk full at the first byte, longer text", Fault::DiskFull,
        Route::NoTemporaryFile, 123456);
    row("in place: disk full at the first byte, shorter text", Fault::DiskFull,
        Route::NoTemporaryFile, 7);
    row("in place: write fails part-way, longer text", Fault::WriteFailsOncePartWay,
        Route::NoTemporaryFile, 123456);
    row("in place: write fails part-way, shorter text", Fault::WriteFailsOncePartWay,
        Route::NoTemporaryFile, 7);
    row("in place: flush fails", Fault::FlushFails, Route::NoTemporaryFile, 123456);
    // Needs the shorter value: with 123456 the file would grow and there would be nothing to cut.
    row("in place: cutting the shorter text fails", Fault::CutFails, Route::NoTemporaryFile, 7);
    row("owner not given, in place: disk fills while reserving", Fault::DiskFillsWhileReserving,
        Route::OwnerNotGiven, 123456);
    row("owner not given, in place: write fails part-way", Fault::WriteFailsOncePartWay,
        Route::OwnerNotGiven, 7);
}

// Every row expects the same: IniFileError with the exact text, no entry added or lost, and,
// unless the path is a directory, the old bytes in the same inode with the same owner and group.
void TestIniFile::failedSaveChangesNothing() {
    QFETCH(int, fault);
    QFETCH(int, route);
    QFETCH(int, value);
    const SystemCallsRestorer restorer;
    ini::SystemCallTable& calls = ini::SystemCalls();
    // The count would otherwise carry over from the row before, and the fakes would fail at the
    // wrong call.
    writesSoFar = 0;
    if (static_cast<Fault>(fault) == Fault::Directory) {
        // The inner folder shows afterwards that the directory was neither emptied nor replaced.
        QVERIFY(QDir(folder_->path()).mkpath("tap.ini/inside"));
    } else {
        QVERIFY(WriteBytes(Path(), Stored));
        if (!PrepareRoute(static_cast<Route>(route), Path())) {
            QSKIP("only root can give a file to uid 65534", );
        }
    }
    // Taken after PrepareRoute, which may have given the file to uid 65534, so that the later
    // comparison is with the owner the save found.
    const struct stat statusBefore = StatusOf(Path());
    const SameFileWatch original(Path());
    // The fault comes last, when the file, its recorded status and the watch are ready. With
    // NoWriteBits, for example, the file must be written before its mode becomes 0444.
    switch (static_cast<Fault>(fault)) {
    case Fault::NoWriteBits:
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
    case Fault::WriteFailsOncePartWay:
        calls.write = WriteFailsOncePartWay;
        break;
    case Fault::DiskFillsWhileReserving:
        calls.posix_fallocate = ReserveFillsDisk;
        break;
    case Fault::CutFails:
        calls.ftruncate = TruncateFails;
        break;
    }
    const QStringList entriesBefore = Entries(folder_->path());
    const std::string path = Path().toStdString();
    IniFile file(path);
    try {
        file.WriteInteger("Tap", "TapParam", value);
        // QFAIL returns from the test, so the checks after the catch run only when the save has
        // thrown.
        QFAIL("the save reported success");
    } catch (const IniFileError& error) {
        QCOMPARE(std::string(error.what()), "Unable to write to " + path);
    }
    QCOMPARE(Entries(folder_->path()), entriesBefore);
    if (static_cast<Fault>(fault) == Fault::Directory) {
        QVERIFY(QFileInfo(Path()).isDir());
        QCOMPARE(Entries(Path()), QStringList{"inside"});
    } else {
        QCOMPARE(ReadBytes(Path()), Stored);
        // For the rows in place, equal bytes are not enough: they must have been put back into the
        // same file, not into a new one.
        QVERIFY(original.StillNames(Path()));
        const struct stat status = StatusOf(Path());
        QCOMPARE(status.st_uid, statusBefore.st_uid);
        QCOMPARE(status.st_gid, statusBefore.st_gid);
    }
}

void TestIniFile::failsInFolderNotWritable() {
    const QString folder = folder_->path();
    // 0555 lets anyone enter and list the folder but gives no one the write bit, so it also stops
    // the folder's owner when the tests are not run as root.
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0555), 0);
    const int verdict = WriteAsNobody(Path(), folder);
    // Restored before any check can return, since QTemporaryDir needs write access to the folder
    // to delete what is in it.
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0700), 0);
    if (verdict == Unreachable) {
        QSKIP("the temporary folder cannot be reached by uid 65534", );
    }
    QCOMPARE(verdict, 0);
    QCOMPARE(Entries(folder), QStringList{});
}

void TestIniFile::ordinaryUserSavesWritableFile_data() {
    QTest::addColumn<uint>("folderMode");
    QTest::addColumn<uint>("fileMode");
    QTest::addColumn<uint>("fileGroup");
    // Both belong to root. In the first folder uid 65534 may make no temporary file; in the
    // second it may, but cannot give its replacement root as owner.
    QTest::newRow("writable file in a folder the user may not write") << 0755u << 0666u << 0u;
    // uid 65534 runs with group 65534, so it may write the file through the group bits of 0664; in
    // the row above it gets in through the bits for others in 0666.
    QTest::newRow("group-writable file of another user") << 0777u << 0664u << 65534u;
}

// The file is updated where it stands, keeping its owner, group and mode.
void TestIniFile::ordinaryUserSavesWritableFile() {
    QFETCH(uint, folderMode);
    QFETCH(uint, fileMode);
    QFETCH(uint, fileGroup);
    if (::getuid() != 0) {
        QSKIP("only root can set up files of root for uid 65534", );
    }
    const QString folder = folder_->path();
    const QByteArray path = Path().toLocal8Bit();
    QVERIFY(WriteBytes(Path(), Stored));
    QCOMPARE(::chown(path.constData(), 0, fileGroup), 0);
    QCOMPARE(::chmod(path.constData(), fileMode), 0);
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), folderMode), 0);
    const std::string file = path.toStdString();
    // The three saves change the length both ways: 50 bytes become 49 with TapParam=9, 48 with
    // Top=-8 and 50 again with Left=1234.
    const int verdict = RunAsNobody(folder, [&file] {
        return SaveOutcome(file, [](IniFile& ini) { WriteThreeKeys(ini, 9, -8, 1234); });
    });
    QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0700), 0);
    if (verdict == Unreachable) {
        QSKIP("the temporary folder cannot be reached by uid 65534", );
    }
    // Here 1, no error, is the wanted result, unlike in failsInFolderNotWritable.
    QCOMPARE(verdict, 1);
    QCOMPARE(ReadBytes(Path()),
             QByteArray("; kept\n[Tap]\nTapParam=9\n[Layout]\nTop=-8\nLeft=1234\n"));
    const struct stat status = StatusOf(Path());
    // Also tells the route: a file newly made by the child would belong to uid 65534, not to root.
    QCOMPARE(status.st_uid, uid_t{0});
    QCOMPARE(status.st_gid, gid_t{fileGroup});
    QCOMPARE(status.st_mode & 07777, fileMode);
    QCOMPARE(Entries(folder), QStringList{"tap.ini"});
}

namespace {

// A process's start in clock ticks after boot, as /proc/<id>/stat gives it (field 22).
quint64 StartOf(qint64 process) {
    const QByteArray stat = ReadBytes(QString("/proc/%1/stat").arg(process));
    // The second field is the program's name in parentheses, which may itself hold spaces or
    // parentheses, so counting starts after the last one. Skipping ") " makes field 3 index 0, and
    // field 22 is then index 19.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

// The state of the process that the temporary file's name points to. ReusedId is a running process
// with the same id but another start.
enum class Owner { Dead, Running, ReusedId };

} // namespace

// Lets the type be a column of a test table; it has to stand outside any namespace, hence the
// break between the two blocks.
Q_DECLARE_METATYPE(Owner)

// What a save killed part-way leaves on Linux, a temporary file beside tap.ini, as the next start
// and its close find it. A file whose content matches the length and checksum in its name is
// moved in when there is no tap.ini, and read meanwhile; a torn one never; both are removed once
// tap.ini stands, unless the save that made them may still run. Hand-made files with names
// alike are never touched. Process id 4194303 is beyond Linux's largest.
void TestIniFile::cutShortSavesAreFinished_data() {
    // A null current means no tap.ini. savedOver is the text the later save must build on, and the
    // two left columns tell whether the temporary file is still there after the read and after the
    // save.
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<QByteArray>("temporary");
    QTest::addColumn<bool>("torn");
    QTest::addColumn<Owner>("owner");
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("leftAfterRead");
    QTest::addColumn<QByteArray>("savedOver");
    QTest::addColumn<bool>("leftAfterSave");

    // The number read tells its source: 12 is from tap.ini, 9 from the temporary file, 6 is the
    // default.
    const QByteArray newer = QByteArray(Stored).replace("TapParam=12", "TapParam=9");
    const QByteArray none;
    QTest::newRow("a new file's save killed before its rename: moved in")
        << none << newer << false << Owner::Dead << 9 << false << newer << false;
    QTest::newRow("killed while writing: removed, tap.ini kept")
        << Stored << QByteArray("; kept\n[Ta") << true << Owner::Dead << 12 << false << Stored
        << false;
    QTest::newRow("torn without tap.ini: never moved in, removed after the save")
        << none << QByteArray("; kept\n[Ta") << true << Owner::Dead << 6 << true << none << false;
    // The saver may still be about to rename its file, so the read uses its content without moving
    // it, and the save creates tap.ini beside it.
    QTest::newRow("a running program's save: read, saved over, left alone")
        << none << newer << false << Owner::Running << 9 << true << newer << true;
    QTest::newRow("a dead saver's id given to a running program: moved in")
        << none << newer << false << Owner::ReusedId << 9 << false << newer << false;
}

void TestIniFile::cutShortSavesAreFinished() {
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, temporary);
    QFETCH(bool, torn);
    QFETCH(Owner, owner);
    QFETCH(int, read);
    QFETCH(bool, leftAfterRead);
    QFETCH(QByteArray, savedOver);
    QFETCH(bool, leftAfterSave);

    QProcess other;
    ini::Saver saver{4194303, 1};
    if (owner != Owner::Dead) {
        other.start("sleep", {"30"});
        QVERIFY(other.waitForStarted());
        saver = {static_cast<std::uint32_t>(other.processId()), StartOf(other.processId())};
        // 0 is what StartOf gives when it finds too few fields; with it the name would not point
        // to the running program.
        QVERIFY(saver.started != 0);
        // One tick off is enough: the id is in use, but by a process that started at another time,
        // so the saver counts as dead.
        if (owner == Owner::ReusedId)
            saver.started -= 1;
    }
    // The name is always made from a whole text. For a torn row the file then holds just the 10
    // bytes "; kept", line end, "[Ta", which match neither the length nor the checksum in its
    // name.
    const QByteArray intended =
        torn ? QByteArray(Stored).replace("TapParam=12", "TapParam=9") : temporary;
    const QString temporaryName =
        QString::fromStdString(ini::SaveStem("tap.ini", saver, intended.toStdString(), "c0FFee"));
    QVERIFY(WriteBytes(folder_->filePath(temporaryName), temporary));
    if (!current.isNull())
        QVERIFY(WriteBytes(Path(), current));
    // Names close to those of temporary files. They are part of every expected list, and their
    // bytes are compared at the end.
    const QStringList foreign{"tap.ini.1.1.bak", "tap.ini.2024.7.tmp", "tap.ini.20241217.1.bak",
                              "tap.ini.a1B2c3"};
    for (const QString& name : foreign)
        QVERIFY(WriteBytes(folder_->filePath(name), Stored));
    const auto entries = [&](bool file, bool left) {
        QStringList expected = foreign;
        if (file)
            expected << "tap.ini";
        if (left)
            expected << temporaryName;
        // Comparing two string lists minds the order, so the expected names are sorted to match
        // the listing.
        expected.sort();
        return expected;
    };

    IniFile ini(Path().toStdString());
    QCOMPARE(ini.ReadInteger("Tap", "TapParam", 6), read);
    // After the read tap.ini exists if it was there before or if the temporary file was moved in.
    // That is 9 read and nothing left; with 9 read and the file still there, as for a running
    // saver, there is no tap.ini yet.
    QCOMPARE(Entries(folder_->path()),
             entries(!current.isNull() || (read == 9 && !leftAfterRead), leftAfterRead));
    ini.WriteInteger("Tap", "TapParam", 5);
    // Uses the program's own text function for the expected bytes, so this checks which text the
    // save built on rather than how a key is edited.
    QCOMPARE(ReadBytes(Path()), QByteArray::fromStdString(ini::WithValue(savedOver.toStdString(),
                                                                         "Tap", "TapParam", "5")));
    QCOMPARE(Entries(folder_->path()), entries(true, leftAfterSave));
    for (const QString& name : foreign)
        QCOMPARE(ReadBytes(folder_->filePath(name)), Stored);
    // Waiting also collects the ended process. Until then its id would keep an entry under /proc,
    // and it could still pass for running.
    if (other.state() != QProcess::NotRunning) {
        other.kill();
        QVERIFY(other.waitForFinished());
    }
    if (owner == Owner::Running) {
        // Once the program has ended, its file goes at the next start.
        QCOMPARE(IniFile(Path().toStdString()).ReadInteger("Tap", "TapParam", 6), 5);
        QCOMPARE(Entries(folder_->path()), entries(true, false));
    }
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
