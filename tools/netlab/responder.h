#pragma once
// The far hosts of the lab on a TUN device: echo requests to a host's address are
// answered after that host's delay, all hosts at once, each reply sent when it is due;
// the control socket changes delays and silences hosts while it runs.

#include "common/error.h"
#include "target_table.h"
#include "unix_io.h"

namespace kv::netlab {

// Serves until SIGTERM or SIGINT arrives. Packets to other addresses, and everything
// that is not an echo request, are dropped.
Status serve(Fd tun, Fd control, FarHostTable& table);

}  // namespace kv::netlab
