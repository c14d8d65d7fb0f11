#include <windows.h>

#include <cstdlib>
#include <vector>

#include "common/environment.h"
#include "common/windows_text.h"

namespace kv {

std::string getEnv(std::string_view name) {
    return lookupEnv(name).value_or(std::string());
}

// An unset variable has no size at all; an empty one needs room for its terminator.
std::optional<std::string> lookupEnv(std::string_view name) {
    const std::wstring wname = toWide(name);
    const DWORD need = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (need == 0) {
        return std::nullopt;
    }
    std::vector<wchar_t> buf(need);
    const DWORD got = GetEnvironmentVariableW(wname.c_str(), buf.data(), need);
    if (got >= need) {
        return std::nullopt;
    }
    return fromWide(std::wstring_view(buf.data(), got));
}

// Both the process block and the C runtime's copy are updated, so that readers of
// either see the same value.
void setEnv(std::string_view name, std::string_view value) {
    const std::wstring wname = toWide(name);
    const std::wstring wvalue = toWide(value);
    SetEnvironmentVariableW(wname.c_str(), wvalue.c_str());
    _wputenv_s(wname.c_str(), wvalue.c_str());
}

void unsetEnv(std::string_view name) {
    const std::wstring wname = toWide(name);
    SetEnvironmentVariableW(wname.c_str(), nullptr);
    _wputenv_s(wname.c_str(), L"");
}

}  // namespace kv
