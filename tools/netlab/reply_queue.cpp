/*
 * Keeps waiting replies in a binary heap ordered by due time and then by a running number, so the
 * front entry is the next to go.
 */
#include "reply_queue.h"

#include <algorithm>

namespace kv::netlab {

namespace {

// std::push_heap keeps the largest element in front; "larger" here means due earlier.
template <class Entry>
bool dueLater(const Entry& a, const Entry& b) {
    if (a.due != b.due) {
        return a.due > b.due;
    }
    return a.order > b.order;
}

}  // namespace

bool ReplyQueue::push(Clock::time_point due, std::span<const std::uint8_t> packet) {
    if (heap_.size() >= capacity_) {
        return false;
    }
    Entry entry;
    entry.due = due;
    entry.order = nextOrder_++;
    // A spare buffer brings its capacity along, so the assign below allocates only for a larger
    // packet.
    if (!spare_.empty()) {
        entry.bytes = std::move(spare_.back());
        spare_.pop_back();
    }
    entry.bytes.assign(packet.begin(), packet.end());
    heap_.push_back(std::move(entry));
    std::push_heap(heap_.begin(), heap_.end(), dueLater<Entry>);
    return true;
}

std::optional<ReplyQueue::Clock::time_point> ReplyQueue::nextDue() const {
    if (heap_.empty()) {
        return std::nullopt;
    }
    return heap_.front().due;
}

ReplyQueue::Entry ReplyQueue::popEarliest() {
    // Moves the earliest entry to the back, where it can be taken out. The heap must not be empty;
    // releaseDue checks that first.
    std::pop_heap(heap_.begin(), heap_.end(), dueLater<Entry>);
    Entry entry = std::move(heap_.back());
    heap_.pop_back();
    return entry;
}

}  // namespace kv::netlab
