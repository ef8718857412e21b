/*
 * Turns member functions into operations that can be run by name with JSON arguments. A component
 * hands a name and a member pointer to an OpBinder, whose call operator wraps the pointer in an
 * OpInvoker and passes it to the virtual Bind, where a subclass decides what to keep. Running the
 * invoker checks the argument count, converts the arguments, makes the call and packs the result.
 */
#pragma once
#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/Field.h"
#include "host/CharConv.h"

namespace dulcora {

class Component;

// The outcome of running an operation: its return value (null for void) or
// why it could not run.
struct OpResult {
  Json value;
  std::string error;
  // Success is judged by the text alone, so a failure must carry a non-empty error.
  bool ok() const { return error.empty(); }
};

// Arguments arrive as JSON values: numbers or strings from scene bindings,
// strings from the driver's command line. Each is converted to the
// parameter's type, and a string is parsed when a number is wanted.
namespace op_detail {
// Returns empty text on success; on a mismatch it returns the reason and leaves out unchanged. The
// bool branch has to precede the integral one, because bool is an integral type too.
template <class A>
std::string Convert(const Json& j, A& out) {
  using T = std::decay_t<A>;
  if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_string()) {
      out = j.get<std::string>();
    } else {
      // Strings are taken above because dump would add quotes to them; the number 5 becomes the
      // text 5 here.
      out = j.dump();
    }
    return {};
  } else if constexpr (std::is_same_v<T, bool>) {
    if (j.is_boolean()) {
      out = j.get<bool>();
      return {};
    }
    if (j.is_string()) {
      const auto s = j.get<std::string>();
      if (s == "true" || s == "1") return out = true, std::string{};
      if (s == "false" || s == "0") return out = false, std::string{};
    }
    return "expected bool, got " + DescribeJson(j);
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_integer()) {
      out = static_cast<T>(j.get<long long>());
      return {};
    }
    if (j.is_string()) {
      const auto s = j.get<std::string>();
      long long v = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
      // The whole text must be used up: "12" passes, while "12px" stops at the p and is refused.
      if (ec == std::errc() && p == s.data() + s.size()) {
        out = static_cast<T>(v);
        return {};
      }
    }
    return "expected int, got " + DescribeJson(j);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (j.is_number()) {
      out = static_cast<T>(j.get<double>());
      return {};
    }
    if (j.is_string()) {
      const auto s = j.get<std::string>();
      double v = 0;
      auto [p, ec] = FromChars(s.data(), s.data() + s.size(), v);
      if (ec == std::errc() && p == s.data() + s.size()) {
        out = static_cast<T>(v);
        return {};
      }
    }
    return "expected number, got " + DescribeJson(j);
  } else {
    // The condition depends on T, so it fires only when an unsupported type is instantiated.
    static_assert(sizeof(T) == 0, "operation argument type not supported");
  }
}

template <class R>
Json ToJson(const R& r) {
  if constexpr (std::is_same_v<R, float>) {
    return static_cast<double>(r);
  } else {
    return Json(r);
  }
}
}  // namespace op_detail

using OpInvoker = std::function<OpResult(Component&, const std::vector<Json>&)>;

// A component lists the operations that controls, animation events and the
// driver may run, once, by name.
class OpBinder {
 public:
  virtual ~OpBinder() = default;

  template <class C, class R, class... A>
  void operator()(std::string_view name, R (C::*fn)(A...)) {
    Bind(name, sizeof...(A), [fn](Component& self, const std::vector<Json>& args) -> OpResult {
      // This has to come first, since Invoke indexes args without a bounds check.
      if (args.size() != sizeof...(A))
        return {nullptr, "takes " + std::to_string(sizeof...(A)) + " argument(s), got " +
                             std::to_string(args.size())};
      // The cast is unchecked: self must be the component type that declared the operation.
      return Invoke(static_cast<C&>(self), fn, args, std::index_sequence_for<A...>{});
    });
  }

  virtual void Bind(std::string_view name, std::size_t arity, OpInvoker invoker) = 0;

 private:
  template <class C, class R, class... A, std::size_t... I>
  static OpResult Invoke(C& c, R (C::*fn)(A...), const std::vector<Json>& args,
                         std::index_sequence<I...>) {
    // Parameters are held decayed, so a const std::string& binds to a string that lives here until
    // the call returns.
    std::tuple<std::decay_t<A>...> values;
    std::string err;
    auto convert = [&](std::size_t i, const Json& j, auto& out) {
      // Only the first error is kept, and the function is not called if there is one.
      if (!err.empty()) return;
      if (std::string e = op_detail::Convert(j, out); !e.empty())
        err = "argument " + std::to_string(i + 1) + ": " + e;
    };
    (convert(I, args[I], std::get<I>(values)), ...);
    (void)convert;
    (void)args;
    if (!err.empty()) return {nullptr, err};
    if constexpr (std::is_void_v<R>) {
      (c.*fn)(std::get<I>(values)...);
      return {nullptr, {}};
    } else {
      return {op_detail::ToJson((c.*fn)(std::get<I>(values)...)), {}};
    }
  }
};

}  // namespace dulcora
