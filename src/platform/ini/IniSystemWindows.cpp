// The INI file's system layer on Windows: wide-character paths, a replacement made beside the
// file and swapped in with ReplaceFileW (or moved into place with write-through when the file
// is new).
#include "IniSystemWindows.h"
#include "IniSystem.h"

#include <algorithm>
#include <string>
#include <utility>

namespace ini {

WindowsCallTable DefaultWindowsCalls() {
    return {::GetModuleFileNameW, ::WriteFile, ::FlushFileBuffers, ::ReplaceFileW, ::MoveFileExW};
}

WindowsCallTable& WindowsCalls() {
    static WindowsCallTable table = DefaultWindowsCalls();
    return table;
}

} // namespace ini

namespace {

std::wstring Widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// Closes the handle when the scope ends.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    bool Close() {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle);
    }

private:
    HANDLE handle_;
};

std::optional<std::string> ReadAll(const std::wstring& path) {
    // Others may go on reading, writing or replacing it meanwhile; a folder does not open.
    const Handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr)) {
            return std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer, count);
    }
}

bool WriteAll(HANDLE file, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        if (!ini::WindowsCalls().writeFile(file, text.data() + done, chunk, &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The attributes that a replacement takes over from the file it replaces; read-only never gets
// this far, and the others (compressed, encrypted...) are the file system's to keep.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A new file beside target that no one else has open, or an invalid handle when the folder
// refuses one.
Handle CreateTemporaryBeside(const std::wstring& target, DWORD attributes, std::wstring& name) {
    const std::wstring stem = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_wstring(attempt) + L".tmp";
        HANDLE file = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return Handle(file);
        }
    }
    return Handle(INVALID_HANDLE_VALUE);
}

// Puts the flushed replacement in place of target. ReplaceFileW keeps what the old file carried
// beyond its bytes (creation time, security, attributes); a new file is moved in with
// write-through, so the move itself is on disk when the call returns.
bool PutInPlace(const std::wstring& replacement, const std::wstring& target, bool exists) {
    const ini::WindowsCallTable& calls = ini::WindowsCalls();
    if (!exists) {
        return calls.moveFileEx(replacement.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    }
    if (calls.replaceFile(target.c_str(), replacement.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        return true;
    }
    // Without a backup name, this error means the old file is gone already and the new one
    // still waits under its temporary name: moving it finishes the save.
    return ::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
           calls.moveFileEx(replacement.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
}

} // namespace

namespace ini {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    return ReadAll(Widen(path));
}

bool UpdateFile(const std::string& path,
                const std::function<std::string(const std::string& present)>& update) {
    const std::wstring target = Widen(path);
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false; // no such folder, or one that may not be looked into
    }
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return false;
    }
    std::string present;
    if (exists) {
        auto text = ReadAll(target);
        if (!text) {
            return false; // its content would be lost
        }
        present = std::move(*text);
    }
    const std::string text = update(present);

    std::wstring temporary;
    Handle file =
        CreateTemporaryBeside(target, exists ? attributes & KeptAttributes : 0, temporary);
    if (!file.Valid()) {
        return false;
    }
    if (WriteAll(file.Get(), text) && WindowsCalls().flushFileBuffers(file.Get()) && file.Close() &&
        PutInPlace(temporary, target, exists)) {
        return true;
    }
    file.Close();
    ::DeleteFileW(temporary.c_str());
    return false;
}

std::optional<std::string> ExecutableFolder() {
    // Paths may be longer than MAX_PATH; the name is cut short when the buffer is too small.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = WindowsCalls().getModuleFileName(nullptr, buffer.data(), size);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < size) {
            buffer.resize(length);
            break;
        }
        if (buffer.size() >= 32768) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
    const std::size_t separator = buffer.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return std::nullopt;
    }
    return Narrow(buffer.substr(0, separator + 1));
}

} // namespace ini
