#pragma once
// A computer for the report tests: device facts and stand-in network answers that the
// test changes, turned into the services the report and the e-mail use. Every ping
// target has its own response time, so a line that pinged the wrong host shows it.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fake_network.h"
#include "support_card/report.h"

namespace kv::support_card::testing {

using namespace std::chrono_literals;
using kv::services::testing::FakeAnswers;
using kv::services::testing::FakeNetwork;

// The mail handler's starts, from any thread.
class HandlerLog {
  public:
    void failWith(std::string error) {
        std::lock_guard lock(mu_);
        error_ = std::move(error);
    }
    Status start(const std::string& url) {
        std::lock_guard lock(mu_);
        urls_.push_back(url);
        if (!error_.empty()) {
            return Error(error_, "start_failed");
        }
        return {};
    }
    std::vector<std::string> urls() const {
        std::lock_guard lock(mu_);
        return urls_;
    }

  private:
    mutable std::mutex mu_;
    std::vector<std::string> urls_;
    std::string error_;
};

struct Machine {
    kv::sysinfo::DeviceInfo device{"PC-0142", "Windows 11 Pro, 64 bit, 23H2.4317", "Dell Inc.",
                                   "Latitude 5440", "7XK2Q33"};
    bool deviceFails = false;
    FakeAnswers answers = domainJoined();
    std::shared_ptr<HandlerLog> handler = std::make_shared<HandlerLog>();

    static FakeAnswers domainJoined() {
        FakeAnswers a;
        a.identity = {"CORP\\alice.novakova", true, "corp.example.com", false};
        a.dcHost = std::string("10.20.0.10");
        a.dcFqdn = std::string("dc1.corp.example.com");
        a.pingTimes = {
            {"www.microsoft.com", 23ms}, {"8.8.8.8", 14ms},   {"1.1.1.1", 9ms},
            {"10.20.0.1", 1ms},          {"10.20.0.10", 3ms}, {"login.microsoftonline.com", 31ms}};
        a.dnsServers = {{"10.20.0.53", false}, {"10.20.0.54", false}};
        a.deadDnsServers = {"10.20.0.54"};
        return a;
    }

    // Services answering from this machine; `network` receives the stand-in used.
    kv::services::SupportServices services(std::shared_ptr<FakeNetwork>* network = nullptr,
                                           std::chrono::milliseconds delay = 0ms) {
        auto fake = std::make_shared<FakeNetwork>(delay, answers);
        if (network != nullptr) {
            *network = fake;
        }
        kv::services::SupportServices s;
        s.deviceInfo = [device = device, fails = deviceFails] {
            return std::pair(device, fails ? Status(Error("device facts unreadable")) : Status());
        };
        s.network = fake;
        s.startMailHandler = [handler = handler](const std::string& url) {
            return handler->start(url);
        };
        return s;
    }
};

// The section of `report` that starts with `heading`, up to and including the blank
// line that ends it; empty when the report has no such section.
inline std::string section(const std::string& report, const std::string& heading) {
    const std::size_t start = report.find(heading + "\r\n");
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t end = report.find("\r\n\r\n", start);
    return end == std::string::npos ? report.substr(start) : report.substr(start, end + 4 - start);
}

}  // namespace kv::support_card::testing
