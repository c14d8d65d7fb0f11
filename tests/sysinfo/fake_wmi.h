#pragma once
// A WMI source for the inventory tests: answers chosen per query text, and a record of
// the queries asked, in order, with their namespaces.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sysinfo/wmi_source.h"

namespace kv::sysinfo::testing {

using platform::WmiObject;
using platform::WmiValue;

class FakeWmi {
  public:
    // Rows for the queries whose text contains `classKey` (such as "FROM Win32_Processor").
    void answer(std::string classKey, std::vector<WmiObject> rows) {
        answers_[std::move(classKey)] = std::move(rows);
    }
    // An error for every query whose text contains `classKey`; failures come first.
    void fail(std::string classKey, std::string errorText) {
        failures_[std::move(classKey)] = std::move(errorText);
    }

    WmiSource source() {
        return [this](std::string_view wql, std::string_view ns,
                      const std::vector<std::string>&) -> Result<std::vector<WmiObject>> {
            asked.emplace_back(std::string(wql), std::string(ns));
            for (const auto& [key, text] : failures_) {
                if (wql.find(key) != std::string_view::npos) {
                    return Error(text);
                }
            }
            // The longest key the query contains: "FROM Win32_PhysicalMemoryArray" wins
            // over "FROM Win32_PhysicalMemory".
            const std::vector<WmiObject>* best = nullptr;
            std::size_t bestLength = 0;
            for (const auto& [key, rows] : answers_) {
                if (wql.find(key) != std::string_view::npos && key.size() > bestLength) {
                    best = &rows;
                    bestLength = key.size();
                }
            }
            return best != nullptr ? *best : std::vector<WmiObject>{};
        };
    }

    std::vector<std::pair<std::string, std::string>> asked;  // (query, namespace)

  private:
    std::map<std::string, std::vector<WmiObject>> answers_;
    std::map<std::string, std::string> failures_;
};

// WMI delivers 64-bit integers as decimal text.
inline WmiValue u64(unsigned long long v) {
    return WmiValue(std::to_string(v));
}
inline WmiValue num(unsigned long long v) {
    return WmiValue(static_cast<std::uint64_t>(v));
}

}  // namespace kv::sysinfo::testing
