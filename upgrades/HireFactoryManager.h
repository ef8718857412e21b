#pragma once
#include <cstdint>
#include <vector>

#include "host/Component.h"

namespace dulcora {

class AudioManager;
class FactoryLineSeller;
class GameUI;
class Text;
class Wallet;

// The window that hires a factory line's manager, for the line's fixed price
// or after a watched ad. The line storage does the hire, which makes the
// machine and the truck of the line run by themselves.
class HireFactoryManager final : public Component {
  DULCORA_COMPONENT(HireFactoryManager)
 public:
  void Fields(FieldVisitor& f) override;
  void Ops(OpBinder& b) override;
  void OnSceneStart() override;

  void OpenWindow(int id);
  void HireButton();
  // Unpaid: run by the hire button and by ad rewards, on line _id.
  void AdsHireManager();
  void CloseWindow();
  void ButtonStage();

  std::int32_t _id = 0;
  Ref<Text> priceDisplayText;
  ObjectRef hireManagerWindow;
  ObjectRef hireButton;
  ObjectRef adsHireButton;
  std::vector<Ref<FactoryLineSeller>> lineManagers;
  std::vector<std::int32_t> priceFactoryHireManager;
  Ref<Wallet> _wallet;
  Ref<AudioManager> _audioManager;
  Ref<GameUI> _gameUI;

 private:
  // The manager's price of line _id; 0 for a line the list lacks.
  bool HasPrice() const;
  double Price() const;
  double Balance();
};

}  // namespace dulcora
