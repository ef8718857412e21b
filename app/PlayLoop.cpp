#include "app/PlayLoop.h"

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

namespace dulcora {
namespace {

volatile std::sig_atomic_t stopRequested = 0;
void OnStopSignal(int) { stopRequested = 1; }

}  // namespace

int RunPlayLoop(SessionOptions options, const TypeRegistry& types, double seconds) {
  std::string error;
  const int fps = options.timing.frameRate;
  const std::string scene = options.scenePath;
  auto session = GameSession::Create(std::move(options), types, error);
  if (!session) {
    std::cerr << "dulcora: " << error << "\n";
    return 2;
  }
  auto errors = session->Start();
  if (!errors.empty()) {
    for (const auto& e : errors) std::cerr << "dulcora: " << e << "\n";
    return 2;
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  std::cout << "dulcora: playing " << scene << " in real time at " << fps
            << " frames per second; Ctrl-C stops" << std::endl;

  using Clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  auto next = Clock::now();
  const auto until = next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (!stopRequested && !session->host().quit()) {
    session->Frame();
    next += frame;
    const auto now = Clock::now();
    // Fell far behind (a stall): catch up from now rather than racing.
    if (now - next > frame * 10) next = now;
    std::this_thread::sleep_until(next);
    if (seconds > 0 && Clock::now() >= until) break;
  }
  session->Quit();
  std::cout << "dulcora: stopped after " << session->host().frameCount() << " frames" << std::endl;
  return 0;
}

}  // namespace dulcora
