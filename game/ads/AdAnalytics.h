#pragma once
// The analytics service the ads report their revenue to. The game has no outside service, so this
// is a small sink: it is activated when started, keeps every record (tests read them), logs one line
// per record and counts the flushes of its buffer.
#include <optional>
#include <string>
#include <vector>

struct AdRevenueRecord {
  double revenue = 0;
  std::string currency;
  std::string adNetwork, placement, adKind, adUnit;
  std::optional<std::string> revenuePrecision;  // absent for the medium rectangle
};

class AdAnalytics {
 public:
  static void Start() { activated_ = true; }
  static bool IsActivated() { return activated_; }
  static void ReportAdRevenue(const AdRevenueRecord& record);
  // Sends what the service holds now instead of at its next regular send.
  static void SendBufferedEvents();

  static const std::vector<AdRevenueRecord>& records() { return records_; }
  static int pending() { return int(records_.size()) - sent_; }
  static void Reset() {
    activated_ = false;
    records_.clear();
    sent_ = 0;
  }

 private:
  static inline bool activated_ = false;
  static inline std::vector<AdRevenueRecord> records_;
  static inline int sent_ = 0;
};
