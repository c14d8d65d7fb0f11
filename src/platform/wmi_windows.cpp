// WMI over COM: the multithreaded apartment (an apartment the thread already has is
// accepted), the native locator, a connection to the local namespace, a forward-only
// query, and each named property read from every object, within the query's time limit
// (wmi_limits.h). Everything acquired is released on every way out. Calls on different
// threads run side by side: a slow provider holds up only the query that asked it.

#include <windows.h>
// after windows.h
#include <oleauto.h>
#include <wbemidl.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows_text.h"
#include "platform/wmi.h"
#include "platform/wmi_limits.h"
#include "platform/wql_select.h"

namespace kv::platform {

namespace {

// An owned COM interface pointer.
template <class T>
class ComRef {
  public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // For out parameters of COM calls. What was held is released first, because the callee
    // overwrites the pointer without looking at it and the old reference would leak.
    T** put() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_ != nullptr) {
            p_->Release();
            p_ = nullptr;
        }
    }

  private:
    T* p_ = nullptr;
};

// An owned BSTR. SysAllocString gives null when memory runs out, so valid() has to be asked before
// the string goes into a call; SysFreeString accepts null, so the destructor needs no check.
class Bstr {
  public:
    explicit Bstr(std::string_view text) : b_(::SysAllocString(toWide(text).c_str())) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { ::SysFreeString(b_); }
    BSTR get() const { return b_; }
    bool valid() const { return b_ != nullptr; }

  private:
    BSTR b_;
};

// An owned VARIANT. It has to be initialised before use because VariantClear reads its type to
// decide what to free, such as the string or array a property was returned in.
class Variant {
  public:
    Variant() { ::VariantInit(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    ~Variant() { ::VariantClear(&v_); }
    VARIANT* get() { return &v_; }
    const VARIANT& operator*() const { return v_; }

  private:
    VARIANT v_;
};

// COM on this thread for the length of one query. The multithreaded apartment is asked
// for; a thread that already has COM (of either kind) keeps it. Only an initialisation
// made here is undone here.
class ComApartment {
  public:
    ComApartment() {
        hr_ = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        owned_ = SUCCEEDED(hr_);  // S_OK and S_FALSE both need a CoUninitialize
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (owned_) {
            ::CoUninitialize();
        }
    }
    // RPC_E_CHANGED_MODE means the thread already runs COM in the other kind of apartment. The
    // call failed, so there is nothing to undo, but COM works on this thread and the query can go
    // on.
    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return hr_; }

  private:
    HRESULT hr_ = E_FAIL;
    bool owned_ = false;
};

Error comError(std::string_view step, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    std::string text = windowsErrorText(static_cast<DWORD>(hr));
    // When windowsErrorText has nothing better than the same hex code, the message shows it once
    // instead of as "0x80041017 (0x80041017)".
    if (text == code) {
        return Error("wmi: " + std::string(step) + ": " + code);
    }
    return Error("wmi: " + std::string(step) + ": " + text + " (" + code + ")");
}

// The length comes from the BSTR itself, not from a terminating zero, so text with embedded zeros
// is kept whole. Null is a valid BSTR and means empty text.
std::string bstrText(BSTR b) {
    if (b == nullptr) {
        return {};
    }
    return fromWide(std::wstring_view(b, ::SysStringLen(b)));
}

Result<WmiValue> textArray(SAFEARRAY* array) {
    std::vector<std::string> texts;
    if (array == nullptr) {
        return WmiValue(std::move(texts));
    }
    if (::SafeArrayGetDim(array) != 1) {
        return Error("text array with more than one dimension");
    }
    // Both bounds are inclusive and the lower one need not be 0. An empty array has an upper bound
    // one below its lower, so the loop does not run and the list stays empty.
    LONG lower = 0;
    LONG upper = -1;
    if (FAILED(::SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(::SafeArrayGetUBound(array, 1, &upper))) {
        return Error("text array without bounds");
    }
    for (LONG i = lower; i <= upper; ++i) {
        BSTR element = nullptr;
        if (FAILED(::SafeArrayGetElement(array, &i, &element))) {
            return Error("text array element unreadable");
        }
        // SafeArrayGetElement hands out a copy of the string, which has to be freed here once its
        // text is taken.
        texts.push_back(bstrText(element));
        ::SysFreeString(element);
    }
    return WmiValue(std::move(texts));
}

// A property value as the project holds it. WMI delivers unsigned 16- and 32-bit
// properties in signed variants; the property's CIM type tells them apart.
Result<WmiValue> convertVariant(const VARIANT& v, CIMTYPE cimType) {
    const bool cimUnsigned = cimType == CIM_UINT8 || cimType == CIM_UINT16 ||
                             cimType == CIM_UINT32 || cimType == CIM_UINT64;
    switch (v.vt) {
        case VT_EMPTY:
        case VT_NULL:
            return WmiValue();
        // 64-bit integers come this way too and stay text here; assignWmiValue parses them when
        // the field is an integer.
        case VT_BSTR:
            return WmiValue(bstrText(v.bstrVal));
        case VT_BOOL:
            return WmiValue(v.boolVal != VARIANT_FALSE);
        case VT_UI1:
            return WmiValue(static_cast<std::uint64_t>(v.bVal));
        case VT_I1:
            return WmiValue(static_cast<std::int64_t>(v.cVal));
        case VT_I2:
            if (cimUnsigned) {
                // The inner cast keeps the 16 bits and drops the sign: 65535 arrives as -1 and
                // becomes 65535 again. Widening -1 directly would give 18446744073709551615. The
                // 32-bit case below works the same way.
                return WmiValue(static_cast<std::uint64_t>(static_cast<std::uint16_t>(v.iVal)));
            }
            return WmiValue(static_cast<std::int64_t>(v.iVal));
        case VT_UI2:
            return WmiValue(static_cast<std::uint64_t>(v.uiVal));
        case VT_I4:
        case VT_INT:
            if (cimUnsigned) {
                return WmiValue(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.lVal)));
            }
            return WmiValue(static_cast<std::int64_t>(v.lVal));
        case VT_UI4:
        case VT_UINT:
            return WmiValue(static_cast<std::uint64_t>(v.ulVal));
        case VT_I8:
            return WmiValue(static_cast<std::int64_t>(v.llVal));
        case VT_UI8:
            return WmiValue(static_cast<std::uint64_t>(v.ullVal));
        case VT_ARRAY | VT_BSTR:
            return textArray(v.parray);
        default:
            return Error("unsupported value type " + std::to_string(v.vt));
    }
}

// The properties of `className` among `wanted`, asked of the class definition.
Result<std::vector<std::string>> classProperties(IWbemServices* services,
                                                 const std::string& className,
                                                 const std::vector<std::string>& wanted) {
    Bstr name(className);
    if (!name.valid()) {
        return Error("wmi: out of memory");
    }
    ComRef<IWbemClassObject> definition;
    HRESULT hr = services->GetObject(name.get(), WBEM_FLAG_RETURN_WBEM_COMPLETE, nullptr,
                                     definition.put(), nullptr);
    if (FAILED(hr)) {
        return comError("GetObject " + className, hr);
    }
    std::vector<std::string> present;
    for (const std::string& property : wanted) {
        // "*" names no property and is kept as it is. For the others Get is called with no
        // outputs, which only asks whether the class has the property.
        if (property == "*" ||
            SUCCEEDED(definition->Get(toWide(property).c_str(), 0, nullptr, nullptr, nullptr))) {
            present.push_back(property);
        }
    }
    return present;
}

// Runs `wql` once and reads the named properties of every object, until `deadline`.
Result<std::vector<WmiObject>> runOnce(IWbemServices* services, std::string_view wql,
                                       const std::vector<std::string>& properties,
                                       std::chrono::steady_clock::time_point deadline,
                                       HRESULT& failedWith) {
    // Stays S_OK unless ExecQuery or Next fails, so the caller can tell a refused query from other
    // errors and decide on a second attempt.
    failedWith = S_OK;
    Bstr language("WQL");
    Bstr query(wql);
    if (!language.valid() || !query.valid()) {
        return Error("wmi: out of memory");
    }
    ComRef<IEnumWbemClassObject> rows;
    // WBEM_FLAG_RETURN_IMMEDIATELY lets the call return before the results are ready, so a bad
    // query may show up only at the first Next; that is why both places record their HRESULT.
    HRESULT hr = services->ExecQuery(language.get(), query.get(),
                                     WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                     rows.put());
    if (FAILED(hr)) {
        failedWith = hr;
        return comError("ExecQuery", hr);
    }
    std::vector<std::wstring> wideNames;
    wideNames.reserve(properties.size());
    for (const std::string& name : properties) {
        wideNames.push_back(toWide(name));
    }
    std::vector<WmiObject> objects;
    Status read = enumerateUntil(
        deadline, kWmiQueryTimeLimit, [&](std::chrono::milliseconds wait) -> Result<WmiNext> {
            ComRef<IWbemClassObject> object;
            ULONG returned = 0;
            // Next takes a 32-bit signed wait in which -1 means for ever, so a larger count is
            // capped before the cast; 4294967295 ms would otherwise turn into exactly that -1.
            const LONG waitMs =
                wait.count() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<LONG>(wait.count());
            HRESULT next = rows->Next(waitMs, 1, object.put(), &returned);
            // Tested before the count: a timeout is a success code that also comes with zero
            // objects, and would be taken for the end of the results.
            if (next == WBEM_S_TIMEDOUT) {
                return WmiNext::TimedOut;
            }
            if (FAILED(next)) {
                failedWith = next;
                return comError("Next", next);
            }
            if (returned == 0) {
                return WmiNext::End;
            }
            WmiObject values;
            for (std::size_t i = 0; i < properties.size(); ++i) {
                // A fresh one for each property, so its contents are cleared however the iteration
                // ends, the `continue` included.
                Variant value;
                CIMTYPE cimType = 0;
                HRESULT got = object->Get(wideNames[i].c_str(), 0, value.get(), &cimType, nullptr);
                if (got == static_cast<HRESULT>(WBEM_E_NOT_FOUND)) {
                    continue;  // absent: the row reads its placeholder
                }
                if (FAILED(got)) {
                    return comError("Get " + properties[i], got);
                }
                Result<WmiValue> converted = convertVariant(*value, cimType);
                if (!converted.ok()) {
                    return Error::wrap("wmi: property \"" + properties[i] + "\": %w",
                                       converted.error());
                }
                values.emplace(properties[i], std::move(*converted));
            }
            objects.push_back(std::move(values));
            return WmiNext::Object;
        });
    if (!read) {
        return read.error();
    }
    return objects;
}

}  // namespace

Result<std::vector<WmiObject>> runWmiQuery(std::string_view wql, std::string_view ns,
                                           const std::vector<std::string>& properties) {
    // One deadline for the whole call: connecting uses up part of it, and a second run below gets
    // what the first left over.
    const auto deadline = std::chrono::steady_clock::now() + kWmiQueryTimeLimit;
    // Declared before the interface pointers so that it is destroyed after them; they have to be
    // released while COM is still initialised on this thread.
    ComApartment apartment;
    if (!apartment.usable()) {
        return comError("CoInitializeEx", apartment.result());
    }
    ComRef<IWbemLocator> locator;
    HRESULT hr = ::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWbemLocator, reinterpret_cast<void**>(locator.put()));
    if (FAILED(hr)) {
        return comError("CoCreateInstance(WbemLocator)", hr);
    }
    Bstr nsText(ns.empty() ? std::string_view("ROOT\\CIMV2") : ns);
    if (!nsText.valid()) {
        return Error("wmi: out of memory");
    }
    ComRef<IWbemServices> services;
    hr = locator->ConnectServer(nsText.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                services.put());
    if (FAILED(hr)) {
        return comError("ConnectServer", hr);
    }
    // Impersonation lets the WMI service act as the calling user; it has to be set on the proxy
    // before the query is sent through it.
    hr = ::CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                             RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                             EOAC_NONE);
    if (FAILED(hr)) {
        return comError("CoSetProxyBlanket", hr);
    }
    HRESULT failedWith = S_OK;
    Result<std::vector<WmiObject>> objects =
        runOnce(services.get(), wql, properties, deadline, failedWith);
    if (objects || failedWith != static_cast<HRESULT>(WBEM_E_INVALID_QUERY)) {
        return objects;
    }
    // A release whose class lacks a selected property refuses the whole query: asked
    // again with the properties the class has, the others read as absent.
    std::optional<WqlSelect> select = parseWqlSelect(wql);
    if (!select) {
        return objects;
    }
    Result<std::vector<std::string>> present =
        classProperties(services.get(), select->className, select->properties);
    // The first error stays the answer when the class cannot be read or lacks none of the
    // properties, since the query was then refused for some other reason.
    if (!present || present->size() == select->properties.size()) {
        return objects;
    }
    std::optional<std::string> narrower = wqlSelecting(*select, *present);
    if (!narrower) {
        return objects;
    }
    // The full property list is still passed: with a, b and c wanted and b missing, the query
    // selects a and c, Get reports b as not found, and the objects simply have no entry for it.
    return runOnce(services.get(), *narrower, properties, deadline, failedWith);
}

}  // namespace kv::platform
