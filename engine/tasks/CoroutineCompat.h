#pragma once
// g++ 12 has <coroutine>; the libc++ of Debian's emscripten has only <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace dt::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace dt::coro
#else
#include <experimental/coroutine>
namespace dt::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace dt::coro
#endif
