/*
 * Plays one-shot clips through one shared source and keeps the mute and vibration choices in step
 * across the live setting, the button's sprite and the saved key. Awake loads the saved choices
 * into the listener volume and `vibrateState`; Start draws the buttons from those, so it relies on
 * Awake having run. MuteGame and VibrateController then change setting, sprite and key together.
 */
#include "game/flow/SoundManager.h"

#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/GameManger.h"

using namespace dt;

void SoundManager::Awake() {
  instance.Claim(this);
  if (PlayerPrefs::HasKey(SavedKeys::SoundOn)) AudioListener::SetVolume(PlayerPrefs::GetInt(SavedKeys::SoundOn) != 0 ? 1.0f : 0.0f);
  // State `none` (a scene without vibration) stays so; otherwise the choice beats the scene's default.
  if (vibrateState != SoundState::none && PlayerPrefs::HasKey(SavedKeys::VibrationOn))
    vibrateState = PlayerPrefs::GetInt(SavedKeys::VibrationOn) != 0 ? SoundState::VibrateOn : SoundState::VibrateOff;
}

void SoundManager::Start() {
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  // Reads the live volume, not the saved key, so the icon is also right when no choice was stored.
  if (gm->muteButton) gm->muteButton->sprite = AudioListener::volume() == 0.0f ? gm->soundOffSprite : gm->soundOnSprite;
  if (gm->vibrateButton && vibrateState != SoundState::none)
    gm->vibrateButton->sprite = vibrateState == SoundState::VibrateOff ? gm->vibrateOffSprite : gm->vibrateOnSprite;
}

void SoundManager::PlayGeneralAudioClip(const AudioClipRef& clip) {
  if (!clip || !generealAudioSource) return;
  generealAudioSource->PlayOneShot(clip);
}

void SoundManager::PlayButtonSound() { PlayGeneralAudioClip(buttonClip); }
void SoundManager::PlayCollectSound() { PlayGeneralAudioClip(collect); }
void SoundManager::PlayRepairDoneSound() { PlayGeneralAudioClip(repairDone); }

void SoundManager::PlayPropHitSound() {
  // An empty list skips only the sound; the vibration below is still requested.
  if (!propHitSound.empty()) PlayGeneralAudioClip(propHitSound[size_t(Random::Range(0, int(propHitSound.size())))]);
  VibrateController(1);
}

void SoundManager::BGM_Volume_Controller(float value) {
  if (bgmAudioSource) bgmAudioSource->volume = value;
}

void SoundManager::MuteGame() {
  GameManger* gm = GameManger::instance;
  // The exact comparisons work because the toggle itself sets just 0 and 1; a volume of 0.5
  // matches neither branch, and nothing is saved.
  if (AudioListener::volume() == 0.0f) {
    AudioListener::SetVolume(1);
    if (gm && gm->muteButton) gm->muteButton->sprite = gm->soundOnSprite;
    PlayerPrefs::SetInt(SavedKeys::SoundOn, 1);
  } else if (AudioListener::volume() == 1.0f) {
    AudioListener::SetVolume(0);
    if (gm && gm->muteButton) gm->muteButton->sprite = gm->soundOffSprite;
    PlayerPrefs::SetInt(SavedKeys::SoundOn, 0);
  }
}

void SoundManager::VibrateController(int check) {
  GameManger* gm = GameManger::instance;
  // The branches form one else-if chain because the first changes the state the second tests: as
  // separate ifs, a toggle from on to off would be switched straight back on.
  if (check == 0 && vibrateState == SoundState::VibrateOn) {
    vibrateState = SoundState::VibrateOff;
    if (gm && gm->vibrateButton) gm->vibrateButton->sprite = gm->vibrateOffSprite;
    PlayerPrefs::SetInt(SavedKeys::VibrationOn, 0);
  } else if (check == 0 && vibrateState == SoundState::VibrateOff) {
    vibrateState = SoundState::VibrateOn;
    if (gm && gm->vibrateButton) gm->vibrateButton->sprite = gm->vibrateOnSprite;
    PlayerPrefs::SetInt(SavedKeys::VibrationOn, 1);
  } else if (check == 1 && vibrateState == SoundState::VibrateOn) {
    Handheld::Vibrate();
  }
}
