// Everything of value that changes hands reaches the saved state at once, together with what paid
// for it: a kill right after the action (the store's last flush is what a new process finds) never
// leaves the payment without the goods, nor a claim's flag without the thing claimed.
#include "shop_fixture.h"

#include "game/ads/AdsHandler.h"
#include "game/progression/TutorialController.h"

using namespace dt;

namespace {
int Saved(const Harness& h, const std::string& key) {
  const PrefMap& saved = h.storage()->saved;
  auto it = saved.find(key);
  if (it == saved.end()) return -1;
  if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
  if (auto* f = std::get_if<float>(&it->second)) return int(*f);
  return -2;
}
}  // namespace

TEST_F(ShopTest, EachHandOverIsOnDiskWithWhatPaidForIt) {
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> keys;  // each changes, and the last flush holds its new value
  } cases[] = {
      {"purchase",
       [this] {
         shop().GarageController(true);
         button(1).UnlockSelect();
         h().Tap(*shop().globalBuyButton);
       },
       {SavedKeys::UnlockCar(1), std::string(SavedKeys::Coin), std::string(SavedKeys::PlayerCar)}},
      {"reward-ad unlock",
       [this] {
         shop().GarageController(true);
         button(6).UnlockSelect();
         h().Tap(*shop().rewardAdBuyButton);
         AdsHandler::Instance->RewardPlayer();
         h().Step(6);
       },
       {SavedKeys::UnlockCar(6)}},
      {"gift", [this] { button(3).ClaimByMystery(); }, {SavedKeys::UnlockCar(3), std::string(SavedKeys::PlayerCar)}},
      {"upgrade",
       [this] { shop().OnUpgrade(&button(0)); },
       {std::string(SavedKeys::Coin), SavedKeys::RemainingUpgrades(0), SavedKeys::VehicleSpeed(0)}},
      {"repair",
       [this] {
         gm().LoadHealth(0);
         gm().ResetHealthToMax();
       },
       {std::string(SavedKeys::Coin), SavedKeys::VehicleHealth(0)}},
      {"coin gift", [this] { shop().SuccessCoin(); }, {std::string(SavedKeys::Coin)}},
      {"tutorial coins", [] { TutorialController::instance->AtLevelWin(); },
       {std::string(SavedKeys::Coin), std::string(SavedKeys::ShopGiftPaid)}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot([] {
      ReturningPlayerAtLevel(5);
      SetPref(SavedKeys::FirstTimeClaim, 1);
      SetPref(SavedKeys::Coin, 5000);
      SetPref(SavedKeys::VehicleHealth(0), 1);
    });
    PlayerPrefs::Save();
    std::vector<int> before;
    for (const auto& key : c.keys) before.push_back(Saved(h(), key));
    c.act();
    for (size_t k = 0; k < c.keys.size(); ++k) {
      const std::string& key = c.keys[k];
      int live = PlayerPrefs::HasKey(key) ? (key.rfind("VehicleSpeed", 0) == 0 ? int(PlayerPrefs::GetFloat(key)) : Pref(key)) : -1;
      EXPECT_NE(live, before[k]) << key << " did not change";
      EXPECT_EQ(Saved(h(), key), live) << key << " is not on disk";
    }
    h_.reset();
    ResetStatics();
  }
}
