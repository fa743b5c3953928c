// The INI file's system layer on Linux and other POSIX systems.
#include "IniSystemPosix.h"
#include "IniSystem.h"
#include "ProcessUmask.h"
#include "SaveFileName.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ini {

SystemCallTable DefaultSystemCalls() {
    return {::write,    ::fsync,           ::fchmod,    ::fchown,  ::rename,
            ::mkostemp, ::posix_fallocate, ::ftruncate, ::readlink};
}

SystemCallTable& SystemCalls() {
    static SystemCallTable table = DefaultSystemCalls();
    return table;
}

} // namespace ini

namespace {

// Closes the descriptor when the scope ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    // Closes now and reports whether the close went well.
    bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

// The whole content of a regular file, or nothing when it cannot be read. O_NONBLOCK keeps a
// FIFO under the name from blocking the open; anything but a regular file is refused.
std::optional<std::string> ReadRegularFile(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(file.Get(), buffer, sizeof buffer);
        if (count == 0) {
            return text;
        }
        if (count < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
    }
}

std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Flushes the folder so that a finished rename lasts. The rename is done already, so a folder
// that cannot be flushed does not undo the save and goes unreported.
void FlushFolderOf(const std::string& target) {
    const std::string folder = DirectoryOf(target);
    const FileDescriptor directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) {
        ::fsync(directory.Get());
    }
}

// The process's start in clock ticks after boot, from /proc/<id>/stat; nothing for a process
// that does not run (a zombie has ended too).
std::optional<std::uint64_t> StartOf(std::uint32_t process) {
    const auto stat = ReadRegularFile("/proc/" + std::to_string(process) + "/stat");
    const std::size_t name = stat ? stat->rfind(')') : std::string::npos;
    if (name == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat->substr(name + 1));
    std::string state;
    fields >> state;
    std::string field;
    for (int skipped = 0; skipped < 18; ++skipped) {
        fields >> field; // from the parent's id to the nice value, and the itimer field
    }
    std::uint64_t started = 0;
    if (!(fields >> started) || state == "Z" || state == "X") {
        return std::nullopt;
    }
    return started;
}

ini::Saver Self() {
    return {static_cast<std::uint32_t>(::getpid()), StartOf(::getpid()).value_or(0)};
}

// Whether the process that made a save's file may still be saving: its id runs a process that
// started when the saver did. An id given to another process since is not the saver's.
bool MayStillRun(const ini::Saver& saver) {
    const ini::Saver self = Self();
    if (saver.process == self.process && saver.started == self.started) {
        return false; // one thread: no save of ours is under way while this runs
    }
    const auto started = StartOf(saver.process);
    return started && *started == saver.started;
}

// Moves from to target unless a file stands there already.
bool MoveIntoFree(const std::string& from, const std::string& target) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a second name, then the first one removed.
    return ::link(from.c_str(), target.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

// Finishes saves cut short by a kill. A save's temporary file (SaveFileName.h) whose saver no
// longer runs is removed once a file stands under the target's name; without one, the newest
// that holds its whole text is moved in first (a new file's save killed before its rename) and
// given the mode of a new file. A file that is not provably ours is never touched. When nothing
// can be moved in, everything stays, and the returned text is what reads and saves start from.
std::optional<std::string> FinishCutShortSaves(const std::string& target) {
    const std::string folder = DirectoryOf(target);
    const std::string name = target.substr(folder.size());
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) {
        return std::nullopt;
    }
    struct LeftOver {
        std::string path;
        ini::SaveFileName name;
        bool live;
    };
    std::vector<LeftOver> leftOvers;
    while (const dirent* entry = ::readdir(directory)) {
        const auto parsed = ini::ParseSaveFileName(name, entry->d_name);
        if (parsed && parsed->suffix.empty()) {
            leftOvers.push_back({folder + entry->d_name, *parsed, MayStillRun(parsed->saver)});
        }
    }
    ::closedir(directory);
    if (leftOvers.empty()) {
        return std::nullopt;
    }
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
        std::optional<std::string> newest;
        const LeftOver* best = nullptr;
        struct timespec bestTime {};
        for (const LeftOver& file : leftOvers) {
            struct stat fileStatus {};
            auto text = ReadRegularFile(file.path);
            if (!text || !ini::IsWholeText(file.name, *text) ||
                ::stat(file.path.c_str(), &fileStatus) != 0) {
                continue;
            }
            const struct timespec time = fileStatus.st_mtim;
            if (!best || time.tv_sec > bestTime.tv_sec ||
                (time.tv_sec == bestTime.tv_sec && time.tv_nsec > bestTime.tv_nsec)) {
                best = &file;
                bestTime = time;
                newest = std::move(text);
            }
        }
        if (!best) {
            return std::nullopt; // nothing whole: torn files stay until a file stands there
        }
        if (best->live || ::chmod(best->path.c_str(), 0666 & ~ini::ProcessUmask()) != 0 ||
            !MoveIntoFree(best->path, target)) {
            return newest;
        }
        FlushFolderOf(target);
    }
    for (const LeftOver& file : leftOvers) {
        if (!file.live) {
            ::unlink(file.path.c_str());
        }
    }
    return std::nullopt;
}

// The file that a save must replace: the end of any chain of symbolic links, so the link stays
// a link. A dangling link leads to the path where its target will be created.
std::string SaveTarget(const std::string& path) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string resolved(real);
        std::free(real);
        return resolved;
    }
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        char link[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof link) {
            break;
        }
        const std::string target(link, static_cast<std::size_t>(length));
        current = target[0] == '/' ? target : DirectoryOf(current) + target;
    }
    return current;
}

bool WriteAll(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t count = ini::SystemCalls().write(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// What a save starts from: the present text of the file and its status, or no status while
// the file does not exist yet.
struct Present {
    std::string text;
    std::optional<struct stat> status;
};

// Nothing when the target must not be saved: not a regular file, not writable (a file without
// write bits counts as read-only even for root), or unreadable, whose content would otherwise
// be lost.
std::optional<Present> CurrentContent(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return std::nullopt;
        }
        return Present{};
    }
    const bool writable = (status.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
    if (!S_ISREG(status.st_mode) || !writable) {
        return std::nullopt;
    }
    auto text = ReadRegularFile(target);
    if (!text) {
        return std::nullopt;
    }
    return Present{std::move(*text), status};
}

// Gives a replacement the owner and group of the file it replaces, so that a run under sudo
// does not leave the user's file to root, whose later saves of the user would then fail.
bool GiveOwnerOf(int fd, const struct stat& original) {
    struct stat own {};
    if (::fstat(fd, &own) != 0) {
        return false;
    }
    const auto unchanged = [](auto id) { return static_cast<decltype(id)>(-1); };
    const uid_t owner = own.st_uid == original.st_uid ? unchanged(uid_t{}) : original.st_uid;
    const gid_t group = own.st_gid == original.st_gid ? unchanged(gid_t{}) : original.st_gid;
    if (owner == unchanged(uid_t{}) && group == unchanged(gid_t{})) {
        return true;
    }
    return ini::SystemCalls().fchown(fd, owner, group) == 0;
}

enum class Replacement { Done, Failed, NotPossible };

// Writes text to a new file beside target, flushes it and renames it over target, so a crash
// leaves either the old or the new file. The replacement gets the old file's owner, group and
// mode (a new file 0666 less the umask); the mode comes after the owner, whose change clears
// set-id bits. NotPossible when an existing file could instead be updated in place: no
// temporary file may be made beside it, or the replacement cannot be given its owner. On
// failure the temporary file is removed again.
Replacement ReplaceFile(const std::string& target, const std::string& text,
                        const Present& present) {
    const ini::SystemCallTable& calls = ini::SystemCalls();
    // mkostemp fills in the random part at the end of the name.
    const std::string folder = DirectoryOf(target);
    std::string temporary =
        folder + ini::SaveStem(target.substr(folder.size()), Self(), text, "XXXXXX");
    FileDescriptor file(calls.mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        return present.status ? Replacement::NotPossible : Replacement::Failed;
    }
    const auto discard = [&temporary](Replacement outcome) {
        ::unlink(temporary.c_str());
        return outcome;
    };
    if (present.status && !GiveOwnerOf(file.Get(), *present.status)) {
        return discard(Replacement::NotPossible);
    }
    const mode_t mode =
        present.status ? present.status->st_mode & 07777 : 0666 & ~ini::ProcessUmask();
    if (!WriteAll(file.Get(), text) || calls.fchmod(file.Get(), mode) != 0 ||
        calls.fsync(file.Get()) != 0 || !file.Close() ||
        calls.rename(temporary.c_str(), target.c_str()) != 0) {
        return discard(Replacement::Failed);
    }
    FlushFolderOf(target);
    return Replacement::Done;
}

// Writes text from offset on over what the file holds there.
bool WriteFrom(int fd, std::size_t offset, std::string_view text) {
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) &&
           WriteAll(fd, text.substr(offset));
}

std::size_t CommonPrefixLength(std::string_view a, std::string_view b) {
    std::size_t length = 0;
    while (length < a.size() && length < b.size() && a[length] == b[length]) {
        ++length;
    }
    return length;
}

// Updates target where it stands: the second choice, for a file that may be written but not
// replaced. Only the bytes from the first difference on are written. A longer text first
// reserves its room, so a full disk fails before anything is overwritten; a shorter one is cut
// only at the end. After any failure the old bytes are put back, into room the file already
// had. Unlike a replacement, a crash part-way can leave a mix of old and new.
bool UpdateInPlace(const std::string& target, const std::string& text, const Present& present) {
    const ini::SystemCallTable& calls = ini::SystemCalls();
    const std::string& old = present.text;
    // Read access too: where the file system cannot reserve room, the C library does it by
    // reading and writing single bytes.
    const FileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 ||
        status.st_dev != present.status->st_dev || status.st_ino != present.status->st_ino ||
        status.st_size != static_cast<off_t>(old.size())) {
        return false;
    }
    const int fd = file.Get();
    const std::size_t first = CommonPrefixLength(old, text);
    if (first == old.size() && first == text.size()) {
        return true;
    }
    if (text.size() > old.size() &&
        calls.posix_fallocate(fd, 0, static_cast<off_t>(text.size())) != 0) {
        calls.ftruncate(fd, static_cast<off_t>(old.size())); // it may have grown part-way
        return false;
    }
    if (WriteFrom(fd, first, text) &&
        (text.size() >= old.size() || calls.ftruncate(fd, static_cast<off_t>(text.size())) == 0) &&
        calls.fsync(fd) == 0) {
        return true;
    }
    WriteFrom(fd, first, old);
    calls.ftruncate(fd, static_cast<off_t>(old.size()));
    calls.fsync(fd);
    return false;
}

bool Save(const std::string& target, const std::string& text, const Present& present) {
    switch (ReplaceFile(target, text, present)) {
    case Replacement::Done:
        return true;
    case Replacement::Failed:
        return false;
    case Replacement::NotPossible:
        break;
    }
    return UpdateInPlace(target, text, present);
}

} // namespace

namespace ini {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const std::string target = SaveTarget(path);
    const auto waiting = FinishCutShortSaves(target);
    auto text = ReadRegularFile(path);
    struct stat status {};
    return text || ::lstat(target.c_str(), &status) == 0 ? text : waiting;
}

bool UpdateFile(const std::string& path,
                const std::function<std::string(const std::string& present)>& update, Patience&) {
    const std::string target = SaveTarget(path);
    const auto waiting = FinishCutShortSaves(target);
    auto present = CurrentContent(target);
    if (present && !present->status && waiting) {
        present->text = *waiting; // never save from empty over a killed save's whole text
    }
    if (!present || !Save(target, update(present->text), *present)) {
        return false;
    }
    FinishCutShortSaves(target);
    return true;
}

std::optional<std::string> ExecutableFolder() {
    char executable[PATH_MAX];
    const ssize_t length = SystemCalls().readlink("/proc/self/exe", executable, sizeof executable);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof executable ||
        executable[0] != '/') {
        return std::nullopt;
    }
    const std::string path(executable, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace ini
