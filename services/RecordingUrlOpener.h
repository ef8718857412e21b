#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/UrlOpener.h"

namespace dulcora {

// UrlOpener that records every URL the game opens and, when given a
// forwarder, passes each one on (the app hands them to the browser client).
class RecordingUrlOpener final : public UrlOpener {
 public:
  using Forward = std::function<void(const std::string& url)>;

  explicit RecordingUrlOpener(Forward forward = {});

  void Open(const std::string& url) override;

  // URLs opened since the previous call (all of them on the first).
  std::vector<std::string> TakeNew();
  // Every URL opened so far.
  const std::vector<std::string>& Opened() const { return opened_; }

  void SetForward(Forward forward);

 private:
  std::vector<std::string> opened_;
  std::size_t taken_ = 0;
  Forward forward_;
};

}  // namespace dulcora
