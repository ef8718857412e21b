/*
 * Reads the attribution token at scene start, wraps it in a fixed production configuration and
 * hands that to the attribution service. InitAdjust is also a named operation, so it may run
 * again; the path lookup keeps a second support object from being made.
 */
#include "analytics/AdjustCustom.h"

#include "host/AppContext.h"
#include "host/Scene.h"
#include "platform/Analytics.h"
#include "platform/SettingsReader.h"

namespace dulcora {

namespace {
constexpr const char* kAppTokenSetting = "attribution.appToken";
constexpr const char* kSupportObject = "AttributionSdk";
}  // namespace

void AdjustCustom::OnSceneStart() {
  const SettingsReader* settings = app().services().settings;
  // Without settings the start still goes ahead, with an empty token.
  InitAdjust(settings != nullptr ? settings->GetString(kAppTokenSetting) : std::string());
}

void AdjustCustom::InitAdjust(std::string adjustAppToken) {
  AttributionConfig config;
  config.appToken = std::move(adjustAppToken);
  config.environment = "production";
  config.allowSuppressLogLevel = true;
  config.logLevel = "info";
  config.sendInBackground = true;
  // The SDK keeps one object of its own in the scene.
  if (scene().FindPath(std::string("/") + kSupportObject) == nullptr) {
    GameObject& support = scene().CreateObject(kSupportObject, nullptr);
    scene().OnActiveChanged(support);
  }
  if (Attribution* attribution = app().services().attribution) attribution->Start(config);
}

}  // namespace dulcora
