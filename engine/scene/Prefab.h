#pragma once
// A template (prefab) is a builder: a function that fills a fresh root object with its children and
// components and wires their references. Copying a template (World::Instantiate) calls it. Keep
// builders next to the components they build. Prefabs are cheap to copy (shared).
#include <functional>
#include <memory>
#include <string>

namespace dt {
class GameObject;

class Prefab {
 public:
  using Builder = std::function<void(GameObject& root)>;
  Prefab() = default;
  Prefab(std::string name, Builder build)
      : def_(std::make_shared<Def>(Def{std::move(name), std::move(build)})) {}

  explicit operator bool() const { return def_ && def_->build; }
  const std::string& name() const {
    static const std::string empty;
    return def_ ? def_->name : empty;
  }
  void Build(GameObject& root) const {
    if (def_ && def_->build) def_->build(root);
  }
  bool operator==(const Prefab& o) const { return def_ == o.def_; }

 private:
  struct Def {
    std::string name;
    Builder build;
  };
  std::shared_ptr<const Def> def_;
};
}  // namespace dt
