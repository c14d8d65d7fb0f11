// "% Processor Performance" through pdh.dll, loaded from the system directory and
// resolved by name on first use.

#include <windows.h>

#include <cstdint>

#include "platform/windows_text.h"
#include "sysinfo/cpu_windows.h"
#include "sysinfo/processor_counter.h"

namespace kv::sysinfo {

namespace {

using PdhStatus = LONG;
using PdhHandle = HANDLE;

// Laid out as PDH_FMT_COUNTERVALUE.
struct pdhFmtCounterValue {
    // Status of the value itself, separate from the return code of the call: the call can succeed
    // while this is non-zero, so the caller tests both.
    std::uint32_t CStatus;
    // Puts DoubleVal at offset 8, where the library writes it: 4 + 4 + 8 bytes make the 16
    // asserted below.
    std::uint32_t padding;
    double DoubleVal;
};
static_assert(sizeof(pdhFmtCounterValue) == 16);

constexpr DWORD kPdhFmtDouble = 0x00000200;

struct PdhFunctions {
    PdhStatus(WINAPI* openQuery)(const wchar_t*, DWORD_PTR, PdhHandle*) = nullptr;
    PdhStatus(WINAPI* addEnglishCounter)(PdhHandle, const char*, DWORD_PTR, PdhHandle*) = nullptr;
    PdhStatus(WINAPI* addCounter)(PdhHandle, const wchar_t*, DWORD_PTR, PdhHandle*) = nullptr;
    PdhStatus(WINAPI* collect)(PdhHandle) = nullptr;
    PdhStatus(WINAPI* formatted)(PdhHandle, DWORD, DWORD*, pdhFmtCounterValue*) = nullptr;
    PdhStatus(WINAPI* closeQuery)(PdhHandle) = nullptr;

    // All six pointers are required, because the lambdas below call them without a test of their
    // own.
    bool complete() const {
        return openQuery && addEnglishCounter && addCounter && collect && formatted && closeQuery;
    }
};

template <class Fn>
void resolve(HMODULE module, const char* name, Fn& fn) {
    // An export that is not found leaves a null pointer here, which complete() reports later.
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const PdhFunctions& pdh() {
    // The initializer runs once, and later calls get the same table. A failed load is remembered
    // too: the null pointers stay and no new attempt is made.
    static const PdhFunctions functions = [] {
        PdhFunctions f;
        // The handle is not released, since the stored pointers are valid only while the library
        // stays loaded.
        HMODULE module = ::LoadLibraryExW(L"pdh.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) {
            return f;
        }
        resolve(module, "PdhOpenQueryW", f.openQuery);
        resolve(module, "PdhAddEnglishCounterA", f.addEnglishCounter);
        resolve(module, "PdhAddCounterW", f.addCounter);
        resolve(module, "PdhCollectQueryData", f.collect);
        resolve(module, "PdhGetFormattedCounterValue", f.formatted);
        resolve(module, "PdhCloseQuery", f.closeQuery);
        return f;
    }();
    return functions;
}

}  // namespace

double getProcessorPerformancePercent() {
    const PdhFunctions& f = pdh();
    if (!f.complete()) {
        return 0;
    }
    // The lambdas share these two handles by reference: open fills query, adding a path fills
    // counter, and the later steps read them, so both must outlive the call at the end.
    PdhHandle query = nullptr;
    PdhHandle counter = nullptr;
    CounterCalls calls;
    calls.open = [&] { return f.openQuery(nullptr, 0, &query) == 0; };
    calls.addEnglish = [&](std::string_view path) {
        // A string_view need not end in a NUL, which the C function relies on, so the path is
        // copied first.
        std::string text(path);
        return f.addEnglishCounter(query, text.c_str(), 0, &counter) == 0;
    };
    calls.addLocalized = [&](std::string_view path) {
        std::wstring wide = platform::toWide(path);
        return f.addCounter(query, wide.c_str(), 0, &counter) == 0;
    };
    calls.collect = [&] { return f.collect(query) == 0; };
    calls.wait = [] { ::Sleep(80); };
    calls.formatted = [&](std::uint32_t& status, double& value) {
        pdhFmtCounterValue v{};
        if (f.formatted(counter, kPdhFmtDouble, nullptr, &v) != 0) {
            return false;
        }
        status = v.CStatus;
        value = v.DoubleVal;
        return true;
    };
    calls.close = [&] { f.closeQuery(query); };
    return processorPerformancePercent(calls);
}

}  // namespace kv::sysinfo
