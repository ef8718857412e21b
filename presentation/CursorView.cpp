#include "presentation/CursorView.h"

#include "host/Host.h"

namespace dulcora {

namespace {
constexpr std::pair<CursorMode, const char*> kModes[] = {
    {CursorMode::Auto, "Auto"}, {CursorMode::ForceSoftware, "ForceSoftware"}};
}  // namespace

Json FieldTraits<CursorMode>::Get(const CursorMode& v, const FieldIo&) {
  for (const auto& [mode, name] : kModes)
    if (mode == v) return name;
  return static_cast<int>(v);
}

std::string FieldTraits<CursorMode>::Set(CursorMode& v, const Json& j, const FieldIo&) {
  for (const auto& [mode, name] : kModes) {
    if ((j.is_string() && j.get<std::string>() == name) ||
        (j.is_number_integer() && j.get<long long>() == static_cast<int>(mode))) {
      v = mode;
      return {};
    }
  }
  return "expected \"Auto\", \"ForceSoftware\", 0 or 1, got " + DescribeJson(j);
}

void CursorView::OnSceneStart() {
  // The host's pointer takes only the image; the hot spot and the mode stay
  // with this component for the client to read.
  host().SetCursor(cursorTexture);
}

}  // namespace dulcora
