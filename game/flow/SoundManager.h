#pragma once
// Plays the one-shot effects, sets the music volume, mutes everything and drives vibration. One per
// scene, reached through `instance`. The player's mute and vibration choices are saved and come back
// with every scene and every start, and the two buttons show them.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "game/flow/GameEnums.h"

class SoundManager : public dt::Component {
 public:
  static inline dt::SceneInstance<SoundManager> instance;

  dt::Handle<dt::AudioSource> generealAudioSource;  // every one-shot
  dt::Handle<dt::AudioSource> bgmAudioSource;       // the music loop
  SoundState vibrateState = SoundState::none;  // the scene sets it
  dt::AudioClipRef cashAudioClip, buttonClip, carSkid, carCrash, collect, carBrake, startEngineSound;
  std::vector<dt::AudioClipRef> propHitSound;
  dt::AudioClipRef repairDone;

  void Awake() override;   // applies the saved choices
  void Start() override;   // the buttons show them

  // Plays `clip` once over whatever the general source plays; nothing without a clip or source.
  void PlayGeneralAudioClip(const dt::AudioClipRef& clip);
  void PlayButtonSound();
  void PlayCollectSound();  // Nothing calls or binds it yet: kept for a scene control that a later screen may bind.
  void PlayRepairDoneSound();
  // A random one of propHitSound, then a vibration (when vibration is on).
  void PlayPropHitSound();
  void BGM_Volume_Controller(float value);
  // Listener volume 0 <-> 1 with the mute button's sprite; any other volume is left alone.
  void MuteGame();
  // check 1 vibrates while vibration is on; check 0 toggles the setting (not in state `none`).
  void VibrateController(int check);
};
