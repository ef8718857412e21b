// What one connected page costs the game server late in a game: the delta
// made and written out once a frame, and the first message a page gets.
// Counters: bytes a page receives per second at 60 frames per second, the
// share of a core spent on deltas for it (made, written out and compressed),
// (`core_percent` by the wall clock, `cpu_percent` by this thread's processor
// time, which a loaded machine does not stretch), and the first message's
// size, as
// text and as sent compressed (permessage-deflate with the server's settings:
// one compressor for the connection, each message flushed).
#include <benchmark/benchmark.h>

#include <boost/beast/websocket/option.hpp>
#include <boost/beast/zlib/deflate_stream.hpp>
#include <chrono>
#include <vector>

#include "app/SceneSnapshot.h"
#include "bench/GameSceneSetup.h"

namespace dulcora {
namespace {

// What one message weighs on a compressed connection.
class Deflated {
 public:
  Deflated() {
    const boost::beast::websocket::permessage_deflate o;
    stream_.reset(o.compLevel, o.server_max_window_bits, o.memLevel,
                  boost::beast::zlib::Strategy::normal);
  }
  std::size_t Size(const std::string& text) {
    out_.resize(text.size() + 1024);
    boost::beast::zlib::z_params zs;
    zs.next_in = text.data();
    zs.avail_in = text.size();
    zs.next_out = out_.data();
    zs.avail_out = out_.size();
    boost::beast::error_code ec;
    stream_.write(zs, boost::beast::zlib::Flush::sync, ec);
    // The flush's empty block (00 00 ff ff) is not sent.
    return zs.total_out >= 4 ? zs.total_out - 4 : zs.total_out;
  }

 private:
  boost::beast::zlib::deflate_stream stream_;
  std::vector<char> out_;
};

void BM_SceneDeltaLate(benchmark::State& state) {
  auto g = bench::StartGameScene(true);
  if (!g) {
    state.SkipWithError("the game scene did not start");
    return;
  }
  GameSession& s = *g->session;
  SceneSnapshot snapshot;
  snapshot.Delta(s.host());
  const std::string first = snapshot.Full(s.host());
  Deflated wire;
  const double firstSent = static_cast<double>(wire.Size(first));
  double bytes = 0, sent = 0;
  double spent = 0, cpu = 0;
  for (auto _ : state) {
    s.Frame();
    const double c0 = bench::ThreadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::string text = snapshot.Delta(s.host());
    benchmark::DoNotOptimize(text);
    const std::size_t compressed = text.empty() ? 0 : wire.Size(text);
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    cpu += bench::ThreadCpuSeconds() - c0;
    state.SetIterationTime(d.count());
    spent += d.count();
    bytes += static_cast<double>(text.size());
    sent += static_cast<double>(compressed);
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["page_bytes_per_s"] = bytes / frames * 60.0;
  state.counters["core_percent"] = spent / frames * 60.0 * 100.0;
  state.counters["cpu_percent"] = cpu / frames * 60.0 * 100.0;
  state.counters["page_sent_bytes_per_s"] = sent / frames * 60.0;
  state.counters["first_message_bytes"] = static_cast<double>(first.size());
  state.counters["first_message_sent_bytes"] = firstSent;
}
BENCHMARK(BM_SceneDeltaLate)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dulcora
