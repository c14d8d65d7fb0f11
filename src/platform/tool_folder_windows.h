#pragma once
// Where a program named without a folder is found on Windows: in the system folder
// (GetSystemDirectoryW), never through the search path, so that a folder on PATH that a
// user can write to never supplies a tool to a program running as administrator.
// PowerShell lives in its own folder under the system folder.
//
// The tests replace the system tools with stand-ins through a file beside the program:
// "<program>.exe.tool-folder" holding a folder's path on its first line. A program named
// without a folder is then looked up in that folder first (every tool directly in it),
// then in the system folder. The file is no weaker than the program's own folder, which
// the loader already trusts for DLLs: whoever can write a file there can replace the
// program itself. No installation ships one.

#include <string>
#include <string_view>

namespace kv::platform {

// The folder named by the file beside the program, or empty when there is none (or it
// is empty or longer than a path may be).
std::wstring toolFolderOverride();

// Where `name` (no folder) is looked for in the system folder `folder`, without an
// extension and without checking that it is there: "<folder>\ping", and
// "<folder>\WindowsPowerShell\v1.0\powershell" for PowerShell.
std::wstring systemToolBase(const std::wstring& folder, std::wstring_view name);

// The system folder (GetSystemDirectoryW); empty when the system gives none.
std::wstring systemFolder();

}  // namespace kv::platform
