// The garage: its buttons by vehicle type, viewing, buying, reward-ad unlocks, choosing the vehicle to
// drive, the locked list and the first-drive celebration.
#include "shop_fixture.h"

#include "engine/ui/Button.h"

using namespace dt;

namespace {
void Press(const Handle<GameObject>& control) { CarShop::Press(control); }
}  // namespace

TEST_F(ShopTest, FreshInstallOwnsAndDrivesVehicleZeroAndAimsTheGiftAtTheCab) {
  Boot({}, false);
  EXPECT_TRUE(shop().buyButtonList.empty()) << "the buttons come a second after the scene starts";
  h().StepSeconds(1.1);
  ASSERT_EQ(shop().buyButtonList.size(), gm().vehicleModels.size());
  EXPECT_EQ(Pref(SavedKeys::UnlockCar(0)), 1);
  EXPECT_TRUE(On(button(0).selectImage));
  EXPECT_FALSE(On(button(0).lockButton));
  EXPECT_EQ(Pref(SavedKeys::CarToDisplay), 2);
  EXPECT_EQ(shop()._carToDisplay, 2);
  std::vector<int> locked;
  for (int i = 1; i < int(gm().vehicleModels.size()); ++i) locked.push_back(i);
  EXPECT_EQ(shop().lockCarIndex, locked);
  for (int i = 0; i < int(gm().vehicleModels.size()); ++i) {
    const Handle<GameObject>* container = &shop().buyBikeButtonContainer;
    if (gm().vehicleModels[size_t(i)].VehicleType == VehicleTypes::CAR) container = &shop().buyCarButtonContainer;
    if (gm().vehicleModels[size_t(i)].VehicleType == VehicleTypes::TRUCK) container = &shop().buyTruckButtonContainer;
    EXPECT_EQ(shop().buyButtonList[size_t(i)]->transform().parent(), &(*container)->transform()) << "vehicle " << i;
  }
}
