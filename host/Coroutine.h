#pragma once
// The coroutine library types. Some standard libraries (the one the
// WebAssembly toolchain ships) still keep them under <experimental/coroutine>;
// the compiler accepts C++20 coroutines through either.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
