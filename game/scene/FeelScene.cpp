#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"
#include "engine/ui/Ui.h"
#include "game/content/ContentTypes.h"
#include "game/driving/CarBodyShake.h"
#include "game/driving/Skid_Draw.h"
#include "game/flow/GameManger.h"
#include "game/orders/CommentPasser.h"
#include "game/orders/PassengerController.h"
#include "game/scene/FeatureScenes.h"
#include "game/scene/SceneAssets.h"
#include "game/scene/SceneStyle.h"
#include "game/world/CameraObstruction.h"
#include "game/world/OffScreenIndicator.h"

using namespace dt;
using namespace scene_style;

namespace feel_scene {
namespace {

constexpr float kSeeThrough = 0.28f;  // opacity of a block of houses in the camera's way
constexpr float kBubbleLift = 2.2f;   // the roadside bubble hangs this far above its point

GameObject* TriggerAt(World& world, GameObject& parent, const std::string& name, const content::Volume& volume) {
  GameObject* go = world.CreateGameObject(name, &parent.transform());
  go->transform().SetPosition(volume.position);
  auto* box = go->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = volume.size;
  return go;
}

// A speech bubble's tail: a triangle pointing down.
SpritePtr BubbleTail() {
  static const SpritePtr tail = Sprite::Draw("bubble_tail", 64, 48, [](float u, float v) {
    return Color{1, 1, 1, std::abs(u - 0.5f) <= 0.5f * v ? 1.0f : 0.0f};
  });
  return tail;
}

void BuildComment(World& world, GameObject& level, const content::CommentTrigger& data) {
  GameObject* go = TriggerAt(world, level, "Comment_" + data.name, data.volume);
  auto* passer = go->AddComponent<CommentPasser>();
  passer->comments = data.comments;
  passer->isRealWorldCanvas = data.isRealWorldCanvas;
  passer->isEmoji = data.isEmoji;
  if (passer->comments.empty()) Debug::LogWarning(Format("Comment trigger {0} has no comments", data.name));

  auto* sound = world.CreateGameObject("Sound", &go->transform())->AddComponent<AudioSource>();
  sound->playOnAwake = false;
  sound->clip = scene_assets::Clip("comment_pop");
  sound->volume = 0.6f;
  passer->audioSource = sound;

  // The roadside bubble: a speech bubble whose tail points down at the content's point, above
  // the kerb's trees and lamp posts.
  UiBuilder ui(world);
  Canvas* canvas = ui.AddWorldCanvas("CommentCanvas", {600, 170}, &go->transform());
  GameObject& bubble = canvas->gameObject();
  // A trigger without a bubble point gets its bubble over the trigger itself.
  const Vector3 spot = data.canvas == Vector3(0.0f) ? data.volume.position : data.canvas;
  bubble.transform().SetPosition(spot + Vector3(0, kBubbleLift, 0));
  bubble.transform().localScale = Vector3(0.01f);  // canvas units are centimetres
  const Color paper = WithAlpha(kWhite, 0xF2);
  ui.AddImage(&bubble, "Bubble", UiRect::Fill(), scene_assets::Picture("bubble"), paper);
  ui.AddImage(&bubble, "Tail", UiRect::At(anchor::Bottom, {0, -44}, {70, 50}),
              BubbleTail(), paper);
  Text* text = Label(ui, &bubble, "Text", UiRect::Fill(28, 12, 28, 12), "", {font::kBodyLarge, kInk});
  text->resizeTextForBestFit = true;
  passer->commentDisplayText = text;
  passer->Canvas = &bubble;
  bubble.SetActive(false);
}

// The HUD's two comment styles as separate popups: the HUD's text strip and a round emoji bubble of
// its own beside the vehicle, clear of the star popup and the tutorial's box at the top.
void BuildHudComments(const SceneContext& ctx) {
  GameManger& gm = ctx.gm;
  UiBuilder ui(ctx.world);
  GameObject* hud = gm.gameplayPanel;
  if (!hud) {
    Debug::LogError("No gameplay HUD for the comment popups");
    return;
  }
  if (gm.emojiComment) ctx.world.Destroy(&gm.emojiComment->gameObject());
  Image* bubble = ui.AddImage(hud, "EmojiComment", UiRect::At(anchor::Center, {260, -20}, {210, 210}),
                              Sprite::FromShape("emoji_bubble", SpriteShape::Circle, Vector2(128, 128)), kPanel);
  gm.emojiComment = ui.AddImage(bubble, "Emoji", UiRect::Fill(22, 22, 22, 22));
  bubble->gameObject().SetActive(false);
}

// The drift poses and the skid need the body to swing and shake apart from the vehicle's own
// placement: the shake gets a node of its own between the vehicle and its model's holder.
void BuildBodyShake(const SceneContext& ctx) {
  GameObject* player = ctx.gm.playerModel;
  Transform* holder = player ? player->transform().Find("CarPosition") : nullptr;
  if (!holder) {
    Debug::LogError("No vehicle model holder (\"CarPosition\") for the body shake");
    return;
  }
  GameObject* shakeNode = ctx.world.CreateGameObject("BodyShake", &player->transform());
  holder->SetParent(&shakeNode->transform(), false);
  auto* shake = shakeNode->AddComponent<CarBodyShake>();
  const auto& s = ctx.content.settings.bodyShake;
  shake->shakeIntensity = s.shakeIntensity;
  shake->shakeSpeed = s.shakeSpeed;
  shake->rotationIntensity = s.rotationIntensity;
  shake->isCarShake = s.isCarShake;
}

void BuildObstruction(const SceneContext& ctx) {
  const LayerMask mask = LayerMask::Layer(ObstructionLayer());
  for (const auto& camera : ctx.gm.multiCamera) {
    if (!camera) continue;
    auto* obstruction = camera->GetComponent<CameraObstruction>();
    if (!obstruction) obstruction = camera->AddComponent<CameraObstruction>();
    obstruction->target = ctx.gm.playerModel;
    obstruction->obstructionMask = mask;
    obstruction->fadeAlpha = kSeeThrough;
  }
}

// The stop the vehicle heads for now: the shown customer's pick-up point until boarding, then
// the drop-off; nothing outside play.
GameObject* CurrentStop() {
  GameManger* gm = GameManger::instance;
  if (!gm || gm->gameStatus != GameStaus::Gameplay) return nullptr;
  for (const auto& passenger : gm->passengers) {
    if (!passenger || !passenger->activeInHierarchy()) continue;
    auto* pc = passenger->GetComponentInChildren<PassengerController>();
    if (!pc) continue;
    GameObject* stop = pc->passengerState == Passenger::Pick ? pc->pickPosition.Get() : pc->dropPosition.Get();
    if (stop && stop->activeInHierarchy()) return stop;
  }
  return nullptr;
}

// A yellow disc at the screen edge with an arrow toward a stop the camera does not see. It lets
// every touch through to the pad beneath.
void BuildStopIndicator(const SceneContext& ctx) {
  GameObject* hud = ctx.gm.gameplayPanel;
  if (!hud) return;
  UiBuilder ui(ctx.world);
  GameObject* holder = &ui.AddEmpty(hud, "StopIndicator")->gameObject();
  auto* indicator = holder->AddComponent<OffScreenIndicator>();
  Image* disc = ui.AddImage(holder, "EdgeMarker", UiRect::Centered({0, 0}, {130, 130}),
                            Sprite::FromShape("stop_indicator", SpriteShape::Circle, Vector2(128, 128)), kButton);
  disc->raycastTarget = false;
  Text* arrow = Label(ui, disc, "Arrow", UiRect::Fill(), "", {font::kSubtitle, kInk});
  indicator->edgeMarker = &disc->gameObject();
  indicator->arrow = arrow;
  indicator->chooseTarget = CurrentStop;
  disc->gameObject().SetActive(false);
}

}  // namespace

void BuildLevelFeel(const LevelContext& ctx) {
  for (const auto& zone : ctx.data.driftZones) {
    GameObject* go = TriggerAt(ctx.world, ctx.level, "DriftZone_" + zone.name, zone.volume);
    go->AddComponent<Skid_Draw>()->driftType = static_cast<Drift>(static_cast<int>(zone.driftType));
  }
  for (const auto& comment : ctx.data.comments) BuildComment(ctx.world, ctx.level, comment);
  ctx.level.AddComponent<TownObstacles>();
}

void BuildFeel(const SceneContext& ctx) {
  BuildBodyShake(ctx);
  BuildObstruction(ctx);
  BuildHudComments(ctx);
  BuildStopIndicator(ctx);
}

}  // namespace feel_scene
