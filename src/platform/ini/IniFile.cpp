#include "IniFile.h"

#include "IniInteger.h"
#include "IniSystem.h"
#include "IniText.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ini {

SystemCallTable DefaultSystemCalls() {
    return {::write, ::fsync, ::fchmod, ::rename};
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
std::optional<std::string> ReadWholeFile(const std::string& path) {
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

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& text) {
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

bool FillTemporary(int fd, const std::string& text, mode_t mode) {
    const ini::SystemCallTable& calls = ini::SystemCalls();
    return WriteAll(fd, text) && calls.fsync(fd) == 0 && calls.fchmod(fd, mode) == 0;
}

// Writes text to a new file beside target, flushes it and renames it over target, so a crash
// leaves either the old or the new file. On failure the temporary file is removed again.
bool ReplaceFile(const std::string& target, const std::string& text, mode_t mode) {
    std::string temporary = target + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        return false;
    }
    if (!FillTemporary(file.Get(), text, mode) || !file.Close() ||
        ini::SystemCalls().rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename is done; a folder that cannot be flushed does not undo it, so it goes unreported.
    const std::string folder = DirectoryOf(target);
    const FileDescriptor directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() >= 0) {
        ::fsync(directory.Get());
    }
    return true;
}

// The present text of target and the mode its replacement gets; nothing when target must not
// be replaced: not a regular file, not writable (a file without write bits counts as
// read-only even for root), or unreadable, whose content would otherwise be lost.
std::optional<std::pair<std::string, mode_t>> CurrentContent(const std::string& target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            return std::nullopt;
        }
        return std::make_pair(std::string(), NewFileMode());
    }
    const bool writable = (status.st_mode & 0222) != 0 && ::access(target.c_str(), W_OK) == 0;
    if (!S_ISREG(status.st_mode) || !writable) {
        return std::nullopt;
    }
    auto text = ReadWholeFile(target);
    if (!text) {
        return std::nullopt;
    }
    return std::make_pair(std::move(*text), status.st_mode & 07777);
}

} // namespace

IniFileError::IniFileError(const std::string& path)
    : std::runtime_error("Unable to write to " + path) {}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    const std::string text = ReadWholeFile(path_).value_or(std::string());
    const auto value = ini::FindValue(text, section, key);
    return value ? ini::IntegerOr(*value, fallback) : fallback;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    const std::string target = SaveTarget(path_);
    const auto current = CurrentContent(target);
    if (!current) {
        throw IniFileError(path_);
    }
    const std::string text = ini::WithValue(current->first, section, key, std::to_string(value));
    if (!ReplaceFile(target, text, current->second)) {
        throw IniFileError(path_);
    }
}

std::string SettingsFilePath() {
    char executable[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof executable) {
        return "tap.ini";
    }
    return DirectoryOf(std::string(executable, static_cast<std::size_t>(length))) + "tap.ini";
}
