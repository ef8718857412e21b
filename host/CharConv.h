#pragma once
#include <charconv>
#include <system_error>

namespace dulcora {

// Text to and from floating point, with std::from_chars / std::to_chars
// semantics (no locale, no leading blank or '+', shortest round-trip text).
// Some standard libraries (the one the WebAssembly toolchain ships) have
// these for integers only; there the same results come from the C library's
// exactly rounded printf and strtod.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
// The shortest text that reads back to the same float.
std::to_chars_result ToChars(char* first, char* last, float value);
// The shortest scientific text that reads back to the same double.
std::to_chars_result ToCharsScientific(char* first, char* last, double value);
// With a fixed number of digits after the point.
std::to_chars_result ToChars(char* first, char* last, double value, std::chars_format format,
                             int precision);

}  // namespace dulcora
