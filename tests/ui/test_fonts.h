#pragma once
// The widget tests' fonts: a fontconfig file of their own, so that neither the fonts a
// machine happens to have nor its family preferences decide the sizes the tests measure.
// Two sets, both from scripts/setup.sh's packages; KELVORA_TEST_FONTS chooses one:
//   dejavu (default)   DejaVu Sans, DejaVu Serif, DejaVu Sans Mono
//   liberation-noto    Liberation Sans, Liberation Serif, Noto Sans Mono, with DejaVu
//                      after them for the glyphs they lack (a machine with those fonts
//                      installed beside DejaVu, where monospace is Noto Sans Mono)
// The look tests run under both (tests/ui/CMakeLists.txt).

namespace kv::testsupport {

// Writes the chosen set's fontconfig file and names it in FONTCONFIG_FILE; before the
// QApplication is made. Ends the process with a message for an unknown set name or a
// set whose fonts are not installed.
void useTestFontSet();

}  // namespace kv::testsupport
