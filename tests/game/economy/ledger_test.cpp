// The coin ledger in the trace: one line per payment and per charge, signed, with the balance after
// it, so that a run's saved balance can be checked against its trace.
#include "shop_fixture.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Trace.h"

using namespace dt;

namespace {
std::vector<nlohmann::json> LedgerLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    auto e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_discarded() && e.value("event", "") == "coins") lines.push_back(e);
  }
  return lines;
}
}  // namespace

TEST_F(ShopTest, EveryPaymentAndChargeWritesOneSignedLedgerLineWithTheBalanceAfterIt) {
  Boot([] {
    ReturningPlayerAtLevel();
    SetPref(SavedKeys::Coin, 1000);
  });
  auto file = std::filesystem::temp_directory_path() / ("dt_ledger_" + std::to_string(::getpid()) + ".jsonl");
  ASSERT_TRUE(Trace::Open(file.string()));
  CoinSystem& coins = *CoinSystem::instance;
  coins.AddCoin(250, "food");
  coins.removeCoin(400, "repair");
  coins.yesRewarded();  // the rewarded-ad coin gift
  coins.removeCoin(2000, "vehicle");  // never refused: the balance goes below zero
  Trace::Close();
  auto lines = LedgerLines(file);
  std::filesystem::remove(file);

  struct Line {
    int amount;
    const char* kind;
    int balance;
  } expected[] = {{250, "food", 1250}, {-400, "repair", 850}, {coins.rewardCoinAmount, "ad_coins", 950}, {-2000, "vehicle", -1050}};
  ASSERT_EQ(lines.size(), std::size(expected));
  int sum = 1000;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i]["amount"], expected[i].amount);
    EXPECT_EQ(lines[i]["kind"], expected[i].kind);
    EXPECT_EQ(lines[i]["balance"], expected[i].balance);
    sum += lines[i]["amount"].get<int>();
  }
  EXPECT_EQ(sum, Coins()) << "the saved balance is the start plus the ledger";
}
