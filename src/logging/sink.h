#pragma once
// Where finished log lines go: something that can be written to and closed.

#include <string_view>

namespace kv::logging {

class Sink {
  public:
    virtual ~Sink() = default;
    // Writes the bytes as they are; failures are ignored.
    virtual void write(std::string_view bytes) = 0;
    // Releases what the sink holds; failures are ignored.
    virtual void close() = 0;
};

// Standard output. Closing does nothing: standard output itself is never closed.
class StdoutSink final : public Sink {
  public:
    void write(std::string_view bytes) override;
    void close() override {}
};

}  // namespace kv::logging
