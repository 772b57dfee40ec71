#pragma once
// A shared library opened at run time, on first use, rather than linked: the sound, speech and
// movie libraries (with the dozens of libraries they pull in) cost every start of the player
// tens of milliseconds, and most games use one of them late or never. A library that is missing
// or lacks a function leaves its user with what it does without the library.
#include <string>

namespace qm {

class SharedLibrary {
 public:
  // Opens file (a library's name, searched as the dynamic linker searches, or a path). Never
  // closed: the library stays until the process ends, as a linked one would.
  explicit SharedLibrary(const std::string& file);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool isOpen() const { return handle_ != nullptr; }
  // Why opening or the last bind failed.
  const std::string& error() const { return error_; }

  // Sets fn to the library's function name (searched in the library and the libraries it
  // needs); false, and an error, when there is none.
  template <class Fn>
  bool bind(Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(symbol(name));
    return fn != nullptr;
  }

 private:
  void* symbol(const char* name);

  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace qm
