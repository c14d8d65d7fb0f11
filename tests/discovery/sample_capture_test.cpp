// The shipped sample capture: it is what the sample tool writes, and it decodes to the
// golden report and JSON.
#include <gtest/gtest.h>

#include "discovery/discovery.h"
#include "discovery/report.h"
#include "discovery/sample_frames.h"
#include "discovery/test_files.h"

namespace kv::discovery {
namespace {

const std::string samplePath = std::string(JACKPROBE_SAMPLES_DIR) + "/discovery-sample.pcapng";

TEST(SampleCapture, MatchesTheSampleTool) {
    testing::TempFile tmp("sample.pcapng");
    ASSERT_TRUE(testframes::writeCapture(tmp.path(), testframes::sampleCaptureFrames()).ok());
    EXPECT_EQ(testing::readFile(tmp.path()), testing::readFile(samplePath));
}

TEST(SampleCapture, DecodesToTheGoldenOutputs) {
    auto data = collectDiscoveryProtocolsFromPcapng(samplePath);
    ASSERT_TRUE(data.ok()) << data.error().text();
    ASSERT_TRUE(data->LLDP);
    ASSERT_TRUE(data->CDP);
    const std::string text = discoveryReportText(*data);
    EXPECT_EQ(text, testing::golden("discovery-sample.txt", text));
    const std::string json = marshalIndentJSON(*data).value();
    EXPECT_EQ(json, testing::golden("discovery-sample.json", json));
}

}  // namespace
}  // namespace kv::discovery
