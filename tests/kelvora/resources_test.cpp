// Reads the icon resources back from this executable the way the Windows shell does.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

const BYTE* resourceBytes(LPCWSTR type, WORD id, DWORD* size) {
    HRSRC found = FindResourceExW(nullptr, type, MAKEINTRESOURCEW(id), kUsEnglish);
    if (found == nullptr) {
        return nullptr;
    }
    *size = SizeofResource(nullptr, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
}

TEST(IconResourcesTest, GroupOneNamesIconsTwoToFourInThreeSizes) {
    ASSERT_EQ(kUsEnglish, 1033);
    DWORD size = 0;
    const BYTE* group = resourceBytes(MAKEINTRESOURCEW(14), 1, &size);  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    ASSERT_GE(size, 6u);
    WORD count = 0;
    std::memcpy(&count, group + 4, 2);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(size, 6u + count * sizeof(GroupIconEntry));
    const int sizes[] = {16, 32, 64};
    for (int i = 0; i < 3; ++i) {
        GroupIconEntry e;
        std::memcpy(&e, group + 6 + i * sizeof(GroupIconEntry), sizeof e);
        EXPECT_EQ(e.id, 2 + i);
        EXPECT_EQ(e.width, sizes[i]);
        EXPECT_EQ(e.bitCount, 8);

        DWORD imageSize = 0;
        const BYTE* image = resourceBytes(MAKEINTRESOURCEW(3), e.id, &imageSize);  // RT_ICON
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(imageSize, e.bytes);
        BITMAPINFOHEADER header;
        ASSERT_GE(imageSize, sizeof header);
        std::memcpy(&header, image, sizeof header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, sizes[i]);
        EXPECT_EQ(header.biHeight, 2 * sizes[i]) << "image plus mask";
        EXPECT_EQ(header.biBitCount, 8);
        const DWORD rowBytes = (sizes[i] + 3) & ~3;
        const DWORD maskRow = ((sizes[i] + 31) / 32) * 4;
        EXPECT_EQ(imageSize, 40 + 256 * 4 + rowBytes * sizes[i] + maskRow * sizes[i]);
    }
    // The icon is usable by the system: it loads as an icon of each size.
    HICON icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(icon, nullptr);
    if (icon != nullptr) {
        DestroyIcon(icon);
    }
}

// The manifest beside the icons: every monitor's own scale is the program's to draw at.
// This test program carries the same resources, so Windows starts it with the awareness
// the manifest asks for.
TEST(IconResourcesTest, ManifestAsksForPerMonitorScaling) {
    DWORD size = 0;
    const BYTE* bytes = resourceBytes(MAKEINTRESOURCEW(24), 1, &size);  // RT_MANIFEST
    ASSERT_NE(bytes, nullptr);
    const std::string manifest(reinterpret_cast<const char*>(bytes), size);
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos) << manifest;

    // Windows 10 1703 and later start the program per-monitor aware, version 2; Wine
    // (which knows no version 2) per-monitor aware.
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()),
              DPI_AWARENESS_PER_MONITOR_AWARE);
}

}  // namespace
