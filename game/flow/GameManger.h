#pragma once
// The game controller: status, panels, start-up and home screen, level start, win, crash, pause,
// continue, retry and exit, level selection and the vehicle catalogue. One per scene, reached
// through `instance`. Most fields are scene data that the scene builder fills before Awake.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/fx/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneInstance.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Sprite.h"
#include "game/content/VehicleRecords.h"
#include "game/flow/GameEnums.h"
#include "game/flow/LevelList.h"
#include "game/flow/PopupQueue.h"

namespace dt {
class Animator;
class BlurEffect;
class GameObject;
class Image;
class InputField;
class SplineAnimate;
class Text;
}  // namespace dt

class SoundManager;
class Hurdle;
class HealthPoint;
class CustomerRating;

class GameManger : public dt::Component {
 public:
  // ---- Records of the catalogue and the day table.
  // One per vehicle type, indexed by VehicleTypes.
  using VehicleData = dt::content::VehicleRecord<VehicleTypes, PickUpTypes, dt::AudioClipRef>;
  // One per vehicle of the catalogue (vehicleModels); `vehicle` is the model and carries a BreakLight.
  using Cars = dt::content::CarRecord<VehicleTypes, dt::Prefab>;
  struct CharactersData {
    dt::Prefab characterModel;
    dt::SpritePtr profilePic;
    std::string name;
  };
  struct DayClass {
    Day day = Day::DAY_1;
    int totallvl = 0;
  };

  // ---- Statics: the only game state that outlives a scene load.
  static inline dt::SceneInstance<GameManger> instance;
  static inline bool isDayComplete = false;  // a day summary was shown: the next home shows rate-us
  static inline bool isNewPurchase = false;  // a vehicle was newly obtained: the next home announces it

  // ---- Flow.
  PopupQueue popups;  // the scene's one line of popups (see PopupQueue.h)
  bool isDebugConsole = true;
  GameStaus gameStatus = GameStaus::None;
  std::vector<dt::Handle<dt::GameObject>> multiCamera;
  int cameraIndex = 0;
  dt::Handle<dt::GameObject> playerModel;
  dt::Handle<dt::Image> touchpad;
  dt::Prefab explosion;
  dt::Handle<dt::Text> promptText;
  dt::Handle<dt::GameObject> promptParent;
  dt::Handle<dt::GameObject> dummyCar;
  VehicleTypes currentVehicle = VehicleTypes::SCOOTER;
  LevelState levelState = LevelState::Normal;
  dt::Handle<dt::SplineAnimate> splineAnimate;  // taken from playerModel in Awake
  int orderAcceptedPrice = 0;
  dt::MaterialRef redMaterial, grayMaterial;
  // Addresses opened by PrivacyPolicy() and RateUs().
  std::string privacyPolicyUrl, storePageUrl;
  float loadingTime = 5;  // the loading panel's time; the home sequence only hides the panel

  // ---- Panels.
  dt::Handle<dt::GameObject> menuPanel, loadingPanel, exitPanel, levelWinPanel, levelFailPanel, levelPausePanel,
      gameplayPanel;
  dt::Handle<dt::Image> loadingFill;
  dt::Handle<dt::GameObject> rateUsPanel;
  dt::Handle<dt::GameObject> gameplayHandPoint, fullPlayButton;
  dt::Handle<dt::GameObject> levelStartGuard;  // takes every tap while the level-start animation runs
  dt::Handle<dt::BlurEffect> uiBlur;
  dt::Handle<dt::GameObject> winParticle;
  std::vector<dt::Handle<dt::GameObject>> all_particles;
  std::vector<dt::Handle<dt::GameObject>> hideAtTutotial;
  dt::Handle<dt::GameObject> tutorialFadeImage, shopButtonHighlight, shopButtonHand;
  std::vector<dt::Handle<dt::Animator>> menuButtonsAnimator;
  dt::Handle<dt::GameObject> checkPointText;
  std::vector<dt::Handle<dt::GameObject>> noThanksButton;

  // ---- Level selection.
  // Only the level being played is built; the scene hands each list its builder.
  LevelList levels;      // index = "CompleteLevel"
  LevelList fuelLevels;  // index = "FuelLevelCounter"
  int levelRandomParcentage = 75;
  bool isRandomLevel = false;
  dt::Handle<dt::GameObject> DotsParent;

  // ---- Passengers and trip HUD.
  std::vector<dt::Handle<dt::GameObject>> passengers;
  std::vector<dt::Handle<dt::Text>> remainingPassengerText;
  int tempPassagerNumber = 0, totalPassenger = 0, totalDropPassenger = 0;
  dt::Handle<dt::GameObject> dropDistanceUIParent;
  dt::Handle<dt::Image> dropDistanceFill;
  int currentPathTotalDots = 0, pickDotCounter = 0;
  dt::Handle<dt::Text> carSpeedDisplay;
  std::vector<dt::Handle<CustomerRating>> customerRating;

  // ---- Sound and vibration buttons.
  dt::Handle<dt::Image> muteButton, vibrateButton;
  dt::SpritePtr soundOnSprite, soundOffSprite, vibrateOffSprite, vibrateOnSprite;
  dt::Handle<SoundManager> soundManager;  // set at start-up

  // ---- Comments and player name.
  dt::Handle<dt::Text> commentTextDisplay;
  dt::Handle<dt::GameObject> commentTextParent;
  dt::Handle<dt::Image> emojiComment;
  std::vector<dt::SpritePtr> emoji;
  std::vector<dt::Handle<dt::Text>> userNameDisplay;
  dt::Handle<dt::GameObject> userPanel;
  dt::Handle<dt::InputField> userNameFeild;
  dt::Handle<dt::Text> validationText;

  // ---- Catalogue.
  std::vector<VehicleData> vehicleData;  // indexed by VehicleTypes
  std::vector<Cars> vehicleModels;
  std::vector<CharactersData> passengersCharacters;
  int activePassenger = 0;

  // ---- Day cycle.
  std::vector<DayClass> dayData;
  dt::Prefab lvlIndicatorTemplate;
  int totalLvlIndicatorCanbeDisplayed = 6;
  int _checkDay = 0;  // levels of the current day; written by the day bar
  dt::Handle<dt::GameObject> dayCompletePanel;
  std::vector<dt::Handle<dt::Text>> totalRidesDislpay, totalFuelDislpay, totalIncomeDislpay, totalDayDislpay;
  int totalDayRides = 0, totalDayFuel = 0, totalDayIncome = 0, totalDayCount = 0;
  BoxInnerType boxType = BoxInnerType::SIMPLE;

  // ---- Level-win gift vehicle and gift panel.
  dt::SpritePtr giftOutlineSprite, giftFillSprite, coinGiftSprite;
  dt::Handle<dt::Image> claimGiftImage;
  dt::Handle<dt::GameObject> simpleClaimRewardButton, skipRewardButton, claimRewardButton, coinClaimRewardButton;
  dt::Handle<dt::Text> amountDisplay;
  dt::Handle<dt::GameObject> giftCarPalacement, giftCar3DParent;
  dt::Handle<dt::Image> carGiftRawImage;
  dt::Vector3 smallVehicle{-1, 0, 1.9f}, midVehicle{-0.5f, 0.4f, 0.6f}, largeVehicle{0, 0, 0};
  int maxTap = 5;
  dt::Handle<dt::GameObject> claimGiftPanel, tapToOpenRewardPanel;

  // ---- Revive.
  float rivivePanelTime = 3;
  dt::Handle<dt::GameObject> rivivePanel, failScreen;
  dt::Handle<dt::Image> riviveTimerFill;
  dt::Handle<dt::Text> countdownReviveText;
  std::vector<dt::Handle<Hurdle>> trafficHurdle;
  std::vector<dt::MaterialRef> riviveMeshMat, originalMeshMat;

  // ---- Vehicle health.
  dt::Prefab healthPointTemplate;
  dt::Handle<dt::GameObject> healthPointContainer;
  int maxHealth = 3, remainingHealth = 3;
  std::vector<dt::Handle<HealthPoint>> healthPointList;
  float healthPointSpacing = 12;  // between two icons of the row, in reference units
  dt::Handle<dt::GameObject> maintenanceVehicleShopButton;
  std::vector<dt::Handle<dt::Text>> maintenanceCostDisplay;
  dt::Handle<dt::GameObject> carNeedMaintenanceObj, carShopButton, repairHealthEffect;
  dt::Handle<dt::Animator> vehicleWorkAnimator;

  // ---- Lifecycle.
  void Awake() override;
  void Start() override;  // the start-up sequence
  void Update() override;

  // ---- Flow operations.
  void Home();
  // Checks the level restrictions and the vehicle's health, then starts the level-start animation.
  // True when the level is under way (started now, already starting, or already being played);
  // false when it refuses (a required vehicle, a broken vehicle), which leaves the home screen as it
  // was so the player can act on the message.
  bool Play();
  // The home screen is only a home screen: from Play's start until the level is over.
  bool LevelUnderWay() const { return levelStarting_ || gameStatus != GameStaus::None; }
  dt::Routine LevelWin(bool flag, float _stay);
  dt::Routine GameOver(bool flag);
  void PausePanelController(bool flag);
  // Loads the next normal level without reloading the scene.
  void ContinueMission();
  // Reloads the scene "Game" (asynchronously: the next frame builds it).
  void Retry();
  // ExitContoller's values, as the exit controls pass them; any other value only clicks and vibrates.
  static constexpr int kExitToggle = 0;  // shows or hides the exit panel (the corner X, NO)
  static constexpr int kExitQuit = 1;    // quits the app (YES)
  // Every value plays the click and vibrates.
  void ExitContoller(int value);
  void All_Panel_Off();
  void CameraController();
  void BlurOnOff();  // Nothing calls or binds it yet: kept for a scene control that a later screen may bind.
  void PrivacyPolicy();
  void RateUs();
  void CallRefreshOrders();
  void OnLevelWinTuto();
  dt::Routine NewCarObjective();
  dt::Routine AnimationMenu(float _time);

  // ---- Level selection. Loading a level builds it and drops the one played before.
  void LevelControllerGameplay();
  void FuelLevelControllerGameplay();
  // The level the home sequence is about to load, built with the rest of the scene so that it
  // wakes and starts with it.
  void BuildSavedLevel();
  // After a normal win and after the day's fuel level: sequential first, then drawn at random.
  void ChooseNextLevel();
  // When a day ends: the next fuel level in order, then drawn at random.
  void AdvanceFuelLevel();
  // While the win screen is up: readies the level the saved keys now name (LevelList::Prepare), a
  // frame after the screen came up so that the screen's own first frame is not held back.
  dt::Routine PrepareNextLevel();

  // ---- Vehicle health, maintenance and revive. Points live in "VehicleHealth{index}" (absent =
  // full) and stay within 0..maxHealth; every change refreshes the icons, smoke, badge and buttons.
  // Makes `_index` the loaded vehicle (an index outside the catalogue is logged and ignored).
  void LoadHealth(int _index);
  void RemoveHealthPoint();
  void AddHealthPoint();
  // A full repair for resetHpCashAmount coins; without enough coins it logs, vibrates and changes nothing.
  void ResetHealthToMax();
  // The work animation and the repair effect for 2 seconds of real time.
  dt::Routine RepairVehicleEffect();
  // The revive offer after a crash: rivivePanelTime seconds of real time, then the plain fail screen.
  dt::Routine RivivePanelController();
  // Declines the offer: an interstitial, then the fail screen at once.
  void ShutDownRivive();
  // Revives when the rewarded ad pays out; until then (or if it never does) the countdown runs on.
  void ReviveByRewardAD();
  // What a paid-out revive ad runs: the crash's point back, the vehicle back on the road, gameplay at
  // time scale 1 and two seconds in which traffic cannot hit it. Public so that any reward path can call it.
  void RiviveMe();

  // ---- Trip HUD.
  void UpdatePassengerUI();
  bool CheckRemainingPassanger();
  void CalculatePathDistance(bool flag);
  void UpdateCarSpeedUI(float speed);
  void UpdateCustomerRatingUI(int stars);
  dt::Routine DisplayMassage(std::string massege, float massageDisapearedTime);

  // ---- Day summary.
  void DayCompletePanel(bool flag);
  // The summary's NEXT DAY: the popups waiting behind it (a gift) come first; with none left the next
  // day starts (the scene reloads).
  void NextDay();

 private:
  dt::Routine LoadingController();
  dt::Routine CarNeedMaintenanceObjective();
  // A refused start names the vehicle; the hand beside the garage button shows where to get it.
  dt::Routine PointAtTheGarage(float seconds);
  void SpawnHealthPoints();
  void UpdateHealthPointsUI();
  // While the home screen is up: the order board only for a vehicle that can drive, and only where the
  // home screen offers the board (a normal level, no new vehicle to announce).
  void CheckOMParent();
  dt::Routine CheckOMParentLater(float seconds);
  dt::Routine TrafficBehaviourOnRivive(float _stay);
  dt::Routine BlinkMeshForDuration(float totalBlinkTime, float blinkInterval);
  dt::Routine NextPassenger(float _time);
  dt::Routine RotateZGradually(float targetZ, float duration, dt::GameObject* ob);
  // After `Delay` seconds of real time (whole milliseconds) shows or hides `target`; ignores the time
  // scale and is never cancelled.
  void ObjectActivator(dt::GameObject* target, float Delay, bool flag);
  bool RandomLevelController();
  // A stored level index outside its list (a hand-edited save) is logged, replaced by 0 and saved back.
  int ValidLevelIndex(std::string_view key, size_t count, const char* what);
  // Shows the level of `list` that the saved `key` names, builds it if need be and drops every
  // other built level; `label` names the list in the log. Null when there is nothing to show.
  dt::GameObject* LoadLevel(LevelList& list, std::string_view key, const char* label);
  // Level start, win and fail go to the event trace with the level they concern.
  void TraceLevel(std::string_view event) const;

  int vehicleHpIndex = 0;
  int resetHpCashAmount = 0;
  bool levelStarting_ = false;  // the level-start animation runs: a second Play must not start another
  GameStaus beforePause_ = GameStaus::Gameplay;  // the status and time scale a resume gives back
  float timeScaleBeforePause_ = 1;
  dt::Coroutine riviveCountdown_;  // the running revive countdown, stopped by a decline or a revive
};
