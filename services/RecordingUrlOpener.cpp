/*
 * Keeps opened URLs in one growing list plus a count of those already taken, so taking removes
 * nothing.
 */
#include "services/RecordingUrlOpener.h"

#include <utility>

namespace dulcora {

RecordingUrlOpener::RecordingUrlOpener(Forward forward) : forward_(std::move(forward)) {}

void RecordingUrlOpener::Open(const std::string& url) {
  opened_.push_back(url);
  if (forward_) forward_(url);
}

// With three URLs opened and two taken, this returns the third.
std::vector<std::string> RecordingUrlOpener::TakeNew() {
  std::vector<std::string> fresh(opened_.begin() + static_cast<std::ptrdiff_t>(taken_),
                                 opened_.end());
  taken_ = opened_.size();
  return fresh;
}

void RecordingUrlOpener::SetForward(Forward forward) {
  forward_ = std::move(forward);
}

}  // namespace dulcora
