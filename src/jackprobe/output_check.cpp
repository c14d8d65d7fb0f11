#include "jackprobe/output_check.h"

#include <cerrno>

namespace jackprobe {

OutputCheck CheckedOutput::flush() {
    errno = 0;
    const bool flushed = std::fflush(file_) == 0;
    const int cause = errno;
    if (first_.state != OutputState::Written || (flushed && !std::ferror(file_))) {
        return first_;
    }
    if (!flushed && cause != 0) {
        first_ = {cause == EPIPE ? OutputState::ClosedByReader : OutputState::Failed, cause};
    } else if (readerHasGone(file_)) {
        // An earlier write or flush failed and took its cause with it.
        first_ = {OutputState::ClosedByReader, EPIPE};
    } else {
        first_ = {OutputState::Failed, EIO};
    }
    return first_;
}

}  // namespace jackprobe
