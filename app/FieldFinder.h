#pragma once

#include <memory>
#include <string_view>

#include "host/Field.h"

namespace dulcora {

// Finds a component's field by name among the fields it shows (the first of
// that name), keeping a handle to it.
class FieldFinder final : public FieldVisitor {
 public:
  explicit FieldFinder(std::string_view name) : name_(name) {}
  void Visit(std::string_view name, FieldHandle& field) override {
    if (!found && name == name_) found = field.Clone();
  }
  std::unique_ptr<FieldHandle> found;

 private:
  std::string_view name_;
};

}  // namespace dulcora
