#pragma once
// Whether everything written to an output stream reached it: the stream's buffer is
// written out and its error state read. A reader that went away (a closed pipe, as
// "| head -c1" leaves it) is told apart from a write that failed (a full disk).

#include <cstdio>

namespace jackprobe {

enum class OutputState {
    Written,
    ClosedByReader,
    Failed,
};

struct OutputCheck {
    OutputState state = OutputState::Written;
    int cause = 0;  // the errno value of the failure
};

// One output stream of a run, flushed only through here: a stream whose flush failed
// may report nothing on the next one, so the first failure is kept.
class CheckedOutput {
  public:
    explicit CheckedOutput(std::FILE* f) : file_(f) {}
    std::FILE* file() const { return file_; }
    // Writes out the buffer and returns the first failure of the stream so far, also
    // of writes and flushes made elsewhere (then by what the stream is now).
    OutputCheck flush();

  private:
    std::FILE* file_;
    OutputCheck first_;
};

// True when `f` is a pipe or socket whose reader has gone (platform).
bool readerHasGone(std::FILE* f);

}  // namespace jackprobe
