/*
 * Drives the game scene from the home screen through a ride to its win or crash. Start calls Home,
 * which loads the saved normal or fuel level; Play checks vehicle and health, and AnimationMenu
 * then sets gameStatus to Gameplay. LevelWin and GameOver end the ride, wait in real time and
 * freeze the time scale, after which the player goes on, reloads or revives through RiviveMe.
 * Level indices, day counters and vehicle health live in PlayerPrefs, so a step that changes them
 * must run before the step that reads them for the next level.
 */
#include "game/flow/GameManger.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Saturating.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/fx/Animator.h"
#include "engine/fx/BlurEffect.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "engine/tasks/DeferredTasks.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsHandler.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/driving/DamageParticles.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/economy/BuyButtonAction.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/economy/VehicleGates.h"
#include "game/flow/HealthPoint.h"
#include "game/flow/ResumedOrder.h"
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
// An unset handle is skipped, so callers can switch optional scene objects without testing them
// first.
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void ShowAll(const std::vector<Handle<GameObject>>& list, bool on) {
  for (auto& go : list) Show(go, on);
}
int GetKey(std::string_view key, int fallback = 0) { return PlayerPrefs::GetInt(key, fallback); }
void SetKey(std::string_view key, int value) { PlayerPrefs::SetInt(key, value); }
}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameManger::Awake() {
  instance.Claim(this);
  if (playerModel) splineAnimate = playerModel->GetComponent<SplineAnimate>();
}

void GameManger::Update() { popups.Tick(); }

void GameManger::Start() {
  Debug::Log("smnasojndsa " + std::to_string(GetKey(SavedKeys::CompleteLevel)));
  // The draw happens once per save: later starts find the key and keep the gift vehicle chosen
  // here.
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
  // Fetched before Home, which plays the button sound and would silently skip it with a null
  // soundManager.
  soundManager = SoundManager::instance.Get();
  Home();
  Application::SetTargetFrameRate(30);
  Debug::Log("Current Day: " + std::to_string(GetKey(SavedKeys::DayCounter)));
  // Logging goes off only now, so the start-up lines above are written even without the debug
  // console.
  if (!isDebugConsole) Debug::SetLogEnabled(false);
  // Home switches the menu off and LoadingController switches it on again, so this test holds only
  // once that routine has run.
  if (isNewPurchase && menuPanel && menuPanel->activeSelf()) {
    Show(OrderMassageHandler::instance->om_Parent, false);
    StartCoroutine(NewCarObjective());
  }
}

// ---------------------------------------------------------------- home and level start

void GameManger::Home() {
  All_Panel_Off();
  if (soundManager) soundManager->PlayButtonSound();
  // LevelWin sets this flag one ride before the day ends; it alone decides which of the two level
  // lists is loaded.
  int fuel = GetKey(SavedKeys::FuelLevel);
  Debug::Log("Fuel Level Pref" + std::to_string(fuel));
  if (fuel != 0) {
    levelState = LevelState::Fuelling;
    FuelLevelControllerGameplay();
  } else {
    levelState = LevelState::Normal;
    LevelControllerGameplay();
  }
  // The order board is offered only for a normal level with no new vehicle to announce; otherwise
  // the full-screen play button starts the ride.
  if (fuel == 0 && !isNewPurchase) {
    OrderMassageHandler::instance->Init();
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
  // The flag is cleared even when a new purchase holds the rating panel back, so that prompt is
  // dropped for this day, not postponed.
  if (isDayComplete) {
    if (!isNewPurchase) popups.Open(rateUsPanel);
    isDayComplete = false;
  }
  if (auto* welcome = GetComponent<WelcomeScreenHandler>()) welcome->SetEnabled(true);
  // A win, a crash or a pause may have left the time scale at 0, so the home screen sets it
  // running again.
  Time::SetTimeScale(1);
  co_return;
}

// Points the player at a newly bought vehicle after 2 s of real time. isNewPurchase stays true
// until the end, so a CheckOMParent that runs during the wait does not bring the order board back.
Routine GameManger::NewCarObjective() {
  if (!isNewPurchase) co_return;
  Show(OrderMassageHandler::instance->om_Parent, false);
  co_await WaitForSecondsRealtime(2);
  CarShop* shop = CarShop::instance;
  int car = GetKey(SavedKeys::PlayerCar);
  BuyButtonAction* button = nullptr;
  if (car >= 0 && car < int(shop->buyButtonList.size()) && shop->buyButtonList[size_t(car)])
    button = shop->buyButtonList[size_t(car)]->GetComponent<BuyButtonAction>();
  shop->CheckFirstTimeDrive(button);
  isNewPurchase = false;
}

// Returns true when the ride starts or is already under way, and false when it is refused. The
// vehicle gate is tested before health, so a broken vehicle of the wrong kind is told what is
// required rather than that it needs repair.
bool GameManger::Play() {
  // Mid-level (the board returns for the next customer, also under the pause panel) and during the
  // start animation the level is already under way.
  if (levelStarting_ || gameStatus == GameStaus::Gameplay || gameStatus == GameStaus::Pause) return true;
  int p = GetKey(SavedKeys::LevelProgress);
  int c = GetKey(SavedKeys::PlayerCar);
  const Cars* car = c >= 0 && c < int(vehicleModels.size()) ? &vehicleModels[size_t(c)] : nullptr;
  // A vehicle outside the catalogue only warns here. The truck gate lets a null car through, and
  // the cab gate compares the index alone.
  if (!car) Debug::LogWarning(Format("Stored vehicle index {0} is outside the catalogue of {1}", c, vehicleModels.size()));
  // With LevelProgress 3 and vehicle 0 this yields "YELLOW CAB CAR" and the tutorial hand; with
  // vehicle 2 it yields nullptr and the start goes on.
  if (const char* required = vehicle_gates::Refusal(p, c, car)) {
    CarShop::instance->INFO(required);
    StartCoroutine(PointAtTheGarage(3));
    if (p == vehicle_gates::kCabLevel) {
      TutorialController* tc = TutorialController::instance;
      tc->StartCoroutine(tc->GuidController(2, 0, true));
    }
    return false;
  }
  if (remainingHealth == 0) {
    StartCoroutine(CarNeedMaintenanceObjective());
    return false;
  }
  if (soundManager) soundManager->PlayButtonSound();
  MovementContoller::instance->SetCarAttributes();
  // gameStatus turns to Gameplay only after the one-second menu animation. Until then this flag
  // makes a second press return early instead of starting a second AnimationMenu.
  levelStarting_ = true;
  Show(levelStartGuard, true);
  StartCoroutine(AnimationMenu(1));
  return true;
}

Routine GameManger::PointAtTheGarage(float seconds) {
  // The hand may already be up for the tutorial: then it stays as the tutorial left it.
  if (!shopButtonHand || shopButtonHand->activeSelf()) co_return;
  Handle<GameObject> hand = shopButtonHand;
  hand->SetActive(true);
  co_await WaitForSecondsRealtime(seconds);
  if (hand) hand->SetActive(false);
}

Routine GameManger::AnimationMenu(float _time) {
  for (auto& a : menuButtonsAnimator)
    if (a) a->SetBool("Reverse", true);
  if (soundManager) soundManager->PlayGeneralAudioClip(soundManager->startEngineSound);
  if (Car_Random::instance->instantiatedCar)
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
  // No wait lies between clearing this flag and setting Gameplay, so the guard in Play has no gap
  // in which the level could start twice.
  levelStarting_ = false;
  Show(levelStartGuard, false);
  gameStatus = GameStaus::Gameplay;
  TraceLevel("level_start");
  Show(gameplayPanel, true);
  if (touchpad) touchpad->gameObject().SetActive(true);
  Show(DotsParent, true);
  co_await WaitForSecondsRealtime(1.5f);
  if (MovementContoller::instance->audioSource)
    MovementContoller::instance->audioSource->Play();
}

// The level numbers are read from the save at the moment of the call, so LevelWin must trace
// before ChooseNextLevel or AdvanceFuelLevel moves them on.
void GameManger::TraceLevel(std::string_view event) const {
  bool fuel = levelState == LevelState::Fuelling;
  Trace::Event(event, {{"level", GetKey(fuel ? SavedKeys::FuelLevelCounter : SavedKeys::CompleteLevel)},
                       {"fuel", fuel},
                       {"levelProgress", GetKey(SavedKeys::LevelProgress)}});
}

// ---------------------------------------------------------------- pause, continue, retry, exit

void GameManger::PausePanelController(bool flag) {
  if (soundManager) soundManager->PlayButtonSound();
  // Without this return a second pause press would store Pause and a time scale of 0 as the state
  // to go back to, and resuming would leave the game frozen.
  if (flag == (gameStatus == GameStaus::Pause)) return;  // a second press of the same control
  All_Panel_Off();
  if (flag) {
    // A pause may come during the crash's or the win's wait, or a refuel: resuming gives that moment
    // back as it was, not plain driving.
    beforePause_ = gameStatus;
    timeScaleBeforePause_ = Time::timeScale();
    Time::SetTimeScale(0);
    Show(gameplayPanel, false);
    gameStatus = GameStaus::Pause;
  } else {
    Time::SetTimeScale(timeScaleBeforePause_);
    gameStatus = beforePause_;
    Show(gameplayPanel, true);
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
  resumed_order::Forget();  // the player leaves the level through its own screens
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
  // Any value other than these two only gives the sound and vibration feedback.
  if (value == kExitQuit)
    Application::Quit();
  else if (value == kExitToggle && exitPanel)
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
  // Wraps round: with three cameras, index 2 is followed by 0. A single camera is switched off and
  // on again.
  cameraIndex = cameraIndex + 1 >= int(multiCamera.size()) ? 0 : cameraIndex + 1;
  Show(multiCamera[size_t(cameraIndex)], true);
}

void GameManger::BlurOnOff() {
  if (!uiBlur) return;
  // The exact comparison works because 0.5 has an exact float form; any other starting intensity
  // goes to 0.5 first.
  uiBlur->intensity = uiBlur->intensity == 0.5f ? 0.0f : 0.5f;
}

void GameManger::PrivacyPolicy() { Application::OpenURL(privacyPolicyUrl); }
void GameManger::RateUs() { Application::OpenURL(storePageUrl); }

void GameManger::CallRefreshOrders() {
  OrderMassageHandler::instance->RefreshButton();
}

void GameManger::OnLevelWinTuto() { SetKey(SavedKeys::GuidStatusLevel, 1); }

void GameManger::ObjectActivator(GameObject* target, float Delay, bool flag) {
  // The handle lets the delayed task find out that the target has gone in the meantime and then do
  // nothing.
  Handle<GameObject> h(target);
  // The delay is cut to whole milliseconds, so 1.2345 s becomes 1.234 s.
  double whole = std::floor(double(Delay) * 1000.0) / 1000.0;
  DeferredTasks::After(whole, [h, flag] {
    if (h) h->SetActive(flag);
  });
}

// ---------------------------------------------------------------- win and crash

Routine GameManger::LevelWin(bool flag, float _stay) {
  gameStatus = GameStaus::Win;
  resumed_order::Forget();  // delivered: a reload from here on opens a new board
  TraceLevel("level_win");
  if (touchpad) touchpad->gameObject().SetActive(false);
  if (MovementContoller::instance->audioSource)
    MovementContoller::instance->audioSource->Stop();
  CarShop* shop = CarShop::instance;
  shop->StartCoroutine(shop->MystryCarDelay());

  // The counters rise before the wait, so the day decision below already includes this ride. The
  // saturating sums stop at the limit of int instead of wrapping to negative.
  SetKey(SavedKeys::DayInnerLevel, SaturatingAdd(GetKey(SavedKeys::DayInnerLevel), 1));
  SetKey(SavedKeys::TotalDayRides, SaturatingAdd(GetKey(SavedKeys::TotalDayRides), int(passengers.size())));
  int earned = CoinSystem::instance->totalEarningLevel;
  SetKey(SavedKeys::TotalDayIncome, SaturatingAdd(GetKey(SavedKeys::TotalDayIncome), earned));

  co_await WaitForSecondsRealtime(_stay);

  gameStatus = GameStaus::Win;  // a pause during the wait ends under the win screen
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
  // With _checkDay 5, the ride that brings the count to 4 sets FuelLevel, so the next load is a
  // fuel level and CompleteLevel stays put. Winning that one makes the count 5: the fuel flag and
  // the count go back to 0, the day closes, and only then is the next normal level chosen.
  if (SaturatingAdd(d, 1) == n) {
    SetKey(SavedKeys::FuelLevel, 1);
  } else if (d == n) {
    SetKey(SavedKeys::FuelLevel, 0);
    AdvanceFuelLevel();
    SetKey(SavedKeys::DayInnerLevel, 0);
    // Must come before DayCounter is raised, as the summary reads it: with the counter at 3 the
    // panel shows 3 and the save moves on to 4.
    DayCompletePanel(true);
    SetKey(SavedKeys::DayCounter, SaturatingAdd(GetKey(SavedKeys::DayCounter), 1));
    ChooseNextLevel();
    CoinSystem::instance->removeCoin(100, "day");
  } else {
    ChooseNextLevel();
  }

  // A finished ride costs one health point just as a crash does. A vehicle that set out with 1
  // comes home with 0, and Play refuses it until it is repaired.
  RemoveHealthPoint();

  CalculatePathDistance(false);
  LevelProgress::instance->SaveProgress();
  Time::SetTimeScale(0);
  // Started only after the choice above is saved, because the routine reads the fuel flag and the
  // level index from the save.
  StartCoroutine(PrepareNextLevel());

  // The time scale is 0 by now, so this wait has to run in real time.
  co_await WaitForSecondsRealtime(3);

  ShowAll(noThanksButton, true);
  OnLevelWinTuto();
  Show(OrderMassageHandler::instance->om_Parent, false);
}

// Ends a crashed ride: a wreck copy replaces the vehicle, driving and touch input stop, and after
// 3 s the fail panel opens over frozen time with the revive countdown. The real model is only
// hidden, so that RiviveMe can show it again.
Routine GameManger::GameOver(bool flag) {
  GameObject* model = Car_Random::instance->instantiatedCar.Get();
  World& world = gameObject().world();
  // The copy takes the pose of the vehicle at the crash, so it has to be made before
  // RotateZGradually starts turning the model.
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
    // The blast keeps the x and z of the player but stands at a fixed height of 3; without a
    // player model it appears over the origin.
    blast = world.Instantiate(explosion, Vector3(at.x, 3, at.z), math::Identity());
    if (blast)
      if (auto* ps = blast->GetComponent<ParticleSystem>()) ps->Play();
  }

  co_await WaitForSecondsRealtime(3);

  gameStatus = GameStaus::Fail;  // a pause during the wait ends under the fail screen
  if (soundManager) soundManager->BGM_Volume_Controller(0.03f);
  if (blast) world.Destroy(blast.Get());
  All_Panel_Off();
  Show(gameplayPanel, false);
  if (flag) Show(levelFailPanel, true);
  Time::SetTimeScale(0);
  // The handle is kept so that ShutDownRivive and RiviveMe can stop the countdown before it runs
  // out.
  riviveCountdown_ = StartCoroutine(RivivePanelController());
}

// Turns the object about z in a straight line from its present angle, not by the shortest way:
// from 0 to -180 over 1 s it stands at -45 after a quarter second. The handle is tested after each
// frame because the object may be destroyed meanwhile. The last line sets the exact end angle.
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

// Builds the saved level of one list, repairs the save where needed, and puts the player on the
// spline of that level. The player model is hidden during the swap and stays hidden when null is
// returned, which happens for an empty list or when no level loads.
GameObject* GameManger::LoadLevel(LevelList& list, std::string_view key, const char* label) {
  Time::SetTimeScale(1);
  Show(playerModel, false);
  if (list.empty()) {
    Debug::LogError(Format("No {0}s in the scene: nothing to load", label));
    return nullptr;
  }
  int i = ValidLevelIndex(key, list.size(), label);
  GameObject* level = list.Build(size_t(i));
  // A level whose file does not load (the log names the file and the fault) is passed over for the
  // next one that does, so that the player keeps playing; the save then points at that one.
  for (size_t k = 1; !level && k < list.size(); ++k) {
    // The search wraps round the list: with 4 levels and a faulty level 2 it tries 3, 0 and 1.
    const int next = int((size_t(i) + k) % list.size());
    level = list.Build(size_t(next));
    if (!level) continue;
    Debug::LogWarning(Format("{0} {1} did not load; {0} {2} is played instead", label, i, next));
    SetKey(key, next);
    i = next;
  }
  // Both lists are told, since the level played before may belong to the other one.
  levels.DropAllBut(level);
  fuelLevels.DropAllBut(level);
  if (!level) return nullptr;
  level->SetActive(true);
  std::string title = label;
  // Capitalises each word for the log, so "fuel level" becomes "Fuel Level". The cast is needed
  // because toupper is undefined for negative char values.
  for (size_t k = 0; k < title.size(); ++k)
    if (k == 0 || title[k - 1] == ' ') title[k] = char(std::toupper(static_cast<unsigned char>(title[k])));
  Debug::Log(Format("{0} index is: {1}", title, i));
  if (splineAnimate) splineAnimate->SetContainer(level->GetComponentInChildren<SplineContainer>());
  Show(playerModel, true);

  // Looked up anew for each level and kept hidden until AnimationMenu shows it at the start of the
  // ride.
  DotsParent = gameObject().world().FindWithTag("DotsParent");
  Show(DotsParent, false);
  return level;
}

void GameManger::LevelControllerGameplay() {
  if (!LoadLevel(levels, SavedKeys::CompleteLevel, "level")) return;
  passengers.clear();
  for (GameObject* p : gameObject().world().FindGameObjectsWithTag("Passenger")) passengers.emplace_back(p);
  tempPassagerNumber = totalPassenger = int(passengers.size());
  // Everyone is hidden first; UpdatePassengerUI then brings out the one whose turn it is.
  ShowAll(passengers, false);
  UpdatePassengerUI();
}

void GameManger::FuelLevelControllerGameplay() {
  if (!LoadLevel(fuelLevels, SavedKeys::FuelLevelCounter, "fuel level")) return;
  Show(PlayerController::instance->fuelVehicleCanvas, true);
}

// Builds ahead the level that Home will ask for, using the same flag, key and index repair, but
// does not activate it or place the player.
void GameManger::BuildSavedLevel() {
  bool fuel = GetKey(SavedKeys::FuelLevel) != 0;
  LevelList& list = fuel ? fuelLevels : levels;
  if (list.empty()) return;  // the load says so
  list.Build(size_t(ValidLevelIndex(fuel ? SavedKeys::FuelLevelCounter : SavedKeys::CompleteLevel, list.size(),
                                    fuel ? "fuel level" : "level")));
}

Routine GameManger::PrepareNextLevel() {
  // The frame's wait keeps this work out of the frame in which the win screen opens.
  co_await NextFrame();
  const bool fuel = GetKey(SavedKeys::FuelLevel) != 0;
  const int i = GetKey(fuel ? SavedKeys::FuelLevelCounter : SavedKeys::CompleteLevel);
  // An index outside the list is left to the load, which reports and repairs it.
  if (i >= 0) (fuel ? fuelLevels : levels).Prepare(size_t(i));
}

// Tells whether the sequence has gone far enough for random levels. With 50 levels and 80 percent
// the limit is 50 * 80 / 100 - 1 = 39, so index 38 still goes on in order and index 39 draws.
// Multiplying first matters, as 80 / 100 would be 0 in integers. Only the current index counts, so
// a draw that lands low resumes the order from there.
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
    // Draws until the level differs from the one just played. The return above for fewer than two
    // levels is what keeps this loop from running for ever.
    do r = Random::Range(0, count);
    while (r == current);
    Debug::Log(Format("New Random Level Index: {0}", r));
    SetKey(SavedKeys::CompleteLevel, r);
  } else {
    int n = GetKey(SavedKeys::CompleteLevel) + 1;
    // At the end of the list nothing is written, and the same level comes again.
    if (n < count) {
      SetKey(SavedKeys::CompleteLevel, n);
      Debug::Log(Format("Sequential Next Level: {0}", n));
    }
  }
}

// Goes through the fuel levels in order, then draws one at random. Unlike ChooseNextLevel it may
// draw the level just played, so a single fuel level simply repeats; an empty list stores 0.
void GameManger::AdvanceFuelLevel() {
  int count = int(fuelLevels.size());
  int c = GetKey(SavedKeys::FuelLevelCounter);
  if (c + 1 < count)
    SetKey(SavedKeys::FuelLevelCounter, c + 1);
  else
    SetKey(SavedKeys::FuelLevelCounter, count > 0 ? Random::Range(0, count) : 0);
}

// ---------------------------------------------------------------- vehicle health

void GameManger::LoadHealth(int _index) {
  if (_index < 0 || _index >= int(vehicleModels.size())) {
    Debug::LogError(Format("LoadHealth: vehicle {0} is not in the catalogue", _index));
    return;
  }
  vehicleHpIndex = _index;
  maxHealth = vehicleModels[size_t(_index)].health;
  resetHpCashAmount = vehicleModels[size_t(_index)].repairCost;
  remainingHealth = GetKey(SavedKeys::VehicleHealth(_index), maxHealth);
  SpawnHealthPoints();
}

void GameManger::SpawnHealthPoints() {
  if (!healthPointContainer) {
    UpdateHealthPointsUI();
    return;
  }
  Transform& container = healthPointContainer->transform();
  World& world = gameObject().world();
  // Icons of an earlier load go; their destruction is deferred, so they are detached from the row
  // at once to keep a second load in the same frame from counting them.
  std::vector<Transform*> old(container.children().begin(), container.children().end());
  // The loop walks a copy because SetParent changes the child list of the container.
  for (Transform* child : old) {
    child->SetParent(nullptr);
    world.Destroy(&child->gameObject());
  }
  healthPointList.clear();
  if (!healthPointTemplate) {
    Debug::LogWarning("No health-point template: the HUD shows no health icons");
  } else {
    for (int i = 0; i < maxHealth; ++i) {
      GameObject* icon = world.Instantiate(healthPointTemplate, &container);
      if (!icon) continue;
      // The container has no layout of its own: the icons stand in a row from its left edge.
      if (auto* rt = icon->GetComponent<RectTransform>()) {
        rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0, 0.5f);
        // With equal anchors sizeDelta.x is the icon's width: at width 40 and spacing 5 the icons
        // stand at 0, 45 and 90.
        rt->anchoredPosition = Vector2(float(i) * (rt->sizeDelta.x + healthPointSpacing), 0);
      }
      if (auto* point = icon->GetComponent<HealthPoint>()) healthPointList.emplace_back(point);
    }
  }
  UpdateHealthPointsUI();
}

// Brings everything that depends on health into line with remainingHealth: garage, repair button
// and cost, order board, smoke and icons. Each method that changes the health ends here, so a new
// one should too.
void GameManger::UpdateHealthPointsUI() {
  bool broken = remainingHealth <= 0;
  CarShop::instance->ShowHealth(vehicleHpIndex);  // the garage's line follows a repair
  Show(maintenanceVehicleShopButton, broken);
  if (broken) {
    Show(CarShop::instance->driveButton, false);
    Show(OrderMassageHandler::instance->om_Parent, false);
  }
  for (auto& label : maintenanceCostDisplay)
    if (label) label->text = Format("{0}", resetHpCashAmount);  // beside the coin icon: the game's own coins
  // All icons are emptied first and the first remainingHealth of them filled at the end, so 2 of 3
  // points show as two full icons and an empty one.
  for (auto& point : healthPointList)
    if (point) Show(point->hpFill, false);

  // An index outside the catalogue falls back to the scooter, so the smoke still gets a valid
  // type.
  VehicleTypes type = vehicleHpIndex >= 0 && vehicleHpIndex < int(vehicleModels.size())
                          ? vehicleModels[size_t(vehicleHpIndex)].VehicleType
                          : VehicleTypes::SCOOTER;
  // The smoke picks its vehicle type when it is shown, so a shown smoke is shown again.
  auto smoke = [&](const Handle<GameObject>& go) {
    if (!go) return;
    if (auto* damage = go->GetComponent<DamageParticles>()) damage->_vehicleType = type;
    go->SetActive(false);
    go->SetActive(remainingHealth == 0);
  };
  smoke(CarShop::instance->needMaintenanceParticles);
  if (isActiveAndEnabled()) StartCoroutine(CheckOMParentLater(0.3f));
  smoke(PlayerController::instance->needMaintenanceParticles);
  if (carShopButton && carShopButton->transform().childCount() > 0)
    carShopButton->transform().GetChild(0)->gameObject().SetActive(remainingHealth == 0);
  if (CarShop* shop = CarShop::instance)
    if (GetKey(SavedKeys::ShowDriveHandAfterHealth) == 0 && remainingHealth == 0 && shop->shopPanel &&
        shop->shopPanel->activeInHierarchy())
      Show(shop->driveCarHandNav, true);

  // The list can be shorter than the health when icons could not be made, hence the second bound.
  for (int i = 0; i < remainingHealth && i < int(healthPointList.size()); ++i)
    if (healthPointList[size_t(i)]) Show(healthPointList[size_t(i)]->hpFill, true);
}

Routine GameManger::CheckOMParentLater(float seconds) {
  co_await WaitForSeconds(seconds);
  CheckOMParent();
}

void GameManger::CheckOMParent() {
  if (!menuPanel || !menuPanel->activeSelf() || !OrderMassageHandler::instance) return;
  // It comes back only where the home screen offers it at all: not in a fuel level, nor while a new
  // vehicle is announced, which start from the plain play button.
  bool offered = levelState == LevelState::Normal && !isNewPurchase;
  // A board without cards has just had its order accepted: the level is starting.
  if (OrderMassageHandler::instance->instantiatedOrder.empty()) offered = false;
  // A healthy vehicle with no offer leaves the board as it is rather than hiding it.
  if (remainingHealth == 0)
    Show(OrderMassageHandler::instance->om_Parent, false);
  else if (offered)
    Show(OrderMassageHandler::instance->om_Parent, true);
}

// Takes one point from the current vehicle and saves it. With no saved value it counts from
// maxHealth, so 3 becomes 2. The floor of 0 matters because Play and the smoke test for exactly 0.
void GameManger::RemoveHealthPoint() {
  std::string key = SavedKeys::VehicleHealth(vehicleHpIndex);
  SetKey(key, GetKey(key, maxHealth) - 1);
  if (GetKey(key) < 0) SetKey(key, 0);
  remainingHealth = GetKey(key);
  Debug::Log(Format("<color=#fff000>Point Removed from Health, against vehicle id: {0}</color>", vehicleHpIndex));
  UpdateHealthPointsUI();
}

// Gives one point back, never above maxHealth. On a revive this returns the point the crash took,
// so a vehicle that fell from 1 to 0 can drive again.
void GameManger::AddHealthPoint() {
  std::string key = SavedKeys::VehicleHealth(vehicleHpIndex);
  SetKey(key, SaturatingAdd(GetKey(key, maxHealth), 1));
  if (GetKey(key) > maxHealth) SetKey(key, maxHealth);
  remainingHealth = GetKey(key);
  Debug::Log(Format("<color=#fff000>Point Added To Health, against vehicle id: {0}</color>", vehicleHpIndex));
  UpdateHealthPointsUI();
}

// Buys a full repair with the game's coins. A missing coin system is treated like too few coins:
// nothing is charged and nothing is repaired.
void GameManger::ResetHealthToMax() {
  CoinSystem* coins = CoinSystem::instance;
  if (!coins || !coins->checkAmount(resetHpCashAmount)) {
    Debug::Log("<color=#fff000>Not Enough Cash for maintenance of this vehicle!</color>");
    if (soundManager) soundManager->VibrateController(1);
    return;
  }
  coins->removeCoin(resetHpCashAmount, "repair");
  SetKey(SavedKeys::VehicleHealth(vehicleHpIndex), maxHealth);
  PlayerPrefs::Save();  // the coins and the repair they paid for, in one save
  remainingHealth = maxHealth;
  // UpdateHealthPointsUI only ever hides the drive button, so the repair has to show it again
  // here.
  Show(CarShop::instance->driveButton, true);
  if (soundManager) soundManager->PlayRepairDoneSound();
  StartCoroutine(RepairVehicleEffect());
  Debug::Log("<color=#fff000>Vehicle Maintenance Completed</color>");
  UpdateHealthPointsUI();
}

Routine GameManger::RepairVehicleEffect() {
  if (vehicleWorkAnimator) {
    vehicleWorkAnimator->SetEnabled(true);
    // Plays the clip from its beginning, so a later repair shows the whole of it again.
    vehicleWorkAnimator->Play("VehicleWork", 0, 0);
  }
  Show(repairHealthEffect, true);
  co_await WaitForSecondsRealtime(2);
  Show(repairHealthEffect, false);
  if (vehicleWorkAnimator) vehicleWorkAnimator->SetEnabled(false);
}

Routine GameManger::CarNeedMaintenanceObjective() {
  Show(carNeedMaintenanceObj, true);
  co_await WaitForSecondsRealtime(1.5f);
  Show(carNeedMaintenanceObj, false);
}

// ---------------------------------------------------------------- revive

namespace {
// "2.347" shows as 2 and 34: whole seconds and hundredths, both cut off, not rounded. The hundredths
// keep two digits so that 2.05 never reads as 2.5.
std::string CountdownLabel(float left) {
  // The tiny bias keeps a value such as 0.30f, stored just below 0.3, from reading 0.29.
  double l = std::max(0.0, double(left)) + 1e-6;
  int whole = int(std::floor(l));
  // The cap keeps a product rounded up to 100 from showing as three digits.
  int hundredths = std::min(99, int(std::floor((l - whole) * 100.0)));
  return Format("<size=90%>{0}</size>.<size=60%>{1}{2}</size>", whole, hundredths < 10 ? "0" : "", hundredths);
}
}  // namespace

// Counts the revive offer down in unscaled time, as GameOver has frozen the time scale. With
// rivivePanelTime 5 and 1.25 s gone the bar stands at 0.75 and the label reads 3.75. When the time
// has run out the offer gives way to the fail screen.
Routine GameManger::RivivePanelController() {
  float elapsed = 0;
  Show(rivivePanel, true);
  Show(failScreen, false);
  if (riviveTimerFill) riviveTimerFill->fillAmount = 1;
  while (true) {
    if (elapsed > rivivePanelTime) {
      Show(rivivePanel, false);
      Show(failScreen, true);
      if (riviveTimerFill) riviveTimerFill->fillAmount = 0;
      co_return;
    }
    elapsed += Time::unscaledDeltaTime();
    if (riviveTimerFill) riviveTimerFill->fillAmount = std::clamp(1 - elapsed / rivivePanelTime, 0.0f, 1.0f);
    if (countdownReviveText) countdownReviveText->text = CountdownLabel(std::max(0.0f, rivivePanelTime - elapsed));
    co_await NextFrame();
  }
}

void GameManger::ShutDownRivive() {
  if (AdsHandler::Instance) AdsHandler::Instance->ShowInterAds();
  // Stopped before the screens change, or the countdown would go on refilling the bar set to 0
  // below.
  StopCoroutine(riviveCountdown_);
  riviveCountdown_ = nullptr;
  Show(rivivePanel, false);
  Show(failScreen, true);
  if (riviveTimerFill) riviveTimerFill->fillAmount = 0;
}

void GameManger::ReviveByRewardAD() {
  if (!AdsHandler::Instance) {
    Debug::LogWarning("No ad service: the revive offer cannot be taken");
    return;
  }
  // The reward may come after this scene has gone (a reload during the ad): then nothing revives.
  Handle<GameManger> self(this);
  AdsHandler::Instance->ShowRewardedAds([self] {
    if (self) self->RiviveMe();
  });
}

// Undoes the crash and lets the same ride go on: the wreck goes, the hidden model returns, driving
// and touch input are switched on again and time runs. Trip progress is not reset.
void GameManger::RiviveMe() {
  AddHealthPoint();
  // A countdown left running would later open the fail screen over the resumed ride.
  StopCoroutine(riviveCountdown_);
  riviveCountdown_ = nullptr;
  if (dummyCar) gameObject().world().Destroy(dummyCar.Get());
  dummyCar = {};
  Show(levelFailPanel, false);

  // The trip bar comes back only with someone (or something) aboard.
  CalculatePathDistance(PlayerController::instance->playerState == Player::Occupied);
  if (touchpad) touchpad->gameObject().SetActive(true);
  MovementContoller* movement = MovementContoller::instance;
  if (movement->audioSource) movement->audioSource->Play();
  movement->SetEnabled(true);

  if (Car_Random::instance->instantiatedCar) {
    GameObject* model = Car_Random::instance->instantiatedCar;
    // RotateZGradually has turned the hidden model by up to half a circle, so it is set upright
    // before it is shown.
    model->transform().localRotation = math::Identity();
    model->SetActive(true);
  }
  Show(PlayerController::instance->collisionDetector, true);
  Show(gameplayPanel, true);

  StartCoroutine(TrafficBehaviourOnRivive(2));

  gameStatus = GameStaus::Gameplay;
  Time::SetTimeScale(1);
  Debug::Log("RiviveConfirm!");
}

// Clears the way after a revive: traffic bodies do not collide for _stay seconds, so the vehicle
// is not hit again on the spot where it crashed. Their splines run again, and knocked-down people
// change from ragdoll back to the walking figure.
Routine GameManger::TrafficBehaviourOnRivive(float _stay) {
  for (auto& hurdle : trafficHurdle) {
    if (!hurdle) continue;
    if (Collider* body = hurdle->BodyCollider()) {
      body->SetEnabled(false);
      if (hurdle->spline) hurdle->spline->SetEnabled(true);
    }
    if (hurdle->isHuman) {
      Show(hurdle->humanRagdoll, false);
      if (hurdle->humanDummy) {
        hurdle->humanDummy->SetActive(true);
        if (auto* walk = hurdle->humanDummy->GetComponentInChildren<Animator>()) walk->SetBool("walk", true);
      }
      Show(hurdle->humanIndication, true);
    }
  }
  StartCoroutine(BlinkMeshForDuration(_stay, 0.3f));
  co_await WaitForSecondsRealtime(_stay);
  // Each handle is tested again, because a hurdle may have been destroyed during the wait.
  for (auto& hurdle : trafficHurdle)
    if (hurdle)
      if (Collider* body = hurdle->BodyCollider()) body->SetEnabled(true);
}

Routine GameManger::BlinkMeshForDuration(float, float) {
  BreakLight* look = Car_Random::instance->instantiatedCar
                         ? Car_Random::instance->instantiatedCar->GetComponent<BreakLight>()
                         : nullptr;
  Handle<MeshRenderer> mesh = look ? look->vehicleMesh : Handle<MeshRenderer>();
  // Without revive materials the body would vanish rather than glow: it keeps its own look.
  if (!mesh || riviveMeshMat.empty()) co_return;
  // The vehicle's own materials are set aside before the swap, so they can be put back after 2 s
  // if the mesh still exists.
  originalMeshMat = mesh->materials;
  mesh->materials = riviveMeshMat;
  co_await WaitForSecondsRealtime(2);
  if (mesh) mesh->materials = originalMeshMat;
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
  LevelProgress::instance->Load();
}

Routine GameManger::NextPassenger(float _time) {
  co_await WaitForSecondsRealtime(_time);
  // The index is read after the wait, so it is tested against the list once more.
  if (totalDropPassenger < int(passengers.size())) Show(passengers[size_t(totalDropPassenger)], true);
}

// More than a query: it refreshes the display and may start the timer for the next passenger, so
// call it once per drop.
bool GameManger::CheckRemainingPassanger() {
  UpdatePassengerUI();
  return tempPassagerNumber == 0;
}

void GameManger::CalculatePathDistance(bool flag) {
  Show(dropDistanceUIParent, flag);
  // The bar shows collected dots as a share of the path, 3 of 12 giving 0.25. A path without dots
  // gives 0 instead of a division by zero.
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

// The text is taken by value because the routine uses it again after the wait, when a caller's
// temporary would be gone.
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
  if (flag)
    popups.Open(dayCompletePanel, PopupQueue::Rank::DaySummary);
  else
    popups.Close(dayCompletePanel);
  // LoadingController reads this flag on the home screen to offer the rating panel.
  if (flag) isDayComplete = true;
  SetKey(SavedKeys::TotalDayRides, 0);
  SetKey(SavedKeys::TotalDayIncome, 0);
}

void GameManger::NextDay() {
  popups.Close(dayCompletePanel);
  // The scene reloads only when no other popup is left in the queue.
  if (popups.Empty()) Retry();
}
