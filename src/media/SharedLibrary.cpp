#include "media/SharedLibrary.h"

#include <dlfcn.h>

namespace qm {

SharedLibrary::SharedLibrary(const std::string& file) {
  // Lazy: the libraries these pull in have thousands of functions the player never calls, and
  // binding them all would cost milliseconds. The functions used are looked up by bind().
  handle_ = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    error_ = why ? why : file + ": cannot be opened";
  }
}

void* SharedLibrary::symbol(const char* name) {
  if (!handle_) return nullptr;
  dlerror();
  void* found = dlsym(handle_, name);
  if (!found) {
    const char* why = dlerror();
    error_ = why ? why : std::string(name) + ": not found";
  }
  return found;
}

}  // namespace qm
