// kelvora (offscreen) inside the network lab, read through its JSON log: the network
// section's record, ping cycles with the levels the far hosts' delays imply, the DNS
// check against the lab's resolver, the identity; then far hosts made silent or faster
// and the next cycles' records following them.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "netlab/lab.h"
#include "support/scratch_dir.h"

namespace kv::netlab {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

class PanelInLabTest : public NetLabTest {
  protected:
    void SetUp() override {
        NetLabTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        scratch_.write("kelvora.ini",
                       "[dns]\n"
                       "test_hosts = example.com, intranet.example.com\n"
                       "[logging]\nformat = json\nfile_path = " +
                           scratch_.str("kelvora.log") + "\n");
        auto started = lab().startInClient(
            {KELVORA_PROGRAM},
            {"QT_QPA_PLATFORM=offscreen", "KELVORA_INI_PATH=" + (work_ / "kelvora.ini").string()},
            (work_ / "kelvora.out").string());
        ASSERT_TRUE(started.ok()) << started.error().text();
        kelvora_ = std::move(*started);
    }
    void TearDown() override {
        if (kelvora_) {
            kelvora_->stop();
        }
        NetLabTest::TearDown();
    }

    // Every record so far; a line that is not a whole JSON object fails the test.
    std::vector<json> records() {
        std::vector<json> out;
        std::ifstream in(work_ / "kelvora.log");
        for (std::string line; std::getline(in, line);) {
            if (in.eof()) {
                break;  // a line still being written has no line feed yet
            }
            json record = json::parse(line, nullptr, false);
            EXPECT_FALSE(record.is_discarded()) << "cut or broken line: " << line;
            out.push_back(record);
        }
        return out;
    }
    std::vector<json> records(const std::string& event) {
        std::vector<json> out;
        for (json& r : records()) {
            if (r.value("event", "") == event) {
                out.push_back(std::move(r));
            }
        }
        return out;
    }
    // Waits until `event` has more than `seen` records and returns the newest.
    json waitForRecord(const std::string& event, std::size_t seen, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            auto found = records(event);
            if (found.size() > seen) {
                return found.back();
            }
            std::this_thread::sleep_for(200ms);
        }
        ADD_FAILURE() << "no new " << event << " record within " << limit.count() << " s";
        return json::object();
    }

    // "good", "fair" or "bad" as the overall ping level of the lab's delays.
    std::string expectedStatus() {
        for (const char* host : {"microsoft", "google", "cloudflare"}) {
            if (lab().facts().farHost(host)->delay >= 150ms) {
                return "fair";
            }
        }
        return "good";
    }

    kv::testsupport::ScratchDir scratch_{"panel-lab"};
    std::filesystem::path work_ = scratch_.path();
    std::unique_ptr<ClientProcess> kelvora_;
};

TEST_F(PanelInLabTest, RecordsFollowTheLabAndItsChanges) {
    const LabFacts& facts = lab().facts();
    ASSERT_NE(facts.farHost("cloudflare"), nullptr);

    json network = waitForRecord("network_info", 0, 30s);
    EXPECT_EQ(network.value("outbound_ip", ""), facts.clientAddress);
    EXPECT_EQ(network.value("outbound_cidr", ""),
              facts.clientAddress + "/" + std::to_string(facts.prefix));
    EXPECT_EQ(network.value("interface", ""), facts.clientInterface);
    EXPECT_FALSE(network.contains("outbound_error"));

    json dns = waitForRecord("dns_check", 0, 60s);
    EXPECT_EQ(dns["dns_servers"],
              json::parse(R"([{"address":")" + facts.resolver + R"(","alive":true}])"));
    EXPECT_EQ(dns["hosts"], json::parse(R"([{"host":"example.com","success":true},)"
                                        R"({"host":"intranet.example.com","success":false}])"));

    json cycle = waitForRecord("ping_cycle", 0, 60s);
    EXPECT_EQ(cycle.value("ping_status", ""), expectedStatus()) << cycle.dump();
    for (const char* field : {"microsoft_success", "google_success", "cloudflare_success",
                              "gateway_configured", "gateway_success"}) {
        EXPECT_EQ(cycle.value(field, false), true) << field;
    }
    ASSERT_EQ(records("identity_info").size(), 1u);

    // Google silent: the next record says so; restored, the level returns.
    ASSERT_TRUE(lab().silence("google").ok());
    json silent = waitForRecord("ping_cycle", 1, 60s);
    EXPECT_EQ(silent.value("ping_status", ""), "bad") << silent.dump();
    EXPECT_EQ(silent.value("google_success", true), false);
    EXPECT_EQ(silent.value("microsoft_success", false), true);

    ASSERT_TRUE(lab().restore("google").ok());
    json back = waitForRecord("ping_cycle", 2, 60s);
    EXPECT_EQ(back.value("ping_status", ""), expectedStatus()) << back.dump();

    // The gateway silent: a pinged target that fails.
    ASSERT_TRUE(lab().silence("gateway").ok());
    json noGateway = waitForRecord("ping_cycle", 3, 60s);
    EXPECT_EQ(noGateway.value("ping_status", ""), "bad") << noGateway.dump();
    EXPECT_EQ(noGateway.value("gateway_configured", false), true);
    EXPECT_EQ(noGateway.value("gateway_success", true), false);
    EXPECT_EQ(noGateway.value("google_success", false), true);
    ASSERT_TRUE(lab().restore("gateway").ok());
    json gatewayBack = waitForRecord("ping_cycle", 4, 60s);
    EXPECT_EQ(gatewayBack.value("ping_status", ""), expectedStatus()) << gatewayBack.dump();

    // Every far host fast: green.
    ASSERT_TRUE(lab().setDelay("cloudflare", 10ms).ok());
    ASSERT_TRUE(lab().setDelay("google", 10ms).ok());
    json fast = waitForRecord("ping_cycle", 5, 60s);
    EXPECT_EQ(fast.value("ping_status", ""), "good") << fast.dump();
    EXPECT_EQ(records("ping_cycle").size(), 6u) << "one record per change of level";
}

}  // namespace
}  // namespace kv::netlab
