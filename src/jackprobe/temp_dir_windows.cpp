/*
 * Makes the folder with its access list in place from the start: the list's text becomes a
 * descriptor once, and each try at a random name hands it to the creating call. One result
 * variable carries success, a hard failure or running out of tries to a single exit.
 */
#include <windows.h>

#include <sddl.h>

#include <filesystem>
#include <random>
#include <system_error>

#include "common/windows_text.h"
#include "jackprobe/temp_dir.h"

namespace jackprobe {

kv::Result<std::string> makeTempDir(std::string_view prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        return kv::Error("temp directory: " + ec.message());
    }
    // Allocated by the conversion below and owned here, so the loop leaves with break, not return,
    // to reach LocalFree.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            kv::toWide(kTempFolderAccess).c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return kv::Error("mkdir " + base.string() +
                         ": access list: " + kv::windowsErrorText(::GetLastError()));
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    std::random_device random;
    // Stays the answer only when all 10000 names were taken; both breaks in the loop replace it.
    kv::Result<std::string> result =
        kv::Error("mkdir " + (base / (std::string(prefix) + "*")).string() + ": too many attempts");
    for (int attempt = 0; attempt < 10000; ++attempt) {
        const fs::path dir = base / (std::string(prefix) + std::to_string(random()));
        // The folder is made with its access list; a name that exists (also as a link)
        // is never used.
        if (::CreateDirectoryW(dir.wstring().c_str(), &attributes)) {
            result = dir.string();
            break;
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_ALREADY_EXISTS) {
            result = kv::Error("mkdir " + dir.string() + ": " + kv::windowsErrorText(code));
            break;
        }
    }
    ::LocalFree(descriptor);
    return result;
}

}  // namespace jackprobe
