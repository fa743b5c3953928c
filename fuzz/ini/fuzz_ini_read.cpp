// Any INI text: reading each of the three keys never crashes and gives the default or a value
// the conversion accepts, exactly as a deliberately plain line-by-line reader finds it.
#include "FuzzIni.h"
#include "IniInteger.h"
#include "IniText.h"

#include <cstdint>
#include <optional>

namespace {

using fuzzini::LowerCase;
using fuzzini::Trim;

// The value of key in the first section called section, found the plain way.
std::optional<std::string> PlainFind(std::string_view text, const std::string& section,
                                     const std::string& key) {
    std::vector<std::string> lines = fuzzini::Pieces(text);
    if (lines[0].rfind("\xEF\xBB\xBF", 0) == 0) {
        lines[0].erase(0, 3);
    }
    enum { Before, Inside } where = Before;
    for (const std::string& raw : lines) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            if (where == Inside) {
                return std::nullopt;
            }
            const std::string name = Trim(line.substr(1, line.find(']') - 1));
            if (LowerCase(name) == LowerCase(section)) {
                where = Inside;
            }
            continue;
        }
        const auto equals = line.find('=');
        if (where == Inside && equals != std::string::npos &&
            LowerCase(Trim(line.substr(0, equals))) == LowerCase(key)) {
            return Trim(line.substr(equals + 1));
        }
    }
    return std::nullopt;
}

struct Key {
    const char* section;
    const char* key;
    std::int32_t fallback;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Key& key :
         {Key{"Tap", "TapParam", 6}, Key{"Layout", "Top", 100}, Key{"Layout", "Left", 200}}) {
        const auto found = ini::FindValue(text, key.section, key.key);
        const auto plain = PlainFind(text, key.section, key.key);
        fuzzini::Require(found.has_value() == plain.has_value(), "key found as the plain way");
        fuzzini::Require(!found || std::string(*found) == *plain, "same value text");
        const std::int32_t value = found ? ini::IntegerOr(*found, key.fallback) : key.fallback;
        fuzzini::Require(value == key.fallback || ini::ParseInteger(*found) == value,
                         "the default or an accepted value");
    }
    return 0;
}
