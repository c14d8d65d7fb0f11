// netlab_responder: the far hosts of the network lab, and the command that steers them.
//
//   netlab_responder serve <tun-device> <control-socket> <name=address/ms>...
//   netlab_responder control <control-socket> <command>...
//
// "serve" runs inside the lab's router namespace until SIGTERM; "control" sends one
// command ("delay google 80", "silence google", "restore google", "show") and prints the
// answer. Exit status: 0 done, 1 the command was refused, 2 usage or system error.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "responder.h"
#include "target_table.h"
#include "unix_io.h"

namespace {

// Limits each wait for more of the answer, not the whole exchange, because sendControl passes it
// to every poll.
constexpr int kControlTimeoutMs = 5000;

int usage() {
    std::cerr << "usage: netlab_responder serve <tun-device> <control-socket> "
                 "<name=address/ms>...\n"
                 "       netlab_responder control <control-socket> <command>...\n";
    return 2;
}

// All hosts are parsed before the device or the socket is touched, so a bad argument leaves both
// as they were.
int serveMain(const std::vector<std::string>& args) {
    if (args.size() < 3) {
        return usage();
    }
    kv::netlab::FarHostTable table;
    // The device and the socket path come first; hosts start at the third argument.
    for (std::size_t i = 2; i < args.size(); ++i) {
        auto host = kv::netlab::parseFarHost(args[i]);
        if (!host) {
            std::cerr << "netlab_responder: " << host.error().text() << "\n";
            return 2;
        }
        if (auto added = table.add(std::move(*host)); !added) {
            std::cerr << "netlab_responder: " << added.error().text() << "\n";
            return 2;
        }
    }
    auto tun = kv::netlab::attachTun(args[0]);
    if (!tun) {
        std::cerr << "netlab_responder: " << tun.error().text() << "\n";
        return 2;
    }
    auto control = kv::netlab::listenControl(args[1]);
    if (!control) {
        std::cerr << "netlab_responder: " << control.error().text() << "\n";
        return 2;
    }
    // Flushed because serve blocks until it is stopped, and redirected output would sit in the
    // buffer until then.
    std::cout << "netlab_responder: answering on " << args[0] << ", control at " << args[1] << "\n"
              << kv::netlab::runCommand(table, "show") << std::flush;
    // The table is lent by reference, so its counters can still be shown after the responder has
    // gone. That final table is printed even when serving failed.
    kv::Status served = kv::netlab::serve(std::move(*tun), std::move(*control), table);
    ::unlink(args[1].c_str());
    std::cout << "netlab_responder: stopped\n" << kv::netlab::runCommand(table, "show");
    if (!served) {
        std::cerr << "netlab_responder: " << served.error().text() << "\n";
        return 2;
    }
    return 0;
}

int controlMain(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return usage();
    }
    std::string line;
    // Joins the words with single spaces, so delay google 80 gives the same line whether the shell
    // passed three arguments or one quoted one.
    for (std::size_t i = 1; i < args.size(); ++i) {
        line += (i > 1 ? " " : "") + args[i];
    }
    auto answer = kv::netlab::sendControl(args[0], line, kControlTimeoutMs);
    if (!answer) {
        std::cerr << "netlab_responder: " << answer.error().text() << "\n";
        return 2;
    }
    // Searching backwards from position 0 tests the prefix only. The three characters of the "ok"
    // line are cut off before printing.
    if (answer->rfind("ok\n", 0) == 0) {
        std::cout << answer->substr(3);
        return 0;
    }
    // An empty answer means the connection was closed without a reply, as happens when too many
    // control clients are connected. It counts as refused, with status 1.
    std::cerr << (answer->empty() ? "netlab_responder: no answer (responder busy)\n" : *answer);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return usage();
    }
    std::string mode = args.front();
    // With the mode removed, both subcommands count their arguments from zero.
    args.erase(args.begin());
    if (mode == "serve") {
        return serveMain(args);
    }
    if (mode == "control") {
        return controlMain(args);
    }
    return usage();
}
