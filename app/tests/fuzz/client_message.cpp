// A page's message on any bytes: understood or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/ClientMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dulcora::ClientMessage::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
