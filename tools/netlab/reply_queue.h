#pragma once
// Replies waiting for their moment: each far host answers after its own delay, so a reply
// is released when it is due, whatever arrived before or after it. Earlier due times go
// first; replies due at the same moment keep the order they were queued in. The buffers
// of released replies are kept and reused, so a steady flow of pings allocates nothing.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kv::netlab {

class ReplyQueue {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ReplyQueue(std::size_t capacity) : capacity_(capacity) {}

    // Queues a copy of `packet`; false when the queue is full (the reply is dropped).
    bool push(Clock::time_point due, std::span<const std::uint8_t> packet);

    // When the earliest waiting reply is due; nothing when none waits.
    std::optional<Clock::time_point> nextDue() const;

    // Hands every reply due at `now` to `send`, earliest first; returns how many.
    template <class Send>
    std::size_t releaseDue(Clock::time_point now, Send&& send) {
        std::size_t released = 0;
        while (!heap_.empty() && heap_.front().due <= now) {
            Entry entry = popEarliest();
            send(std::span<const std::uint8_t>(entry.bytes));
            spare_.push_back(std::move(entry.bytes));
            ++released;
        }
        return released;
    }

    std::size_t size() const { return heap_.size(); }

  private:
    struct Entry {
        Clock::time_point due;
        std::uint64_t order = 0;
        std::vector<std::uint8_t> bytes;
    };

    Entry popEarliest();

    std::size_t capacity_;
    std::uint64_t nextOrder_ = 0;
    std::vector<Entry> heap_;
    std::vector<std::vector<std::uint8_t>> spare_;
};

}  // namespace kv::netlab
