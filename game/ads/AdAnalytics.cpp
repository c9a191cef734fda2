/*
 * Stores each ad revenue record, then logs it and emits a trace event. Flushing only marks the
 * records held so far as sent, which brings pending() back to zero.
 */
#include "game/ads/AdAnalytics.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "game/ads/HouseAdNetwork.h"

void AdAnalytics::ReportAdRevenue(const AdRevenueRecord& r) {
  records_.push_back(r);
  dt::Debug::Log(dt::Format("Ad revenue {0} {1} from {2}, {3} ad, unit {4}", r.revenue, r.currency, r.adNetwork,
                            r.adKind, house_ads::Masked(r.adUnit)));
  dt::Trace::Event("adRevenue", {{"revenue", r.revenue}, {"kind", r.adKind}, {"network", r.adNetwork}});
}

void AdAnalytics::SendBufferedEvents() { sent_ = int(records_.size()); }
