/*
 * Reads and saves single integers, holding no file content between calls. A read loads the text,
 * finds the value and parses it; a write hands UpdateFile a function that sets the key in whatever
 * text is present then. A non-empty unplacedReason_ stops both before the file system is touched.
 */
#include "IniFile.h"

#include "IniInteger.h"
#include "IniSystem.h"
#include "IniText.h"

#include <string>
#include <utility>

IniFileError::IniFileError(const std::string& path, const std::string& reason)
    : std::runtime_error("Unable to write to " + path + (reason.empty() ? "" : ": " + reason)) {}

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

IniFile IniFile::Unplaced(std::string name, std::string reason) {
    IniFile file(std::move(name));
    // The reason must not be empty: the object would then take name for a real path.
    file.unplacedReason_ = std::move(reason);
    return file;
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    if (!unplacedReason_.empty()) {
        return fallback;
    }
    // A file that cannot be read is searched as empty text.
    const std::string text = ini::ReadWholeFile(path_).value_or(std::string());
    const auto value = ini::FindValue(text, section, key);
    return value ? ini::IntegerOr(*value, fallback) : fallback;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    if (!unplacedReason_.empty()) {
        throw IniFileError(path_, unplacedReason_);
    }
    const std::string text = std::to_string(value);
    const bool saved = ini::UpdateFile(
        path_,
        [&](const std::string& present) { return ini::WithValue(present, section, key, text); },
        patience_);
    if (!saved) {
        throw IniFileError(path_);
    }
}
