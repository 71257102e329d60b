#pragma once
// A platform library opened on first use instead of linked. Linking makes every start load the
// library and the libraries it needs, and touch their pages, for work most starts never do (a
// web request, a picture no raster on disk already holds, a webcam's JPEG). Opened once, it is
// never closed.
#include <dlfcn.h>

#include <initializer_list>
#include <string>
#include <type_traits>

namespace engine::platform {

class SharedLibrary {
 public:
  // Opens the first of `sonames` the system has; `what` names the library in the error text.
  SharedLibrary(const char* what, std::initializer_list<const char*> sonames) : what_(what) {
    std::string tried;
    for (const char* name : sonames) {
      if ((handle_ = ::dlopen(name, RTLD_NOW | RTLD_LOCAL))) return;
      const char* why = ::dlerror();
      tried += std::string(tried.empty() ? "" : "; ") + (why ? why : name);
    }
    error_ = std::string(what) + " cannot be loaded (" + tried + ")";
  }

  // Points `fn` at the library's `name`; a call that is missing becomes the error.
  template <class Fn>
  void find(Fn& fn, const char* name) {
    static_assert(std::is_pointer_v<Fn>, "a function pointer");
    fn = handle_ ? reinterpret_cast<Fn>(::dlsym(handle_, name)) : nullptr;
    if (!fn && error_.empty()) error_ = std::string("the platform's ") + what_ + " has no " + name;
  }

  // Why the library or one of its calls cannot be had; empty when all is there.
  const std::string& error() const { return error_; }
  void fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
  }

 private:
  const char* what_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace engine::platform
