/*
 * Captures up to 48 return addresses and describes each by its module's file name, the offset from
 * the module's base and the absolute address. The offset does not depend on where the module was
 * loaded, so it can be compared between runs. A frame outside any known module shows "?" and the
 * address alone.
 */
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "logging/stack_trace.h"
#include "common/windows_text.h"

namespace kv::logging {

// Return addresses, each with the module it lies in and its offset there.
std::string currentStackTrace() {
    void* frames[48];
    const USHORT n = RtlCaptureStackBackTrace(1, 48, frames, nullptr);
    std::string out;
    for (USHORT i = 0; i < n; ++i) {
        if (frames[i] == nullptr) {
            break;  // the walk ran past the thread's first frame
        }
        if (!out.empty()) {
            out += '\n';
        }
        HMODULE module = nullptr;
        std::string name = "?";
        std::uintptr_t base = 0;
        // The first flag makes the third argument an address inside the module instead of a name;
        // the second leaves the reference count alone, so no FreeLibrary is due.
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCWSTR>(frames[i]), &module)) {
            wchar_t path[MAX_PATH];
            // A longer path is cut and len is then MAX_PATH, which still fits the buffer.
            const DWORD len = GetModuleFileNameW(module, path, MAX_PATH);
            if (len > 0) {
                std::wstring_view p(path, len);
                const auto slash = p.find_last_of(L"\\/");
                name = fromWide(slash == std::wstring_view::npos ? p : p.substr(slash + 1));
            }
            base = reinterpret_cast<std::uintptr_t>(module);
        }
        const auto addr = reinterpret_cast<std::uintptr_t>(frames[i]);
        char buf[64];
        // With base 0x7000 and address 0x7123 this gives "+0x123 [0x7123]".
        if (base != 0 && addr >= base) {
            std::snprintf(buf, sizeof buf, "+0x%llx [0x%llx]",
                          static_cast<unsigned long long>(addr - base),
                          static_cast<unsigned long long>(addr));
        } else {
            std::snprintf(buf, sizeof buf, " [0x%llx]", static_cast<unsigned long long>(addr));
        }
        out += name;
        out += buf;
    }
    return out;
}

}  // namespace kv::logging
