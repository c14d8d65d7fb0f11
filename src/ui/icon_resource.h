#pragma once
// The application icon, held in the executable as the bytes of an ICO file.

#include <QIcon>
#include <cstddef>
#include <span>

namespace kv::ui {

// The bytes of icon.ico: 16, 32 and 64 pixel images.
std::span<const unsigned char> appIconBytes();

// The icon made from those bytes.
QIcon AppIcon();

}  // namespace kv::ui
