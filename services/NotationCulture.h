#pragma once
#include "platform/Culture.h"

namespace dulcora {

// A culture as the player reads it: the device's conventions, with the money
// notation the player picked. Everything but Notation() is the inner
// culture's, so saved texts do not depend on the choice.
class NotationCulture final : public Culture {
 public:
  explicit NotationCulture(const Culture* inner = nullptr) : inner_(inner) {}

  void SetInner(const Culture* inner) { inner_ = inner; }
  void SetNotation(MoneyNotation notation) { notation_ = notation; }

  std::string_view Name() const override { return inner_->Name(); }
  char DecimalSeparator() const override { return inner_->DecimalSeparator(); }
  std::string DoubleToText(double value) const override { return inner_->DoubleToText(value); }
  std::optional<double> TextToDouble(std::string_view text) const override {
    return inner_->TextToDouble(text);
  }
  std::string Fixed(double value, int decimals) const override {
    return inner_->Fixed(value, decimals);
  }
  std::string HashDotHash(double value) const override { return inner_->HashDotHash(value); }
  std::string DateTimeToText(DateTime value) const override {
    return inner_->DateTimeToText(value);
  }
  std::optional<DateTime> TextToDateTime(std::string_view text) const override {
    return inner_->TextToDateTime(text);
  }
  MoneyNotation Notation() const override { return notation_; }

 private:
  const Culture* inner_;
  MoneyNotation notation_ = MoneyNotation::Letters;
};

}  // namespace dulcora
