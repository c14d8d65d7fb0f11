#include "ui/system_theme.h"

#include <windows.h>

namespace kv::ui {

bool systemPrefersDark() {
    DWORD lightApps = 1;
    DWORD size = sizeof lightApps;
    const LSTATUS read = ::RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightApps, &size);
    // Without the value (older Windows, Wine) the system is light.
    return read == ERROR_SUCCESS && lightApps == 0;
}

}  // namespace kv::ui
