#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/Component.h"

namespace dulcora {

// The in-game event recorder: each operation gathers its event's parameters,
// hands them to the analytics log and empties the set again. One recorder per
// application run survives scene loads; later copies remove themselves.
class AppMetEvents final : public Component {
  DULCORA_COMPONENT(AppMetEvents)
 public:
  // One entry of eventParameters: its name and its value as JSON text, which
  // keeps whether the value was a text or a number.
  struct Parameter {
    std::string name;
    std::string value;
    void Fields(FieldVisitor& f) {
      f("name", name);
      f("value", value);
    }
  };
  // Where the live recorder is registered for this run.
  struct Registration {
    Ref<AppMetEvents> Instance;
  };
  static AppMetEvents* Instance(AppContext& app);

  void Fields(FieldVisitor& f) override { f("eventParameters", eventParameters); }
  void Ops(OpBinder& b) override;
  void OnCreate() override;

  void VideoAdsWatch(std::string _placement, std::string _result);
  void ClickAdsWatch();
  void IAP(std::string id);
  void InterstitialAdsWatch(std::string _placement, std::string _result);
  void LevelStartEvent(std::string type, int _level, int _gameCount, int loop);
  void LevelFinishEvent(std::string type, int _level, std::string _result, int _gameCount,
                        float _gametimer, int loop);

  std::vector<Parameter> eventParameters;

 private:
  void Set(const std::string& name, const nlohmann::json& value);
  void SetLevelParameters(const std::string& type, int level, int gameCount, int loop);
  void Send(const std::string& event);
};

}  // namespace dulcora
