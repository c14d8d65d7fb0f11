#pragma once
// The files jackprobe writes. It runs as root or administrator, often in a folder that
// other users can write to, so a name it writes to must not lead it elsewhere: a
// symbolic link (or another reparse point) planted under that name, or a FIFO or device
// put there, would make it overwrite a file of the attacker's choosing or block.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"

namespace jackprobe {

// Error code of a new file whose name exists already (as anything: file, folder, link).
inline constexpr std::string_view kFileExistsCode = "file_exists";

// An open file being written; closed with close() or when it goes.
class WrittenFile {
  public:
    // Creates `path` as a new file (O_CREAT|O_EXCL|O_NOFOLLOW; CREATE_NEW without
    // following a reparse point): never through a link and never over anything that is
    // there already. Permission bits 0644 on Linux. Errors: "create <path>: <cause>",
    // with kFileExistsCode when the name is taken.
    static kv::Result<WrittenFile> createNew(const std::string& path);

    // Opens the file the user named for output: a new file (0644 on Linux), or an
    // existing regular file, which is emptied. A symbolic link, a reparse point, a FIFO,
    // a device or a folder is refused and left as it is: "refusing to write <path>: it
    // is a symbolic link" or "refusing to write <path>: not a regular file (<kind>)".
    // Other errors: "open <path>: <cause>".
    static kv::Result<WrittenFile> openForOutput(const std::string& path);

    WrittenFile(WrittenFile&& other) noexcept;
    WrittenFile& operator=(WrittenFile&& other) noexcept;
    WrittenFile(const WrittenFile&) = delete;
    WrittenFile& operator=(const WrittenFile&) = delete;
    ~WrittenFile();

    // Appends all of `data`; "write <path>: <cause>" on failure.
    kv::Status write(std::string_view data);
    // Closes the file; "write <path>: <cause>" when the system reports a failure then.
    kv::Status close();

  private:
    WrittenFile(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    std::intptr_t handle_ = -1;  // the descriptor or HANDLE; -1 when closed
    std::string path_;
};

}  // namespace jackprobe
