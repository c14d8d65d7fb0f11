#pragma once
// Linux: the read end of a pipe that becomes readable when an interrupt comes, for a
// capture loop that waits in poll(); -1 while no watch lives.

namespace jackprobe {

int interruptDescriptor();

}  // namespace jackprobe
