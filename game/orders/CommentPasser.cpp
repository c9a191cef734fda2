/*
 * Draws one random index per pass, uses it for whichever display style is set, and hides the
 * popups after the wait. OnTriggerEnter lets through only the player during Gameplay and starts
 * the CommentsController coroutine, which relies on the emoji set that Start took from GameManger.
 * LateUpdate separately keeps the bubble facing the active camera.
 */
#include "game/orders/CommentPasser.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"
#include "game/flow/GameManger.h"
#include "game/flow/SoundManager.h"

using namespace dt;

namespace {
// The emoji's parent is what gets shown and hidden; a missing image or parent gives null, which
// Show ignores.
GameObject* ParentObject(const Handle<Image>& image) {
  Transform* parent = image ? image->transform().parent() : nullptr;
  return parent ? &parent->gameObject() : nullptr;
}

void Show(GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

void CommentPasser::Start() {
  emoji = GameManger::instance->emoji;
}

void CommentPasser::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (GameManger::instance->gameStatus != GameStaus::Gameplay) return;
  StartCoroutine(CommentsController(2));
  SoundManager::instance->VibrateController(true);
}

void CommentPasser::LateUpdate() {
  GameManger* gm = GameManger::instance;
  if (!Canvas || !gm) return;
  const int index = gm->cameraIndex;
  if (index < 0 || index >= int(gm->multiCamera.size()) || !gm->multiCamera[size_t(index)]) return;
  // The same facing as the vehicle's own bubbles: toward the camera's eye.
  Canvas->transform().LookAt(gm->multiCamera[size_t(index)]->transform().position());
}

Routine CommentPasser::CommentsController(float _time) {
  GameManger* gm = GameManger::instance;
  if (comments.empty()) {
    Debug::LogWarning(Format("Comment trigger {0} has no comments", gameObject().name));
    co_return;
  }
  // The index is drawn from the comments even in emoji style, so the list must be filled there
  // too. With 6 comments and 4 emoji, a draw of 4 or 5 shows none, yet the sound still plays and
  // the wait still runs.
  const int a = Random::Range(0, int(comments.size()));
  if (isRealWorldCanvas) {
    if (commentDisplayText) commentDisplayText->text = comments[size_t(a)];
    Show(Canvas, true);
  } else if (isEmoji) {
    if (gm && gm->emojiComment && a < int(emoji.size())) {
      gm->emojiComment->sprite = emoji[size_t(a)];
      Show(ParentObject(gm->emojiComment), true);
    } else {
      Debug::LogWarning(Format("Comment trigger {0}: no emoji {1} to show", gameObject().name, a));
    }
  } else if (gm) {
    if (gm->commentTextDisplay) gm->commentTextDisplay->text = comments[size_t(a)];
    Show(gm->commentTextParent, true);
  }
  if (audioSource) audioSource->Play();
  co_await WaitForSecondsRealtime(_time);
  // Looked up again, since the controller may have gone during the wait.
  gm = GameManger::instance;
  Show(Canvas, false);
  if (gm) {
    Show(gm->commentTextParent, false);
    Show(ParentObject(gm->emojiComment), false);
  }
}
