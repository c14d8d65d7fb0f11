// The version resources of the three programs as Windows reads them (Explorer's Details
// tab, inventory tools): the project's version as numbers and as text, product name and
// a description of each program.

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/project_version.h"
#include "common/windows_text.h"
#include "support/build_paths.h"

namespace {

// The raw version block of one program and lookups into it. An empty block means that nothing
// could be read.
struct VersionInfo {
    std::vector<char> block;

    std::string text(const char* name) const {
        void* value = nullptr;
        UINT length = 0;
        // 0409 is US English and 04B0 is code page 1200, Unicode. Strings stored only under
        // another pair come back as empty text.
        const std::wstring key = L"\\StringFileInfo\\040904B0\\" + kv::toWide(name);
        // Rejecting a zero length keeps the subtraction below from wrapping around.
        if (!::VerQueryValueW(block.data(), key.c_str(), &value, &length) || length == 0) {
            return {};
        }
        // The length counts UTF-16 units, the terminating zero included.
        return kv::fromWide(std::wstring_view(static_cast<const wchar_t*>(value), length - 1));
    }
    const VS_FIXEDFILEINFO* fixed() const {
        void* value = nullptr;
        UINT length = 0;
        // A lone backslash asks for the root, which is the fixed numeric part.
        if (!::VerQueryValueW(block.data(), L"\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO)) {
            return nullptr;
        }
        // The result points into `block`, so it must not outlive this object or a change to the
        // block.
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }
};

VersionInfo readVersionInfo(const std::string& program) {
    const std::wstring path = kv::toWide(program);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    VersionInfo info;
    if (size == 0) {
        return info;
    }
    info.block.resize(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, info.block.data())) {
        // The resize has already filled the block with zeros. Without clearing it, a failed read
        // would pass the caller's check for an empty block.
        info.block.clear();
    }
    return info;
}

// "0.12.3" as the four 16-bit numbers of the fixed part.
void expectNumbers(DWORD high, DWORD low, const std::string& program) {
    // Each DWORD packs two numbers. For 0.12.3, `high` is 0x0000000C, giving 0 and 12, and the
    // upper half of `low` is 3.
    const std::string numbers = std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) +
                                "." + std::to_string(HIWORD(low));
    EXPECT_EQ(numbers, kv::kProjectVersion) << program;
    // The project version has three parts, so the fourth number has to be zero.
    EXPECT_EQ(LOWORD(low), 0) << program;
}

TEST(VersionResource, EveryProgramCarriesTheProjectVersion) {
    const struct Program {
        const char* path;
        const char* file;
    } programs[] = {
        {KELVORA_EXE, "kelvora.exe"},
        {KELVORA_CLI_EXE, "kelvora-cli.exe"},
        {JACKPROBE_EXE, "jackprobe.exe"},
    };
    for (const Program& p : programs) {
        const VersionInfo info = readVersionInfo(kv::testsupport::nativePath(p.path));
        // A failed assertion ends the whole test, so the programs after this one are not looked
        // at.
        ASSERT_FALSE(info.block.empty()) << p.file << ": no version resource";
        const VS_FIXEDFILEINFO* fixed = info.fixed();
        ASSERT_NE(fixed, nullptr) << p.file;
        // This value marks every valid VS_FIXEDFILEINFO.
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu) << p.file;
        expectNumbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS, p.file);
        expectNumbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS, p.file);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP)) << p.file;

        EXPECT_EQ(info.text("FileVersion"), kv::kProjectVersion) << p.file;
        EXPECT_EQ(info.text("ProductVersion"), kv::kProjectVersion) << p.file;
        EXPECT_EQ(info.text("ProductName"), "Kelvora") << p.file;
        EXPECT_EQ(info.text("CompanyName"), "Kelvora") << p.file;
        EXPECT_EQ(info.text("OriginalFilename"), p.file);
        EXPECT_FALSE(info.text("FileDescription").empty()) << p.file;
    }
}

}  // namespace
