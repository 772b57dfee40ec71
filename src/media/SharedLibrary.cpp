#include "media/SharedLibrary.h"

#include <dlfcn.h>

namespace qm {

SharedLibrary::SharedLibrary(const std::string& file) {
  handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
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
