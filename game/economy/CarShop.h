#pragma once
// The garage. Builds one button per catalogue vehicle a second after the scene starts, shows the
// viewed vehicle's model, lets the player browse, buy, pick the vehicle to drive and raise its speed,
// keeps the list of locked vehicles the level-win gift draws from, fills the gift bar after a win and
// celebrates the first drive of a new vehicle. One per scene, reached through `instance`.
// A vehicle is its catalogue index everywhere (GameManger::vehicleModels).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneInstance.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "game/economy/BuyButtonAction.h"

class BreakLight;
class GameManger;

class CarShop : public dt::Component {
 public:
  static inline dt::SceneInstance<CarShop> instance;

  // ---- Scene data.
  std::vector<dt::Handle<dt::GameObject>> displayModels;  // one 3D model per catalogue index
  dt::Prefab buyButtonTemplate;                           // carries a BuyButtonAction
  dt::Handle<dt::GameObject> shopPanel, garadge;          // the shop's UI and its 3D scenery
  dt::Handle<dt::GameObject> shopObjective;               // holder of the shop's short message
  dt::Handle<dt::Text> shopObjDisplay;
  dt::Handle<dt::Animator> vehicleWorkAnimator;  // unused by the shop
  dt::Handle<dt::GameObject> buyBikeButtonContainer, buyCarButtonContainer, buyTruckButtonContainer;
  int price = 500;  // unused by the shop
  dt::Handle<dt::Image> carDisplay;  // picture of the driven vehicle
  dt::Handle<dt::Text> restrictedButtonDisplay;  // its parent object is the message holder
  dt::Handle<dt::Text> carSpeedDisplayText;
  dt::Handle<dt::GameObject> globalBuyButton, driveButton, rewardAdBuyButton, vehicleUpgradeButton;
  dt::Handle<dt::Text> vehicleCostDispaly, vehicleUpgradeCost;
  dt::Handle<dt::GameObject> vehicleCostIcon;  // the coin beside the price; shown with a price
  dt::Handle<dt::Text> healthDisplay;          // the viewed vehicle's health and repair cost
  std::vector<ButtonPanelPair> buttonPanelPairs;  // the tabs
  dt::Handle<dt::GameObject> needMaintenanceParticles;  // shown by the health view for a broken vehicle
  dt::Handle<dt::GameObject> driveCarHandNav;           // tutorial hand at the drive control
  dt::Handle<dt::GameObject> carNaigationHand;          // unused by the shop
  std::vector<dt::Handle<dt::GameObject>> hideObject;   // hidden during the first-drive celebration
  dt::Handle<dt::GameObject> celebrationParticles, newCarDriveNotification;

  // ---- Gift bar (level-win gift vehicle).
  dt::Handle<dt::Image> carLevelWin, carOutline;  // the bar's fill (its fill amount is the bar) and outline
  dt::Handle<dt::Text> mysteryCarProgress;        // "50.0%"
  float progressFactor = 0.5f;                    // bar gain per won level
  dt::Handle<dt::GameObject> carClaimPanel;
  int claimIndex = 0;     // the vehicle being gifted now
  int _carToDisplay = 0;  // the vehicle the bar fills towards (mirrors "CarToDisplay")

  // ---- Built state.
  std::vector<dt::Handle<dt::GameObject>> buyButtonList;  // entry i: the button of catalogue index i
  std::vector<int> lockCarIndex;  // locked vehicles found at this load, each once
  int totalCar = 0;               // buttons built; 0 until a second after the scene starts

  // ---- Upgrade state of the vehicle last loaded by LoadUpgradeInfo (viewed, or driven once closed).
  int maxUpgradeAvailable = 0, remainingUpgrade = 0, speedIncreaseCost = 0;
  float vehicleSpeed = 0;  // the driven vehicle's top speed; the movement applies it
  float viewedSpeed = 0;   // the top speed of the vehicle last loaded, as the garage shows it
  int speedIncreaseAmount = 0;
  int upgradeVehicleTypes = 0;  // VehicleTypes of the viewed vehicle
  dt::AudioClipRef _carStartSound;

  void Awake() override;
  void Start() override;  // starts GetCars and opens the first tab

  // ---- Garage (buttons, tabs, opening, viewing, choosing).
  dt::Routine GetCars();
  void InstantiateBuyButtons();
  void CheckNavigationButtons();
  void OnButtonClicked(dt::Button* clickedButton);
  void TutotrialCheck();
  // The tab a vehicle's button is on (its VehicleTypes value).
  int TabOf(int index) const;
  // Shows tab `tab`'s vehicle: the driven one when it is there, else its first owned one, else its
  // first one (with its price and BUY); nothing before the buttons exist.
  void ViewTab(int tab);
  // Highlights the tab of the vehicle and shows that tab's page.
  void OpenTabOf(int index);
  // "HEALTH 2/4", and "REPAIR 400" after it for an owned vehicle that has lost points.
  void ShowHealth(int index);
  // Opens (true) or closes the garage; refused with "REQUIRED LEVEL 2" while "LevelProgress" is 0.
  void GarageController(bool flag);
  // Views the driven vehicle; a no-op before the buttons exist.
  void ShopEnter();
  // Views a vehicle: its health, drive control (only with health left), model, marks and upgrades.
  void CheckVehicleStatus(BuyButtonAction* action);
  // Drives the vehicle if owned; closes the garage either way and offers the first-drive celebration.
  void OnSelectCar(BuyButtonAction* action);
  void DisplayCarController(int id);
  // true appends a found-locked vehicle; false removes every copy of one now owned and, when it was
  // the gift target and another stays locked, draws a new target.
  void HandleLockCars(bool isPurchased, int index);
  // Draws the gift target from the locked vehicles other than `except`; keeps it when there is none.
  void DrawNextGift(int except);
  // The one way a vehicle changes hands: a gift or daily vehicle ("gift", "daily"), a purchase
  // ("purchase", after its coins were taken) or a reward-ad unlock ("reward_ad"). Owned, off the
  // locked list, a new gift target if it was the target, shown (a gift is also driven and announced,
  // even before the buttons exist), traced as {"event":"vehicle","index":I,"how":H}, and flushed in
  // one save with whatever paid for it. False, and nothing changes, outside the catalogue.
  bool HandOver(int index, std::string_view how);
  // From the menus, a vehicle other than 0 not yet celebrated gets the 2-second celebration once.
  void CheckFirstTimeDrive(BuyButtonAction* action);
  dt::Routine FirstTimeDriveHelper(float _stay, int index);
  // "<color=#" + colour (FFFFFF when empty) + ">" + text + "</color>", hidden 3 seconds later.
  void ShopObjective(const std::string& _info, const std::string& colorCode = "");
  // "REQUIRED <color=#FEFF00>" + text + "</color>" in the message holder, hidden 3 seconds later.
  void INFO(const std::string& _infoText);
  // After `Delay` seconds of real time shows or hides `target`; never cancelled.
  void ObjectActivator(dt::GameObject* target, float Delay, bool flag);
  BuyButtonAction* ButtonOf(int index) const;  // null outside the built list

  // ---- Speed upgrades.
  // The vehicle's top speed: its own upgrades, else its own type's base speed.
  float SpeedOf(int index) const;
  void LoadUpgradeInfo(BuyButtonAction* action);
  void CheckUpgradeAvailablity(BuyButtonAction* action);
  void OnUpgrade(BuyButtonAction* action);

  // ---- Level-win gift vehicle.
  dt::Routine MystryCarDelay();
  void MysteryCar();  // Nothing calls or binds it yet: kept for a scene control that a later screen may bind.
  dt::Routine FillGiftProgress(float targetProgress, bool isReady);
  void InstantiatGiftCar(int _index);
  static void SetLayerRecursively(dt::GameObject* obj, int layer);
  dt::Routine CarRawImageAcitvator();
  void CarClaimReward();
  void ClaimSuccess();
  void CoinClaimReward();
  void SuccessCoin();
  void NoThanksController();
  void SelectFirstTime();

  // The control's one run-time press handler (replacing the previous one); scene bindings stay.
  void BindControl(const dt::Handle<dt::GameObject>& control, std::function<void()> fn);
  // Presses the control as a tap would (its listeners run), if it has a button.
  static void Press(const dt::Handle<dt::GameObject>& control);

 private:
  struct RuntimeBinding {
    dt::ObjectId control;
    dt::ListenerId id = 0;
  };
  // The vehicle's descriptor, read from its display model (the model copies carry it).
  BreakLight* LookOf(int index) const;
  // The steps of MystryCarDelay. The bar shown towards a valid gift vehicle; false without a catalogue.
  bool ShowGiftBar(GameManger& gm);
  // The bar's value after this win ("DisplayingCar" follows the gift vehicle).
  float GiftBarTarget(bool firstClaimDone, bool firstGift);
  // Stores the bar's value, within 0..1 (full at the truck point); false when it is not full, after
  // starting its fill.
  bool StoreGiftBar(float target, bool truckPoint);
  // The claim panel with the coin gift, or with the vehicle claimIndex (its 3D view built).
  void ShowCoinGift(GameManger& gm);
  void ShowVehicleGift(GameManger& gm);
  // The first gift or the gift truck, handed over as the panel opens.
  void HandGiftOverNow(GameManger& gm, bool firstGift);
  // A free offer of coins or of the gift vehicle, drawn.
  void OfferGift(GameManger& gm);
  std::vector<RuntimeBinding> bindings_;
};
