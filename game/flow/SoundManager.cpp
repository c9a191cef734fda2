#include "game/flow/SoundManager.h"

#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "game/flow/GameManger.h"

using namespace dt;

void SoundManager::Awake() {
  if (!instance) instance = this;
}

void SoundManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SoundManager::PlayGeneralAudioClip(const AudioClipRef& clip) {
  if (!clip || !generealAudioSource) return;
  generealAudioSource->PlayOneShot(clip);
}

void SoundManager::PlayButtonSound() { PlayGeneralAudioClip(buttonClip); }
void SoundManager::PlayCollectSound() { PlayGeneralAudioClip(collect); }
void SoundManager::PlayRepairDoneSound() { PlayGeneralAudioClip(repairDone); }

void SoundManager::PlayPropHitSound() {
  if (!propHitSound.empty()) PlayGeneralAudioClip(propHitSound[size_t(Random::Range(0, int(propHitSound.size())))]);
  VibrateController(1);
}

void SoundManager::BGM_Volume_Controller(float value) {
  if (bgmAudioSource) bgmAudioSource->volume = value;
}

void SoundManager::MuteGame() {
  GameManger* gm = GameManger::instance;
  if (AudioListener::volume() == 0.0f) {
    AudioListener::SetVolume(1);
    if (gm && gm->muteButton) gm->muteButton->sprite = gm->soundOnSprite;
  } else if (AudioListener::volume() == 1.0f) {
    AudioListener::SetVolume(0);
    if (gm && gm->muteButton) gm->muteButton->sprite = gm->soundOffSprite;
  }
}

void SoundManager::VibrateController(int check) {
  GameManger* gm = GameManger::instance;
  if (check == 0 && vibrateState == SoundState::VibrateOn) {
    vibrateState = SoundState::VibrateOff;
    if (gm && gm->vibrateButton) gm->vibrateButton->sprite = gm->vibrateOffSprite;
  } else if (check == 0 && vibrateState == SoundState::VibrateOff) {
    vibrateState = SoundState::VibrateOn;
    if (gm && gm->vibrateButton) gm->vibrateButton->sprite = gm->vibrateOnSprite;
  } else if (check == 1 && vibrateState == SoundState::VibrateOn) {
    Handheld::Vibrate();
  }
}
