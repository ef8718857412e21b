/*
 * Answers lookups by running the component's Ops against a short-lived binder: one keeps the
 * invoker for a single name, the other gathers the names. Nothing is cached, so a call lists the
 * operations afresh.
 */
#include "host/OpTable.h"

#include "host/Component.h"

namespace dulcora {
namespace {

class FindBinder final : public OpBinder {
 public:
  explicit FindBinder(std::string_view name) : name_(name) {}
  void Bind(std::string_view name, std::size_t, OpInvoker invoker) override {
    // The first match wins, so a name bound twice runs its earlier binding.
    if (!found && name == name_) {
      found = true;
      invoke = std::move(invoker);
    }
  }
  bool found = false;
  OpInvoker invoke;

 private:
  std::string_view name_;
};

class NamesBinder final : public OpBinder {
 public:
  void Bind(std::string_view name, std::size_t, OpInvoker) override { names.emplace_back(name); }
  std::vector<std::string> names;
};

}  // namespace

bool OpTable::Has(Component& component, std::string_view op) {
  FindBinder b(op);
  component.Ops(b);
  return b.found;
}

OpResult OpTable::Call(Component& component, std::string_view op, const std::vector<Json>& args) {
  FindBinder b(op);
  component.Ops(b);
  if (!b.found)
    return {nullptr, std::string(component.TypeName()) + " has no operation " + std::string(op)};
  // Argument errors come back from the invoker in the same OpResult.
  return b.invoke(component, args);
}

std::vector<std::string> OpTable::Names(Component& component) {
  NamesBinder b;
  component.Ops(b);
  return b.names;
}

}  // namespace dulcora
