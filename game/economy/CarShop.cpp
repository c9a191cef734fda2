/*
 * Runs the garage: makes a button for each catalogue vehicle, shows one vehicle at a time, and
 * handles choosing, buying, upgrading and the gift after a won level. Saved keys hold ownership,
 * the driven vehicle, upgrades and gift progress, while the upgrade members only mirror the
 * vehicle loaded last. GetCars fills the button list after a delay, so code that needs a button
 * asks ButtonOf and accepts null. Purchases, ad rewards and gifts meet in HandOver, which writes
 * ownership, updates the locked list and saves. A win runs MystryCarDelay, which fills the bar,
 * prepares the gift and lets the claim panel open.
 */
#include "game/economy/CarShop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Saturating.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tasks/DeferredTasks.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/driving/MovementContoller.h"
#include "game/economy/CoinSystem.h"
#include "game/economy/VehicleGates.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/progression/TutorialController.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void Show(Graphic* g, bool on) {
  if (g) g->gameObject().SetActive(on);
}
int GetKey(std::string_view key, int fallback = 0) { return PlayerPrefs::GetInt(key, fallback); }
void SetKey(std::string_view key, int value) { PlayerPrefs::SetInt(key, value); }
void ButtonSound() {
  SoundManager::instance->PlayButtonSound();
}
void Vibrate() {
  SoundManager::instance->VibrateController(1);
}
void Guide(int step, bool flag) {
  TutorialController* tc = TutorialController::instance;
  tc->StartCoroutine(tc->GuidController(step, 0, flag));
}
const Color kDriven{0, 1, 0, 1};
const Color kViewed{1, 235.0f / 255, 4.0f / 255, 1};

void Tint(const Handle<GameObject>& mark, Color c) {
  if (!mark) return;
  if (auto* image = mark->GetComponent<Image>()) image->color = c;
}

// The level-win gift.
constexpr float kGiftBarWait = 3;           // seconds of real time between the win and the bar
constexpr float kBarBeforeFirstGift = 0.5f;  // the wins before the first gift fill the bar to one half
constexpr int kCoinGift = 1000;             // the coin gift, offered or given when every vehicle is owned
// A full bar that hands nothing over offers coins for three draws in five, the gift vehicle for two.
constexpr int kOfferDraws = 5;
// Draws run from 0 to 4: 1, 2 and 3 mean coins, 0 and 4 mean the vehicle.
bool IsCoinOffer(int draw) { return draw >= 1 && draw <= 3; }
}  // namespace

// ---------------------------------------------------------------- lifecycle

void CarShop::Awake() { instance.Claim(this); }

// The tabs are wired while GetCars is still in its one-second wait, so the first tab's press only
// opens its panel; ViewTab returns on the empty button list.
void CarShop::Start() {
  StartCoroutine(GetCars());
  CheckNavigationButtons();
}

// The position in the list is the catalogue index. Null comes back for an index outside the list,
// a button that is gone or one without the component, so callers have to check.
BuyButtonAction* CarShop::ButtonOf(int index) const {
  if (index < 0 || index >= int(buyButtonList.size()) || !buyButtonList[size_t(index)]) return nullptr;
  return buyButtonList[size_t(index)]->GetComponent<BuyButtonAction>();
}

// Keeps one replaceable listener per control, found by the control's object id. Listeners added
// elsewhere stay, and an id of 0 marks a control that has had none bound yet.
void CarShop::BindControl(const Handle<GameObject>& control, std::function<void()> fn) {
  if (!control) return;
  auto* button = control->GetComponent<Button>();
  if (!button) return;
  ObjectId key = control->objectId();
  auto it = std::find_if(bindings_.begin(), bindings_.end(), [&](const RuntimeBinding& b) { return b.control == key; });
  if (it == bindings_.end()) it = bindings_.insert(bindings_.end(), RuntimeBinding{key, 0});
  if (it->id) button->onClick.RemoveListener(it->id);
  it->id = button->onClick.AddListener(this, std::move(fn));
}

// Fires the click event directly, so HandOver can use the drive control even when zero health
// keeps it hidden.
void CarShop::Press(const Handle<GameObject>& control) {
  if (!control) return;
  if (auto* button = control->GetComponent<Button>()) button->onClick.Invoke();
}

// ---------------------------------------------------------------- buttons and tabs

Routine CarShop::GetCars() {
  co_await WaitForSecondsRealtime(1);
  GameManger* gm = GameManger::instance;
  // A non-zero totalCar also marks the buttons as built, which keeps a second run from appending
  // them again.
  if (totalCar == 0 && Car_Random::instance && gm) {
    totalCar = int(gm->vehicleModels.size());
    InstantiateBuyButtons();
  }
  if (GetKey(SavedKeys::FirstTimeClaim) != 0) {
    _carToDisplay = GetKey(SavedKeys::CarToDisplay);
  } else {
    _carToDisplay = vehicle_gates::kCabIndex;  // the first gift is always the yellow cab
    SetKey(SavedKeys::CarToDisplay, vehicle_gates::kCabIndex);
  }
  DisplayCarController(GetKey(SavedKeys::PlayerCar));
}

void CarShop::InstantiateBuyButtons() {
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  if (!buyButtonTemplate) {
    Debug::LogError("CarShop: no vehicle button template; the garage has no buttons");
    return;
  }
  World& world = gameObject().world();
  for (int i = 0; i < totalCar; ++i) {
    const GameManger::Cars& car = gm->vehicleModels[size_t(i)];
    const Handle<GameObject>* container = &buyBikeButtonContainer;
    if (car.VehicleType == VehicleTypes::CAR) container = &buyCarButtonContainer;
    if (car.VehicleType == VehicleTypes::TRUCK) container = &buyTruckButtonContainer;
    Transform* parent = *container ? &(*container)->transform() : nullptr;
    GameObject* button = world.Instantiate(buyButtonTemplate, parent);
    // Added before the check for the component, so that a button without one still takes its place
    // and later positions keep matching their catalogue index.
    buyButtonList.emplace_back(button);
    auto* action = button ? button->GetComponent<BuyButtonAction>() : nullptr;
    if (!action) {
      Debug::LogError(Format("CarShop: the button of vehicle {0} has no BuyButtonAction", i));
      continue;
    }
    // The order matters: the two checks read the id stored here, and CheckUnlock writes vehicle 0
    // as owned before CheckSelected asks for ownership.
    action->AssignID(i, car.vehicleCost);
    action->CheckUnlock();
    action->CheckSelected();
  }
  if (BuyButtonAction* driven = ButtonOf(GetKey(SavedKeys::PlayerCar))) LoadUpgradeInfo(driven);
}

void CarShop::CheckNavigationButtons() {
  for (size_t i = 0; i < buttonPanelPairs.size(); ++i) {
    ButtonPanelPair& pair = buttonPanelPairs[i];
    if (!pair.button) continue;
    if (auto* image = pair.button->GetComponent<Image>()) image->sprite = pair.normalSprite;
    Show(pair.panel, false);
    // The raw pointer serves only for comparison in OnButtonClicked, and the listener holding it
    // sits on that same button.
    Button* b = pair.button;
    int tab = int(i);
    pair.button->onClick.AddListener(this, [this, b, tab] {
      OnButtonClicked(b);
      ViewTab(tab);
    });
    if (i == 1) pair.button->onClick.AddListener(this, [this] { TutotrialCheck(); });
  }
  // Every panel was hidden in the loop, so the first tab is pressed once to leave one open.
  if (!buttonPanelPairs.empty() && buttonPanelPairs[0].button) buttonPanelPairs[0].button->onClick.Invoke();
}

// A null button matches no pair, so every panel closes; a pair without a button has its panel
// closed as well.
void CarShop::OnButtonClicked(Button* clickedButton) {
  for (ButtonPanelPair& pair : buttonPanelPairs) {
    bool on = pair.button && pair.button.Get() == clickedButton;
    if (pair.button)
      if (auto* image = pair.button->GetComponent<Image>()) image->sprite = on ? pair.highlightedSprite : pair.normalSprite;
    Show(pair.panel, on);
  }
}

void CarShop::TutotrialCheck() { Guide(3, true); }

// An index outside the catalogue falls back to tab 0, so callers cannot tell it from a vehicle of
// the first tab.
int CarShop::TabOf(int index) const {
  GameManger* gm = GameManger::instance;
  if (!gm || index < 0 || index >= int(gm->vehicleModels.size())) return 0;
  return int(gm->vehicleModels[size_t(index)].VehicleType);  // the tabs are in VehicleTypes order
}

void CarShop::ViewTab(int tab) {
  if (buyButtonList.empty()) return;  // before the buttons exist there is nothing to show
  int driven = GetKey(SavedKeys::PlayerCar);
  int owned = -1, first = -1;
  for (int i = 0; i < int(buyButtonList.size()); ++i) {
    if (TabOf(i) != tab || !ButtonOf(i)) continue;
    if (first < 0) first = i;
    if (owned < 0 && GetKey(SavedKeys::UnlockCar(i)) == 1) owned = i;
  }
  // The driven vehicle when it is on this tab, else the first one owned, else the first one.
  int show = TabOf(driven) == tab && ButtonOf(driven) ? driven : owned >= 0 ? owned : first;
  // With vehicles 5, 6 and 7 on the tab, only 6 owned and the driven one elsewhere, first is 5 and
  // owned is 6, so 6 is shown. With none owned, 5 is shown with its buy control. A tab without
  // vehicles leaves -1, for which ButtonOf gives null.
  BuyButtonAction* button = ButtonOf(show);
  if (!button) return;
  if (GetKey(SavedKeys::UnlockCar(show)) == 1)
    CheckVehicleStatus(button);
  else
    button->UnlockSelect();
}

// Switches the panel without firing the tab's click event, so ViewTab does not run and the caller
// decides which vehicle is viewed.
void CarShop::OpenTabOf(int index) {
  int tab = TabOf(index);
  if (tab < 0 || tab >= int(buttonPanelPairs.size()) || !buttonPanelPairs[size_t(tab)].button) return;
  OnButtonClicked(buttonPanelPairs[size_t(tab)].button.Get());
}

void CarShop::ShowHealth(int index) {
  GameManger* gm = GameManger::instance;
  if (!healthDisplay || !gm || index < 0 || index >= int(gm->vehicleModels.size())) return;
  const GameManger::Cars& car = gm->vehicleModels[size_t(index)];
  // A vehicle with no saved health counts as full, and a saved value outside the range is pulled
  // into it: with health 5, a saved 7 shows 5/5 and a saved 2 shows 2/5. The catalogue health must
  // not be negative, since std::clamp needs its lower bound to be the smaller one.
  int left = std::clamp(GetKey(SavedKeys::VehicleHealth(index), car.health), 0, car.health);
  std::string text = Format("HEALTH {0}/{1}", left, car.health);
  // An owned vehicle that has lost points shows what a full repair costs.
  if (GetKey(SavedKeys::UnlockCar(index)) == 1 && left < car.health) text += Format("   REPAIR {0}", car.repairCost);
  healthDisplay->text = text;
}

// ---------------------------------------------------------------- opening, viewing, choosing

void CarShop::GarageController(bool flag) {
  GameManger* gm = GameManger::instance;
  // A tap on GARAGE in the second between ACCEPT and the level's start would leave the level
  // running behind the garage, and BACK would bring the home screen back over the road.
  if (flag && gm && gm->LevelUnderWay()) return;
  // Until LevelProgress has risen above 0 the garage stays shut and the call ends in the level
  // hint below.
  if (GetKey(SavedKeys::LevelProgress) > 0) {
    int car = GetKey(SavedKeys::PlayerCar);
    if (gm) gm->LoadHealth(car);
    if (BuyButtonAction* driven = ButtonOf(car)) LoadUpgradeInfo(driven);
    if (gm) Show(gm->menuPanel, !flag);
    Show(shopPanel, flag);
    Show(garadge, flag);
    if (flag) {
      // The first-drive banner belongs to the home screen: it does not stay over the garage.
      Show(newCarDriveNotification, false);
      Show(celebrationParticles, false);
      // Opens on the driven vehicle, with its own tab.
      OpenTabOf(car);
      ShopEnter();
    }
    ButtonSound();
    if (flag) Guide(2, true);
    return;
  }
  if (!restrictedButtonDisplay) return;
  Transform* holder = restrictedButtonDisplay->transform().parent();
  // While the hint is up, further taps do nothing, so no second hide timer is started for it.
  if (!holder || holder->gameObject().activeSelf()) return;
  restrictedButtonDisplay->text = "REQUIRED <color=#ff3333>LEVEL 2</color>";
  holder->gameObject().SetActive(true);
  ObjectActivator(&holder->gameObject(), 3, false);
}

void CarShop::ShopEnter() {
  if (BuyButtonAction* driven = ButtonOf(GetKey(SavedKeys::PlayerCar))) CheckVehicleStatus(driven);
}

// Views a vehicle as one that can be driven: the buy controls go away and the shared drive control
// is bound to it. Nothing is saved until that control is pressed, so viewing does not change the
// driven vehicle.
void CarShop::CheckVehicleStatus(BuyButtonAction* action) {
  GameManger* gm = GameManger::instance;
  if (!action || !gm) return;
  int id = action->buttonId;
  // Health is loaded first so that the next line judges this vehicle; at zero the drive control is
  // hidden.
  gm->LoadHealth(id);
  Show(driveButton, gm->remainingHealth != 0);
  Show(rewardAdBuyButton, false);
  Show(globalBuyButton, false);
  Handle<BuyButtonAction> viewed(action);
  BindControl(driveButton, [this, viewed] {
    if (!viewed) return;
    OnSelectCar(viewed.Get());
    Show(driveCarHandNav, false);
    SetKey(SavedKeys::ShowDriveHandAfterHealth, 1);
    Guide(7, true);
    // Comes last, when OnSelectCar has already saved the new driven vehicle.
    GameManger::instance->CallRefreshOrders();
  });
  DisplayCarController(id);
  int driven = GetKey(SavedKeys::PlayerCar);
  // Resets the marks before the viewed one is set. Driving 0 and viewing 3 leaves the mark of 0
  // green, turns that of 3 yellow and hides the others; viewing 0 again makes its mark the only
  // one, in green.
  for (size_t i = 0; i < buyButtonList.size(); ++i) {
    BuyButtonAction* b = ButtonOf(int(i));
    if (!b) continue;
    if (int(i) != driven) Show(b->selectImage, false);
    Tint(b->selectImage, kDriven);
  }
  Tint(action->selectImage, id == driven ? kDriven : kViewed);
  Show(action->selectImage, true);
  if (vehicleCostDispaly) vehicleCostDispaly->text.clear();  // an owned vehicle has no price to show
  Show(vehicleCostIcon, false);
  ShowHealth(id);
  LoadUpgradeInfo(action);
}

// Makes an owned vehicle the driven one and leaves the garage. For a vehicle not owned the saved
// choice and the model stay as they are, but the marks are still refreshed and
// GarageController(false) still runs.
void CarShop::OnSelectCar(BuyButtonAction* action) {
  if (!action) return;
  Handle<BuyButtonAction> keep(action);
  int id = action->buttonId;
  if (action->CheckPurchased()) {
    SetKey(SavedKeys::PlayerCar, id);
    Car_Random::instance->ChangeCar(id);
    if (Car_Random::instance->instantiatedCar && carDisplay)
      if (auto* model = Car_Random::instance->instantiatedCar->GetComponent<BreakLight>())
        carDisplay->sprite = model->carShopDisplay;
    DisplayCarController(id);
    LoadUpgradeInfo(action);
  }
  // All marks are cleared first; CheckSelected then lights this one only if it is both owned and
  // driven.
  for (size_t i = 0; i < buyButtonList.size(); ++i)
    if (BuyButtonAction* b = ButtonOf(int(i))) Show(b->selectImage, false);
  if (!keep) return;
  action->CheckSelected();
  GarageController(false);
  // Runs after the garage has been told to close, so the banner normally has no open panel to wait
  // for.
  CheckFirstTimeDrive(action);
}

// Hides every model before showing one, so at most one stands in the garage; an index outside the
// list leaves it empty.
void CarShop::DisplayCarController(int id) {
  for (auto& model : displayModels) Show(model, false);
  if (id >= 0 && id < int(displayModels.size())) Show(displayModels[size_t(id)], true);
}

// Here true puts the vehicle on the locked list and false takes it off.
void CarShop::HandleLockCars(bool isPurchased, int index) {
  if (isPurchased) {
    if (std::find(lockCarIndex.begin(), lockCarIndex.end(), index) == lockCarIndex.end()) lockCarIndex.push_back(index);
    return;
  }
  // The list may hold a vehicle twice (a refused purchase appends it again): every copy goes.
  lockCarIndex.erase(std::remove(lockCarIndex.begin(), lockCarIndex.end(), index), lockCarIndex.end());
  // The vehicle just unlocked was the one promised as the next gift, so another is drawn; -1
  // excludes none. With nothing left locked the old choice stays.
  if (!lockCarIndex.empty() && index == GetKey(SavedKeys::CarToDisplay)) DrawNextGift(-1);
}

// With 2, 5 and 7 locked and 5 excepted, the pool is 2 and 7, and the draw picks position 0 or 1.
// An empty pool leaves both the member and the saved key unchanged.
void CarShop::DrawNextGift(int except) {
  std::vector<int> pool;
  for (int i : lockCarIndex)
    if (i != except && GetKey(SavedKeys::UnlockCar(i)) != 1) pool.push_back(i);
  if (pool.empty()) return;
  _carToDisplay = pool[size_t(Random::Range(0, int(pool.size())))];
  SetKey(SavedKeys::CarToDisplay, _carToDisplay);
}

bool CarShop::HandOver(int index, std::string_view how) {
  GameManger* gm = GameManger::instance;
  if (!gm || index < 0 || index >= int(gm->vehicleModels.size())) {
    Debug::LogError(Format("CarShop: vehicle {0} is not in the catalogue; nothing is handed over", index));
    return false;
  }
  // Ownership is written before anything else, because the locked list, the gift draw and the
  // button checks that follow read this flag.
  SetKey(SavedKeys::UnlockCar(index), 1);
  HandleLockCars(false, index);
  Trace::Event("vehicle", {{"index", index}, {"how", how}});
  BuyButtonAction* button = ButtonOf(index);
  // A bought vehicle is driven at once and the garage closes, while one unlocked by an ad is only
  // viewed, with its drive control ready if it has health.
  if (how == "purchase") {
    if (button) OnSelectCar(button);
  } else if (how == "reward_ad") {
    if (button) CheckVehicleStatus(button);
  } else {
    // A gift is driven at once, whatever its health; before the buttons exist, straight away.
    GameManger::isNewPurchase = true;
    ButtonSound();
    if (button) {
      // This view binds the shared drive control to the gift. Pressing the control before it would
      // select whichever vehicle was viewed last.
      button->OnSlection();
      button->CheckUnlock();
      Press(driveButton);
    } else {
      SetKey(SavedKeys::PlayerCar, index);
      Car_Random::instance->ChangeCar(index);
    }
  }
  // One save covers ownership, the next gift and the driven vehicle, along with values callers
  // wrote before the call.
  PlayerPrefs::Save();
  return true;
}

void CarShop::CheckFirstTimeDrive(BuyButtonAction* action) {
  GameManger* gm = GameManger::instance;
  if (!action || !gm) return;
  int id = action->buttonId;
  // Vehicle 0 gets no banner, and the others get it only outside a running game and until their
  // saved flag is set.
  if (id != 0 && GetKey(SavedKeys::FirstTimeDrive(id)) == 0 && gm->gameStatus == GameStaus::None)
    StartCoroutine(FirstTimeDriveHelper(2, id));
}

Routine CarShop::FirstTimeDriveHelper(float _stay, int index) {
  // The banner is the home screen's: a garage opened before it came waits to be closed first.
  if (shopPanel && shopPanel->activeInHierarchy())
    co_await WaitUntil([this] { return !shopPanel || !shopPanel->activeInHierarchy(); });
  Show(newCarDriveNotification, true);
  for (auto& go : hideObject) Show(go, false);
  Show(celebrationParticles, true);
  co_await WaitForSecondsRealtime(_stay);
  OrderMassageHandler::instance->Init();
  Show(celebrationParticles, false);
  Show(newCarDriveNotification, false);
  for (auto& go : hideObject) Show(go, true);
  // Written at the very end, so a banner cut short before this point is shown again the next time
  // the vehicle is chosen.
  SetKey(SavedKeys::FirstTimeDrive(index), 1);
}

// ---------------------------------------------------------------- messages

void CarShop::ShopObjective(const std::string& _info, const std::string& colorCode) {
  // The code is hex digits without the leading sign, which the next line adds; an empty one means
  // white.
  std::string colour = colorCode.empty() ? "FFFFFF" : colorCode;
  if (shopObjDisplay) shopObjDisplay->text = "<color=#" + colour + ">" + _info + "</color>";
  if (!shopObjective) return;
  shopObjective->SetActive(true);
  ObjectActivator(shopObjective, 3, false);
}

void CarShop::INFO(const std::string& _infoText) {
  if (!restrictedButtonDisplay) return;
  restrictedButtonDisplay->text = "REQUIRED <color=#FEFF00>" + _infoText + "</color>";
  Transform* holder = restrictedButtonDisplay->transform().parent();
  if (!holder) return;
  holder->gameObject().SetActive(true);
  ObjectActivator(&holder->gameObject(), 3, false);
}

// The delay is cut to whole milliseconds, so 1.2345 becomes 1.234 seconds. The handle lets the
// timer pass quietly if the object is gone by then.
void CarShop::ObjectActivator(GameObject* target, float Delay, bool flag) {
  Handle<GameObject> h(target);
  DeferredTasks::After(std::floor(Delay * 1000.0) / 1000.0, [h, flag] {
    if (h) h->SetActive(flag);
  });
}

// ---------------------------------------------------------------- speed upgrades

float CarShop::SpeedOf(int index) const {
  GameManger* gm = GameManger::instance;
  if (!gm || index < 0 || index >= int(gm->vehicleModels.size())) return 0;
  // The base belongs to the vehicle's type: the last matching entry counts, and a type without an
  // entry gives 0.
  float base = 0;
  for (const auto& entry : gm->vehicleData)
    if (entry.vehicleType == gm->vehicleModels[size_t(index)].VehicleType) base = entry.movementSpeed;
  // The saved speed replaces the base and is not added to it: a base of 40 with one upgrade of 5
  // is stored as 45.
  return PlayerPrefs::GetFloat(SavedKeys::VehicleSpeed(index), base);
}

// Loads the upgrade figures of one vehicle into the shared members, then refreshes the movement
// and the upgrade control. The members describe whichever vehicle was passed last, so code that
// spends coins has to call this first.
void CarShop::LoadUpgradeInfo(BuyButtonAction* action) {
  GameManger* gm = GameManger::instance;
  if (!action || !gm) return;
  int i = action->buttonId;
  if (i < 0 || i >= int(gm->vehicleModels.size())) {
    Debug::LogError(Format("LoadUpgradeInfo: vehicle {0} is not in the catalogue", i));
    return;
  }
  const GameManger::Cars& car = gm->vehicleModels[size_t(i)];
  maxUpgradeAvailable = car.totalUgrade;
  // A vehicle never upgraded has no saved count and starts with the catalogue's full number.
  remainingUpgrade = GetKey(SavedKeys::RemainingUpgrades(i), maxUpgradeAvailable);
  speedIncreaseCost = car.upgradingCost;
  speedIncreaseAmount = car.speedIncreaseAmount;
  upgradeVehicleTypes = int(car.VehicleType);
  // With a cost of 200 and three upgrades the player pays 200, 200 and then 400.
  if (remainingUpgrade == 1) speedIncreaseCost *= 2;  // the last upgrade costs double
  if (vehicleUpgradeCost) vehicleUpgradeCost->text = std::to_string(speedIncreaseCost);
  // Each vehicle's speed comes from its own type and its own upgrades; the movement always drives
  // the driven vehicle's, whichever one the garage shows.
  viewedSpeed = SpeedOf(i);
  vehicleSpeed = SpeedOf(GetKey(SavedKeys::PlayerCar));
  MovementContoller::instance->SetCarAttributes();
  CheckUpgradeAvailablity(action);
}

// CheckPurchased also switches the button's price tag, so the tag follows ownership here too. The
// control is bound again on each call, which keeps it on the vehicle being viewed.
void CarShop::CheckUpgradeAvailablity(BuyButtonAction* action) {
  if (!action) return;
  if (carSpeedDisplayText) carSpeedDisplayText->text = Format("Speed: {0}kmh", viewedSpeed);
  // A vehicle the player does not own has nothing to upgrade.
  if (!action->CheckPurchased()) {
    Show(vehicleUpgradeButton, false);
    return;
  }
  Show(vehicleUpgradeButton, remainingUpgrade > 0);
  if (remainingUpgrade == 0) Debug::Log("Upgrades Reached Max");
  Handle<BuyButtonAction> target(action);
  BindControl(vehicleUpgradeButton, [this, target] {
    if (target) OnUpgrade(target.Get());
  });
}

void CarShop::OnUpgrade(BuyButtonAction* action) {
  GameManger* gm = GameManger::instance;
  CoinSystem* coins = CoinSystem::instance;
  if (!action || !gm || !coins) return;
  int i = action->buttonId;
  // This reload also doubles the cost for a last upgrade, so the check and the payment below use
  // the final price.
  LoadUpgradeInfo(action);  // this vehicle's count, cost and speed, whatever was shown last
  if (!action->CheckPurchased() || remainingUpgrade <= 0) return;
  if (!coins->checkAmount(speedIncreaseCost)) {
    ShopObjective("Need More Cash!", "FF0000");
    return;
  }
  remainingUpgrade = std::max(0, remainingUpgrade - 1);
  coins->removeCoin(speedIncreaseCost, "upgrade");
  SetKey(SavedKeys::RemainingUpgrades(i), remainingUpgrade);
  // Starts from the saved speed, so upgrades add up: 40 becomes 45 and then 50 with steps of 5.
  viewedSpeed = SpeedOf(i) + float(speedIncreaseAmount);
  PlayerPrefs::SetFloat(SavedKeys::VehicleSpeed(i), viewedSpeed);
  PlayerPrefs::Save();  // the coins and the upgrade they bought, in one save
  // Read again after the write: if the upgraded vehicle is the driven one, the movement gets its
  // new speed; otherwise the value stays as it was.
  vehicleSpeed = SpeedOf(GetKey(SavedKeys::PlayerCar));
  MovementContoller::instance->SetCarAttributes();
  CheckUpgradeAvailablity(action);
  ShopObjective("Speed Upgraded!", "FFF000");
  // The cost was loaded before the count went down, so the price of a last remaining upgrade is
  // doubled here for the label. From two left at 200, the player pays 200 and then sees 400.
  if (remainingUpgrade == 1) speedIncreaseCost *= 2;
  _carStartSound = nullptr;
  for (const auto& entry : gm->vehicleData)
    if (int(entry.vehicleType) == upgradeVehicleTypes) _carStartSound = entry.vehicleStartEngineSound;
  if (_carStartSound) SoundManager::instance->PlayGeneralAudioClip(_carStartSound);
  gm->StartCoroutine(gm->RepairVehicleEffect());
  if (vehicleUpgradeCost) vehicleUpgradeCost->text = std::to_string(speedIncreaseCost);
}

// ---------------------------------------------------------------- level-win gift vehicle

BreakLight* CarShop::LookOf(int index) const {
  // Null covers an index outside the list, an empty slot and a model without the component.
  if (index < 0 || index >= int(displayModels.size()) || !displayModels[size_t(index)]) return nullptr;
  return displayModels[size_t(index)]->GetComponent<BreakLight>();
}

void CarShop::MysteryCar() { StartCoroutine(MystryCarDelay()); }

// Decides what a win brings: waits, prepares the bar, works out and stores its level, and ends
// there unless the bar is full. A full bar leads to coins, a vehicle handed over at once or an
// offer. The claim panel opens only after the fill animation and its pause, about 1.7 seconds, by
// which time the gift has been set up.
Routine CarShop::MystryCarDelay() {
  // The level this win leads to. The win sequence raises "LevelProgress" during this wait, before or
  // after it ends depending on the level's stay, so it is read now.
  const int reached = SaturatingAdd(GetKey(SavedKeys::LevelProgress), 1);  // a stored number may sit at the top
  co_await WaitForSecondsRealtime(kGiftBarWait);
  GameManger* gm = GameManger::instance;
  // Has to come before the target is worked out, because it replaces an invalid _carToDisplay that
  // GiftBarTarget would otherwise compare and save.
  if (!gm || !ShowGiftBar(*gm)) co_return;
  const bool firstClaimDone = GetKey(SavedKeys::FirstTimeClaim) != 0;
  const bool firstGift = vehicle_gates::FirstGiftDue(reached, firstClaimDone);
  // Counted in won levels, not in the level index: fuel levels do not move the index, so a point
  // named by the index may never come with some day tables.
  const int giftTruck = vehicle_gates::GiftTruck(gm->vehicleModels);
  const bool truckPoint =
      giftTruck >= 0 && vehicle_gates::TruckGiftDue(reached, GetKey(SavedKeys::UnlockCar(giftTruck)) == 1);
  if (!StoreGiftBar(GiftBarTarget(firstClaimDone, firstGift), truckPoint)) co_return;

  // The bar is full.
  StartCoroutine(FillGiftProgress(1, true));
  // Fixed before the next draw, which overwrites _carToDisplay. If the first gift and the truck
  // fall due together, the first gift wins.
  claimIndex = truckPoint && !firstGift ? giftTruck : _carToDisplay;
  // The next gift comes from what stays locked after this one (offered or handed over).
  DrawNextGift(claimIndex);
  Vibrate();
  if (lockCarIndex.empty())
    ShowCoinGift(*gm);  // every vehicle is owned
  else if (firstGift || truckPoint)
    HandGiftOverNow(*gm, firstGift);
  else
    OfferGift(*gm);
}

bool CarShop::ShowGiftBar(GameManger& gm) {
  Show(carOutline, true);
  Show(carLevelWin, true);
  int count = int(gm.vehicleModels.size());
  // Only the member is reset to 0; the saved choice is left alone.
  if (_carToDisplay >= count || _carToDisplay < 0) {
    Debug::LogError(Format("_carToDisplay ({0}) is out of bounds!", _carToDisplay));
    _carToDisplay = 0;
  }
  if (count == 0) return false;
  if (LookOf(_carToDisplay)) {
    if (carOutline) carOutline->sprite = gm.giftOutlineSprite;
    if (carLevelWin) carLevelWin->sprite = gm.giftFillSprite;
  } else {
    Debug::LogWarning(Format("BreakLight component missing on car {0}", _carToDisplay));
  }
  return true;
}

// A saved 0.5 with a factor of 0.25 gives 0.75 for the same gift vehicle, but 0.25 once the gift
// has changed. The vehicle is recorded even while the fixed levels before the first claim override
// that sum.
float CarShop::GiftBarTarget(bool firstClaimDone, bool firstGift) {
  float p = PlayerPrefs::GetFloat(SavedKeys::DisplayCarProgress, 0);
  float candidate;
  if (GetKey(SavedKeys::DisplayingCar) == _carToDisplay) {
    candidate = p + progressFactor;
  } else {
    candidate = progressFactor;  // a new gift vehicle starts from an empty bar
    SetKey(SavedKeys::DisplayingCar, _carToDisplay);
  }
  if (firstClaimDone) return candidate;
  return firstGift ? 1.0f : kBarBeforeFirstGift;
}

bool CarShop::StoreGiftBar(float target, bool truckPoint) {
  if (!truckPoint && target < 0) {
    PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0);
    StartCoroutine(FillGiftProgress(0, false));
    return false;
  }
  const float stored = truckPoint || target > 1 ? 1.0f : target;
  PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, stored);
  if (stored < 1) {
    StartCoroutine(FillGiftProgress(stored, false));
    return false;
  }
  return true;
}

void CarShop::ShowCoinGift(GameManger& gm) {
  if (Image* giftImage = gm.claimGiftImage) {
    giftImage->sprite = gm.coinGiftSprite;
    Show(giftImage, true);
  }
  Show(gm.carGiftRawImage.Get(), false);
  Show(gm.giftCar3DParent, false);
  Show(gm.claimRewardButton, false);
  Show(gm.coinClaimRewardButton, true);
}

// Needs claimIndex to be set. The flat picture is filled but kept hidden, since the vehicle is
// shown by the 3D copy made at the end.
void CarShop::ShowVehicleGift(GameManger& gm) {
  if (Image* giftImage = gm.claimGiftImage) {
    BreakLight* look = LookOf(claimIndex);
    giftImage->sprite = look ? look->carLevelWin : nullptr;
    Show(giftImage, false);
  }
  Show(gm.amountDisplay.Get(), false);
  Show(gm.coinClaimRewardButton, false);
  InstantiatGiftCar(claimIndex);
}

void CarShop::HandGiftOverNow(GameManger& gm, bool firstGift) {
  // The first gift, and the truck the truck level asks for, come without a choice.
  if (firstGift) SetKey(SavedKeys::FirstTimeClaim, 1);
  Show(gm.simpleClaimRewardButton, true);
  Show(gm.skipRewardButton, false);
  Show(gm.claimRewardButton, false);
  ShowVehicleGift(gm);
  if (!firstGift) Debug::Log(Format("Level 9 Truck Gift is Aactivated! , Calaim Index: {0}", claimIndex));
  // The empty bar and the first-claim flag are written before HandOver, so its save includes them.
  // The vehicle is therefore owned and saved before the claim panel opens.
  PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0);
  HandOver(claimIndex, "gift");
}

// Hands nothing over yet: the vehicle or the coins come when the player claims. The saved bar
// stays full here, and GiftBarTarget starts it over once it sees that another vehicle has been
// drawn.
void CarShop::OfferGift(GameManger& gm) {
  Show(gm.simpleClaimRewardButton, false);
  Show(gm.claimRewardButton, true);
  Show(gm.skipRewardButton, false);  // the gift is free: there is nothing to decline
  // ShowCoinGift hides the vehicle claim control shown above, so the choice has to follow those
  // lines.
  if (IsCoinOffer(Random::Range(0, kOfferDraws))) {
    ShowCoinGift(gm);
    Show(gm.amountDisplay.Get(), true);
  } else {
    ShowVehicleGift(gm);
  }
}

// Moves from the fill now on screen to the target within a second. From 0.5 to 0.75, half a second
// in, the bar stands at 0.625 and the text reads 62.5%.
Routine CarShop::FillGiftProgress(float targetProgress, bool isReady) {
  float start = carLevelWin ? float(carLevelWin->fillAmount) : 0.0f;
  const float duration = 1;
  float elapsed = 0;
  auto showValue = [this](float value) {
    if (carLevelWin) carLevelWin->fillAmount = value;
    if (mysteryCarProgress) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f%%", double(value) * 100.0);
      mysteryCarProgress->text = text;
    }
  };
  while (elapsed < duration) {
    // Unscaled time keeps the bar moving even if the game's time scale is zero.
    elapsed += Time::unscaledDeltaTime();
    float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    showValue(start + (targetProgress - start) * t);
    if (elapsed >= duration) break;
    co_await NextFrame();
  }
  showValue(targetProgress);
  co_await WaitForSecondsRealtime(0.7f);
  // A bar that is not full ends here; only a full one closes the win panel and opens the claim.
  if (!isReady) co_return;
  // The gift takes its turn among the popups: after the day summary when a day ends with it.
  if (GameManger* gm = GameManger::instance) {
    Show(gm->levelWinPanel, false);
    gm->popups.Open(carClaimPanel, PopupQueue::Rank::Gift);
  } else {
    Show(carClaimPanel, true);
  }
}

void CarShop::InstantiatGiftCar(int _index) {
  GameManger* gm = GameManger::instance;
  // The same index is used for the catalogue below, so displayModels has to follow the catalogue's
  // order and be no longer than it.
  if (!gm || _index < 0 || _index >= int(displayModels.size()) || !displayModels[size_t(_index)]) return;
  if (!gm->giftCarPalacement) return;
  Transform& parent = gm->giftCarPalacement->transform();
  GameObject* copy = gameObject().world().Instantiate(*displayModels[size_t(_index)], parent.position(),
                                                      parent.rotation(), &parent);
  if (!copy) return;
  // The source may be hidden, as the garage shows one model at a time, so the copy is switched on
  // explicitly.
  copy->SetActive(true);
  Transform& t = copy->transform();
  switch (gm->vehicleModels[size_t(_index)].VehicleType) {
    case VehicleTypes::SCOOTER:
      t.localPosition = gm->smallVehicle;
      t.localRotation = math::Identity();
      t.localScale = Vector3(1.4f);
      break;
    // Cars keep the scale they were copied with, while scooters are set to 1.4 and trucks to 0.9.
    case VehicleTypes::CAR:
      t.localPosition = gm->midVehicle;
      t.localRotation = math::Identity();
      break;
    case VehicleTypes::TRUCK:
      t.localPosition = gm->largeVehicle;
      t.localRotation = math::Identity();
      t.localScale = Vector3(0.9f);
      break;
  }
  // The children need the layer too, since each object carries its own and the copy brings those
  // of the garage model.
  SetLayerRecursively(copy, parent.gameObject().layer);
  StartCoroutine(CarRawImageAcitvator());
}

void CarShop::SetLayerRecursively(GameObject* obj, int layer) {
  if (!obj) return;
  obj->layer = layer;
  for (Transform* child : obj->transform().children()) SetLayerRecursively(&child->gameObject(), layer);
}

// The 3D scene is switched on a second before the picture that goes with it.
Routine CarShop::CarRawImageAcitvator() {
  GameManger* gm = GameManger::instance;
  if (!gm) co_return;
  Show(gm->giftCar3DParent, true);
  co_await WaitForSecondsRealtime(1);
  Show(GameManger::instance->carGiftRawImage.Get(), true);
}

void CarShop::CarClaimReward() { ClaimSuccess(); }

void CarShop::ClaimSuccess() {
  // The same test that led MystryCarDelay to the coin gift, so an empty list pays coins here too.
  // This branch saves for itself; HandOver does its own saving.
  if (lockCarIndex.empty()) {
    CoinSystem::instance->AddCoin(kCoinGift, "gift");
    PlayerPrefs::Save();
  } else {
    HandOver(claimIndex, "gift");
  }
  Show(carClaimPanel, false);
  GameManger::instance->Retry();
}

void CarShop::CoinClaimReward() { SuccessCoin(); }

// Pays the coins whatever is still locked. The vehicle is not unlocked, so it stays on the list
// and can be drawn again later.
void CarShop::SuccessCoin() {
  CoinSystem::instance->AddCoin(kCoinGift, "gift");
  PlayerPrefs::Save();
  Show(carClaimPanel, false);
  GameManger::instance->Retry();
}

// Gives nothing and leaves the locked list untouched.
void CarShop::NoThanksController() {
  Show(carClaimPanel, false);
  GameManger::instance->Retry();
  ButtonSound();
}

// Does nothing while the claimed vehicle has no button; OnSelectCar still checks that it is owned
// before switching to it.
void CarShop::SelectFirstTime() {
  if (BuyButtonAction* gift = ButtonOf(claimIndex)) OnSelectCar(gift);
}
