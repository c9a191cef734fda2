#include "game/flow/GameManger.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineContainer.h"
#include "engine/tasks/DeferredTasks.h"
#include "game/ads/AdsHandler.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/economy/BuyButtonAction.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/HealthPoint.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"
#include "game/flow/Wreck.h"
#include "game/orders/CustomerRating.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/progression/LevelProgress.h"
#include "game/progression/TutorialController.h"
#include "game/progression/WelcomeScreenHandler.h"
#include "game/world/Hurdle.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void ShowAll(const std::vector<Handle<GameObject>>& list, bool on) {
  for (auto& go : list) Show(go, on);
}
int GetKey(std::string_view key, int fallback = 0) { return PlayerPrefs::GetInt(key, fallback); }
void SetKey(std::string_view key, int value) { PlayerPrefs::SetInt(key, value); }
}  // namespace

bool GameManger::VehicleData::Check(PickUpTypes PT) const {
  return std::find(pickUp.begin(), pickUp.end(), PT) != pickUp.end();
}

// ---------------------------------------------------------------- lifecycle

void GameManger::Awake() {
  if (!instance) instance = this;
  if (playerModel) splineAnimate = playerModel->GetComponent<SplineAnimate>();
}

void GameManger::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void GameManger::Start() {
  Debug::Log("smnasojndsa " + std::to_string(GetKey(SavedKeys::CompleteLevel)));
  if (!PlayerPrefs::HasKey(SavedKeys::FirstTime)) {
    SetKey(SavedKeys::FirstTime, 1);
    int count = int(vehicleModels.size());
    // The gift bar never aims at vehicle 0, which every player owns; a catalogue of one leaves no
    // other choice than 0.
    int carToDisplay = count > 1 ? Random::Range(1, count) : 0;
    if (count <= 1) Debug::LogWarning("The vehicle catalogue has no gift vehicle; the gift target is vehicle 0");
    SetKey(SavedKeys::CarToDisplay, carToDisplay);
    PlayerPrefs::Save();
    Debug::Log(Format("First run: saved state initialised, gift vehicle {0}", carToDisplay));
  }
  soundManager = SoundManager::instance;
  Home();
  Application::SetTargetFrameRate(30);
  Debug::Log("Current Day: " + std::to_string(GetKey(SavedKeys::DayCounter)));
  if (!isDebugConsole) Debug::SetLogEnabled(false);
  if (isNewPurchase && menuPanel && menuPanel->activeSelf()) {
    if (OrderMassageHandler::instance) Show(OrderMassageHandler::instance->om_Parent, false);
    StartCoroutine(NewCarObjective());
  }
}

// ---------------------------------------------------------------- home and level start

void GameManger::Home() {
  All_Panel_Off();
  if (soundManager) soundManager->PlayButtonSound();
  int fuel = GetKey(SavedKeys::FuelLevel);
  Debug::Log("Fuel Level Pref" + std::to_string(fuel));
  if (fuel != 0) {
    levelState = LevelState::Fuelling;
    FuelLevelControllerGameplay();
  } else {
    levelState = LevelState::Normal;
    LevelControllerGameplay();
  }
  if (fuel == 0 && !isNewPurchase) {
    if (OrderMassageHandler::instance) OrderMassageHandler::instance->Init();
    Show(fullPlayButton, false);
  } else {
    Show(fullPlayButton, true);
  }
  StartCoroutine(LoadingController());
}

Routine GameManger::LoadingController() {
  Show(loadingPanel, false);
  gameStatus = GameStaus::None;
  Show(gameplayPanel, false);
  Show(menuPanel, true);
  if (TutorialController* tc = TutorialController::instance)
    tc->StartCoroutine(tc->GuidController(0, 0, GetKey(SavedKeys::WelcomeScreen) == 1));
  if (isDayComplete) {
    if (!isNewPurchase) Show(rateUsPanel, true);
    isDayComplete = false;
  }
  if (auto* welcome = GetComponent<WelcomeScreenHandler>()) welcome->SetEnabled(true);
  Time::SetTimeScale(1);
  co_return;
}

Routine GameManger::NewCarObjective() {
  if (!isNewPurchase) co_return;
  if (OrderMassageHandler::instance) Show(OrderMassageHandler::instance->om_Parent, false);
  co_await WaitForSecondsRealtime(2);
  if (CarShop* shop = CarShop::instance) {
    int car = GetKey(SavedKeys::PlayerCar);
    BuyButtonAction* button = nullptr;
    if (car >= 0 && car < int(shop->buyButtonList.size()) && shop->buyButtonList[size_t(car)])
      button = shop->buyButtonList[size_t(car)]->GetComponent<BuyButtonAction>();
    shop->CheckFirstTimeDrive(button);
  }
  isNewPurchase = false;
}

void GameManger::Play() {
  int p = GetKey(SavedKeys::LevelProgress);
  int c = GetKey(SavedKeys::PlayerCar);
  const Cars* car = c >= 0 && c < int(vehicleModels.size()) ? &vehicleModels[size_t(c)] : nullptr;
  if (!car) Debug::LogWarning(Format("Stored vehicle index {0} is outside the catalogue of {1}", c, vehicleModels.size()));
  if (p == 12 && car && car->VehicleType != VehicleTypes::TRUCK && car->isOnGift) {
    if (CarShop::instance) CarShop::instance->INFO("TRUCK");
    return;
  } else if (p == 3 && c != 2) {
    if (CarShop::instance) CarShop::instance->INFO("YELLOW CAB CAR");
    if (TutorialController* tc = TutorialController::instance) tc->StartCoroutine(tc->GuidController(2, 0, true));
    return;
  }
  if (remainingHealth == 0) {
    StartCoroutine(CarNeedMaintenanceObjective());
    return;
  }
  if (soundManager) soundManager->PlayButtonSound();
  if (MovementContoller::instance) MovementContoller::instance->SetCarAttributes();
  StartCoroutine(AnimationMenu(1));
}

Routine GameManger::AnimationMenu(float _time) {
  for (auto& a : menuButtonsAnimator)
    if (a) a->SetBool("Reverse", true);
  if (soundManager) soundManager->PlayGeneralAudioClip(soundManager->startEngineSound);
  if (Car_Random::instance && Car_Random::instance->instantiatedCar)
    if (auto* model = Car_Random::instance->instantiatedCar->GetComponent<BreakLight>())
      if (Animator* spoiler = model->spoiler) {
        spoiler->SetEnabled(false);
        spoiler->speed = 1;
        spoiler->SetEnabled(true);
      }
  co_await WaitForSecondsRealtime(_time);
  for (auto& a : menuButtonsAnimator)
    if (a) a->SetBool("Reverse", false);
  All_Panel_Off();
  gameStatus = GameStaus::Gameplay;
  TraceLevel("level_start");
  Show(gameplayPanel, true);
  if (touchpad) touchpad->gameObject().SetActive(true);
  Show(DotsParent, true);
  co_await WaitForSecondsRealtime(1.5f);
  if (MovementContoller::instance && MovementContoller::instance->audioSource)
    MovementContoller::instance->audioSource->Play();
}

void GameManger::TraceLevel(std::string_view event) const {
  bool fuel = levelState == LevelState::Fuelling;
  Trace::Event(event, {{"level", GetKey(fuel ? SavedKeys::FuelLevelCounter : SavedKeys::CompleteLevel)},
                       {"fuel", fuel},
                       {"levelProgress", GetKey(SavedKeys::LevelProgress)}});
}

// ---------------------------------------------------------------- pause, continue, retry, exit

void GameManger::PausePanelController(bool flag) {
  All_Panel_Off();
  if (soundManager) soundManager->PlayButtonSound();
  if (flag) {
    Time::SetTimeScale(0);
    Show(gameplayPanel, false);
    gameStatus = GameStaus::Pause;
  } else {
    Time::SetTimeScale(1);
    Show(gameplayPanel, true);
    gameStatus = GameStaus::Gameplay;
  }
  Show(levelPausePanel, flag);
}

void GameManger::ContinueMission() {
  if (soundManager) soundManager->PlayButtonSound();
  Show(levelWinPanel, false);
  Time::SetTimeScale(1);
  LevelControllerGameplay();
}

void GameManger::Retry() {
  if (AdsHandler::Instance) AdsHandler::Instance->ShowInterAds();
  Show(dayCompletePanel, false);
  Show(loadingPanel, true);
  ShowAll(all_particles, false);
  SceneManager::LoadSceneAsync("Game");
}

void GameManger::ExitContoller(int value) {
  if (soundManager) {
    soundManager->PlayButtonSound();
    soundManager->VibrateController(1);
  }
  if (value == 1)
    Application::Quit();
  else if (value == 0 && exitPanel)
    exitPanel->SetActive(!exitPanel->activeSelf());
}

void GameManger::All_Panel_Off() {
  Show(levelFailPanel, false);
  Show(levelWinPanel, false);
  Show(levelPausePanel, false);
  Show(loadingPanel, false);
  Show(exitPanel, false);
  Show(menuPanel, false);
}

void GameManger::CameraController() {
  if (multiCamera.empty()) return;
  ShowAll(multiCamera, false);
  cameraIndex = cameraIndex + 1 >= int(multiCamera.size()) ? 0 : cameraIndex + 1;
  Show(multiCamera[size_t(cameraIndex)], true);
}

void GameManger::BlurOnOff() {
  if (!uiBlur) return;
  uiBlur->intensity = uiBlur->intensity == 0.5f ? 0.0f : 0.5f;
}

void GameManger::PrivacyPolicy() { Application::OpenURL(privacyPolicyUrl); }
void GameManger::RateUs() { Application::OpenURL(storePageUrl); }

void GameManger::CallRefreshOrders() {
  if (OrderMassageHandler::instance) OrderMassageHandler::instance->RefreshButton();
}

void GameManger::OnLevelWinTuto() { SetKey(SavedKeys::GuidStatusLevel, 1); }

void GameManger::ObjectActivator(GameObject* target, float Delay, bool flag) {
  Handle<GameObject> h(target);
  double whole = std::floor(double(Delay) * 1000.0) / 1000.0;
  DeferredTasks::After(whole, [h, flag] {
    if (h) h->SetActive(flag);
  });
}

// ---------------------------------------------------------------- win and crash

Routine GameManger::LevelWin(bool flag, float _stay) {
  gameStatus = GameStaus::Win;
  TraceLevel("level_win");
  if (touchpad) touchpad->gameObject().SetActive(false);
  if (MovementContoller::instance && MovementContoller::instance->audioSource)
    MovementContoller::instance->audioSource->Stop();
  if (CarShop* shop = CarShop::instance) shop->StartCoroutine(shop->MystryCarDelay());

  SetKey(SavedKeys::DayInnerLevel, GetKey(SavedKeys::DayInnerLevel) + 1);
  SetKey(SavedKeys::TotalDayRides, GetKey(SavedKeys::TotalDayRides) + int(passengers.size()));
  int earned = CoinSystem::instance ? CoinSystem::instance->totalEarningLevel : 0;
  SetKey(SavedKeys::TotalDayIncome, GetKey(SavedKeys::TotalDayIncome) + earned);

  co_await WaitForSecondsRealtime(_stay);

  if (soundManager) soundManager->BGM_Volume_Controller(0.03f);
  All_Panel_Off();
  Show(levelWinPanel, flag);
  if (winParticle) {
    winParticle->SetActive(true);
    ObjectActivator(winParticle, 1.5f, false);
  }
  Show(gameplayPanel, false);

  int d = GetKey(SavedKeys::DayInnerLevel);
  int n = _checkDay;
  if (d + 1 == n) {
    SetKey(SavedKeys::FuelLevel, 1);
  } else if (d == n) {
    SetKey(SavedKeys::FuelLevel, 0);
    AdvanceFuelLevel();
    SetKey(SavedKeys::DayInnerLevel, 0);
    DayCompletePanel(true);
    SetKey(SavedKeys::DayCounter, GetKey(SavedKeys::DayCounter) + 1);
    ChooseNextLevel();
    if (CoinSystem::instance) CoinSystem::instance->removeCoin(100);
  } else {
    ChooseNextLevel();
  }

  RemoveHealthPoint();

  CalculatePathDistance(false);
  if (LevelProgress::instance) LevelProgress::instance->SaveProgress();
  Time::SetTimeScale(0);

  co_await WaitForSecondsRealtime(3);

  ShowAll(noThanksButton, true);
  OnLevelWinTuto();
  if (OrderMassageHandler::instance) Show(OrderMassageHandler::instance->om_Parent, false);
}

Routine GameManger::GameOver(bool flag) {
  GameObject* model = Car_Random::instance ? Car_Random::instance->instantiatedCar.Get() : nullptr;
  World& world = gameObject().world();
  if (model) dummyCar = world.Instantiate(*model, model->transform().position(), model->transform().rotation());

  RemoveHealthPoint();

  MovementContoller* movement = MovementContoller::instance;
  if (touchpad) touchpad->gameObject().SetActive(false);
  if (movement && movement->audioSource) movement->audioSource->Stop();
  if (dummyCar) MakeWreck(*dummyCar);
  CalculatePathDistance(false);
  if (model) model->SetActive(false);
  if (movement && movement->audioSource) movement->audioSource->Stop();
  if (movement) {
    if (movement->spline) movement->spline->SetEnabled(false);
    movement->SetEnabled(false);
  }
  if (soundManager) soundManager->PlayGeneralAudioClip(soundManager->carCrash);

  gameStatus = GameStaus::Fail;
  TraceLevel("level_fail");

  int r = Random::Range(0, 2);
  if (model) StartCoroutine(RotateZGradually(r == 1 ? -180.0f : 180.0f, 1, model));

  Handle<GameObject> blast;
  if (explosion) {
    Vector3 at = playerModel ? playerModel->transform().position() : Vector3(0);
    blast = world.Instantiate(explosion, Vector3(at.x, 3, at.z), math::Identity());
    if (blast)
      if (auto* ps = blast->GetComponent<ParticleSystem>()) ps->Play();
  }

  co_await WaitForSecondsRealtime(3);

  if (soundManager) soundManager->BGM_Volume_Controller(0.03f);
  if (blast) world.Destroy(blast.Get());
  All_Panel_Off();
  Show(gameplayPanel, false);
  if (flag) Show(levelFailPanel, true);
  Time::SetTimeScale(0);
  StartCoroutine(RivivePanelController());
}

Routine GameManger::RotateZGradually(float targetZ, float duration, GameObject* ob) {
  Handle<GameObject> target(ob);
  if (!target) co_return;
  Vector3 start = target->transform().eulerAngles();
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += Time::deltaTime();
    float k = std::clamp(elapsed / duration, 0.0f, 1.0f);
    target->transform().SetEulerAngles(Vector3(start.x, start.y, start.z + (targetZ - start.z) * k));
    co_await NextFrame();
    if (!target) co_return;
  }
  target->transform().SetEulerAngles(Vector3(start.x, start.y, targetZ));
}

// ---------------------------------------------------------------- level selection

int GameManger::ValidLevelIndex(std::string_view key, size_t count, const char* what) {
  int i = GetKey(key);
  if (i >= 0 && size_t(i) < count) return i;
  Debug::LogWarning(Format("Stored {0} index {1} is outside the {2} {0}s; {0} 0 is loaded", what, i, count));
  SetKey(key, 0);
  return 0;
}

void GameManger::LevelControllerGameplay() {
  Time::SetTimeScale(1);
  Show(playerModel, false);
  ShowAll(levels, false);
  if (levels.empty()) {
    Debug::LogError("No normal levels in the scene: nothing to load");
    return;
  }
  int i = ValidLevelIndex(SavedKeys::CompleteLevel, levels.size(), "level");
  GameObject* level = levels[size_t(i)];
  if (!level) {
    Debug::LogError(Format("Level {0} is missing from the scene", i));
    return;
  }
  level->SetActive(true);
  Debug::Log(Format("Level index is: {0}", i));
  if (splineAnimate) splineAnimate->SetContainer(level->GetComponentInChildren<SplineContainer>());
  Show(playerModel, true);

  World& world = gameObject().world();
  passengers.clear();
  for (GameObject* p : world.FindGameObjectsWithTag("Passenger")) passengers.emplace_back(p);
  tempPassagerNumber = totalPassenger = int(passengers.size());
  ShowAll(passengers, false);

  DotsParent = world.FindWithTag("DotsParent");
  Show(DotsParent, false);
  UpdatePassengerUI();
}

void GameManger::FuelLevelControllerGameplay() {
  Time::SetTimeScale(1);
  Show(playerModel, false);
  ShowAll(fuelLevels, false);
  if (fuelLevels.empty()) {
    Debug::LogError("No fuel levels in the scene: nothing to load");
    return;
  }
  int i = ValidLevelIndex(SavedKeys::FuelLevelCounter, fuelLevels.size(), "fuel level");
  GameObject* level = fuelLevels[size_t(i)];
  if (!level) {
    Debug::LogError(Format("Fuel level {0} is missing from the scene", i));
    return;
  }
  level->SetActive(true);
  Debug::Log(Format("Fuel Level index is: {0}", i));
  if (splineAnimate) splineAnimate->SetContainer(level->GetComponentInChildren<SplineContainer>());
  Show(playerModel, true);

  DotsParent = gameObject().world().FindWithTag("DotsParent");
  Show(DotsParent, false);
  if (PlayerController::instance) Show(PlayerController::instance->fuelVehicleCanvas, true);
}

bool GameManger::RandomLevelController() {
  int played = GetKey(SavedKeys::CompleteLevel) + 1;
  int limit = int(levels.size()) * levelRandomParcentage / 100 - 1;
  Debug::Log(Format("Total Played: {0}, Allowed Random Limit: {1}", played, limit));
  return played > limit;
}

void GameManger::ChooseNextLevel() {
  int count = int(levels.size());
  if (isRandomLevel || RandomLevelController()) {
    int current = GetKey(SavedKeys::CompleteLevel);
    if (count < 2) {
      // No other level to draw: the only one (or none) is played again.
      Debug::LogWarning(Format("A random next level needs two levels, the scene has {0}; the level repeats", count));
      return;
    }
    int r;
    do r = Random::Range(0, count);
    while (r == current);
    Debug::Log(Format("New Random Level Index: {0}", r));
    SetKey(SavedKeys::CompleteLevel, r);
  } else {
    int n = GetKey(SavedKeys::CompleteLevel) + 1;
    if (n < count) {
      SetKey(SavedKeys::CompleteLevel, n);
      Debug::Log(Format("Sequential Next Level: {0}", n));
    }
  }
}

void GameManger::AdvanceFuelLevel() {
  int count = int(fuelLevels.size());
  int c = GetKey(SavedKeys::FuelLevelCounter);
  if (c + 1 < count)
    SetKey(SavedKeys::FuelLevelCounter, c + 1);
  else
    SetKey(SavedKeys::FuelLevelCounter, count > 0 ? Random::Range(0, count) : 0);
}

// ---------------------------------------------------------------- vehicle health

// TODO: filled in with the vehicle health (the icons: SpawnHealthPoints).
void GameManger::LoadHealth(int _index) {
  if (_index < 0 || _index >= int(vehicleModels.size())) {
    Debug::LogError(Format("LoadHealth: vehicle {0} is not in the catalogue", _index));
    return;
  }
  vehicleHpIndex = _index;
  maxHealth = vehicleModels[size_t(_index)].health;
  resetHpCashAmount = vehicleModels[size_t(_index)].repairCost;
  remainingHealth = GetKey(SavedKeys::VehicleHealth(_index), maxHealth);
}

// TODO: filled in with the vehicle health (UpdateHealthPointsUI).
void GameManger::RemoveHealthPoint() {
  std::string key = SavedKeys::VehicleHealth(vehicleHpIndex);
  SetKey(key, GetKey(key, maxHealth) - 1);
  if (GetKey(key) < 0) SetKey(key, 0);
  remainingHealth = GetKey(key);
  Debug::Log(Format("<color=#fff000>Point Removed from Health, against vehicle id: {0}</color>", vehicleHpIndex));
}

// TODO: filled in with the vehicle health (UpdateHealthPointsUI).
void GameManger::AddHealthPoint() {
  std::string key = SavedKeys::VehicleHealth(vehicleHpIndex);
  SetKey(key, GetKey(key, maxHealth) + 1);
  if (GetKey(key) > maxHealth) SetKey(key, maxHealth);
  remainingHealth = GetKey(key);
  Debug::Log(Format("<color=#fff000>Point Added To Health, against vehicle id: {0}</color>", vehicleHpIndex));
}

Routine GameManger::CarNeedMaintenanceObjective() {
  Show(carNeedMaintenanceObj, true);
  co_await WaitForSecondsRealtime(1.5f);
  Show(carNeedMaintenanceObj, false);
}

// TODO: filled in with the revive: the countdown offer. Until then the crash goes straight to the
// plain fail screen, the state the countdown ends in.
Routine GameManger::RivivePanelController() {
  Show(rivivePanel, false);
  Show(failScreen, true);
  if (riviveTimerFill) riviveTimerFill->fillAmount = 0;
  co_return;
}

// ---------------------------------------------------------------- trip HUD

void GameManger::UpdatePassengerUI() {
  for (auto& label : remainingPassengerText)
    if (label) label->text = std::to_string(tempPassagerNumber);
  if (tempPassagerNumber > 0) {
    if (totalDropPassenger == 0) {
      if (!passengers.empty()) Show(passengers[0], true);
    } else if (totalDropPassenger < int(passengers.size())) {
      StartCoroutine(NextPassenger(3));
    }
  }
  if (LevelProgress::instance) LevelProgress::instance->Load();
}

Routine GameManger::NextPassenger(float _time) {
  co_await WaitForSecondsRealtime(_time);
  if (totalDropPassenger < int(passengers.size())) Show(passengers[size_t(totalDropPassenger)], true);
}

bool GameManger::CheckRemainingPassanger() {
  UpdatePassengerUI();
  return tempPassagerNumber == 0;
}

void GameManger::CalculatePathDistance(bool flag) {
  Show(dropDistanceUIParent, flag);
  if (dropDistanceFill)
    dropDistanceFill->fillAmount = flag && currentPathTotalDots != 0 ? float(pickDotCounter) / float(currentPathTotalDots) : 0.0f;
}

void GameManger::UpdateCarSpeedUI(float speed) {
  if (carSpeedDisplay) carSpeedDisplay->text = Format("{0}", speed);
}

void GameManger::UpdateCustomerRatingUI(int stars) {
  for (auto& rating : customerRating)
    if (rating) rating->ActivateStars(stars);
}

Routine GameManger::DisplayMassage(std::string massege, float massageDisapearedTime) {
  if (promptText) promptText->text = massege;
  Show(promptParent, true);
  co_await WaitForSecondsRealtime(massageDisapearedTime);
  if (promptText) promptText->text = massege;
  Show(promptParent, false);
}

// ---------------------------------------------------------------- day summary

void GameManger::DayCompletePanel(bool flag) {
  totalDayFuel = 100;
  totalDayIncome = GetKey(SavedKeys::TotalDayIncome);
  totalDayRides = GetKey(SavedKeys::TotalDayRides);
  SetKey(SavedKeys::FuelLevel, 0);
  totalDayCount = GetKey(SavedKeys::DayCounter);
  for (auto& l : totalFuelDislpay)
    if (l) l->text = Format("{0}%", totalDayFuel);
  for (auto& l : totalIncomeDislpay)
    if (l) l->text = Format("{0}", totalDayIncome);
  for (auto& l : totalRidesDislpay)
    if (l) l->text = Format("{0}", totalDayRides);
  for (auto& l : totalDayDislpay)
    if (l) l->text = Format("{0}", totalDayCount);
  Show(levelWinPanel, false);
  Show(dayCompletePanel, flag);
  if (flag) isDayComplete = true;
  SetKey(SavedKeys::TotalDayRides, 0);
  SetKey(SavedKeys::TotalDayIncome, 0);
}
