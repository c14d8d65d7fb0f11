#pragma once
// The network lab for tests: a lab of its own for each test (a fresh id, so tests running
// side by side never share one), programs run inside its client namespace, and its far
// hosts made slower, faster, silent or answering again while the test runs. The lab is
// built and removed by scripts/netlab.sh and needs root; tests that use it skip with the
// reason when it cannot be built here.
//
//   TEST_F(NetLabTest, Something) {
//       lab().setDelay("google", std::chrono::milliseconds(150));
//       auto run = lab().runInClient("ping", {"-c", "1", "8.8.8.8"});
//   }

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/error.h"
#include "platform/process.h"

namespace kv::netlab {

struct LabFarHost {
    std::string name;                    // "microsoft", "google", "cloudflare", "login", "dc"
    std::string address;                 // dotted IPv4
    std::chrono::milliseconds delay{0};  // as the lab starts
    std::string dnsName;                 // empty when the resolver has no name for it
};

// What a lab is made of, as `netlab.sh facts` prints it.
struct LabFacts {
    std::string id;
    std::string clientNamespace;
    std::string routerNamespace;
    std::string clientInterface;
    std::string clientAddress;
    int prefix = 0;
    std::string gateway;
    std::string resolver;
    std::string domain;  // the directory domain whose controller the resolver names
    std::vector<LabFarHost> farHosts;
    std::vector<std::pair<std::string, std::string>> names;  // further names and addresses

    const LabFarHost* farHost(std::string_view name) const;
};

// Reads the key=value lines of `netlab.sh facts`.
Result<LabFacts> parseLabFacts(std::string_view text);

// A program started inside a lab's client namespace that runs while the test goes on.
class ClientProcess {
  public:
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;
    ~ClientProcess();  // stop()s it if it still runs

    int pid() const { return pid_; }
    // Waits up to `timeout` for the program to end: its exit status, 128 + the signal
    // that ended it, or nothing when it still runs.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Sends `signal`; then waits up to five seconds and kills it if it has not ended.
    std::optional<int> stop(int signal = 15);

  private:
    friend class Lab;
    explicit ClientProcess(int pid) : pid_(pid) {}

    int pid_ = -1;
    std::optional<int> status_;
};

class Lab {
  public:
    // Why no lab can be built here (not root, no TUN devices, no namespaces, no
    // dnsmasq), or nothing when one can.
    static std::optional<std::string> unavailableReason();
    // Builds a lab with a fresh id.
    static Result<std::unique_ptr<Lab>> start();

    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;
    ~Lab();  // removes the lab unless stop() already did

    const LabFacts& facts() const { return facts_; }
    const std::string& id() const { return facts_.id; }

    // `command` prefixed so that it runs inside the client namespace, for tests that
    // start programs themselves.
    std::vector<std::string> clientCommand(const std::vector<std::string>& command) const;
    // Runs a program inside the client namespace and waits for it.
    Result<platform::ProcessOutput> runInClient(std::string_view program,
                                                const std::vector<std::string>& args,
                                                const platform::ProcessOptions& options = {}) const;

    // Starts `command` inside the client namespace with `environment` ("NAME=value")
    // added to this process's, standard input empty, standard output and error written
    // to `outputFile` (discarded when empty).
    Result<std::unique_ptr<ClientProcess>> startInClient(
        const std::vector<std::string>& command, const std::vector<std::string>& environment = {},
        const std::string& outputFile = {}) const;

    // A far host by its name or address; the gateway can be silenced and restored too.
    Status setDelay(std::string_view host, std::chrono::milliseconds delay);
    Status silence(std::string_view host);
    Status restore(std::string_view host);
    // The lab's state as `netlab.sh status` prints it.
    Result<std::string> status() const;

    // Removes the lab now.
    Status stop();

  private:
    explicit Lab(LabFacts facts) : facts_(std::move(facts)) {}

    LabFacts facts_;
    bool stopped_ = false;
};

// The command line that runs `netlab.sh` with `args` and the responder of this build.
std::vector<std::string> netlabCommand(const std::vector<std::string>& args);
// Runs that command and waits for it.
Result<platform::ProcessOutput> runNetlabScript(const std::vector<std::string>& args);

// A test with a lab of its own: skipped when no lab can be built here, failed when
// building one goes wrong.
class NetLabTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    Lab& lab() { return *lab_; }

  private:
    std::unique_ptr<Lab> lab_;
};

}  // namespace kv::netlab
