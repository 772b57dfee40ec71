#pragma once
// Memory for what loading writes once and whole: the data file's bytes and the large tables. A
// large game writes tens of megabytes here, and in a fresh process every page of it is new:
// faulting that in 4 KiB pages, and clearing it before it is written, cost more than reading the
// whole file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace qm {

// Asks the kernel to back the whole 2 MiB pages inside [data, data + bytes) with huge pages.
// Only advice: where the kernel has no huge page to give, the memory gets small ones.
void AdviseHugePages(const void* data, size_t bytes);

// Sizes a table that loading fills at once to n elements, in huge pages where it is large.
template <class T>
void SizeLargeTable(std::vector<T>& table, size_t n) {
  table.reserve(n);
  AdviseHugePages(table.data(), n * sizeof(T));
  table.resize(n);
}

// A fixed number of plain elements, left uninitialised for the loader to write; aligned to huge
// pages when large.
template <class T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
  LargeArray() = default;
  explicit LargeArray(size_t n) : size_(n) {
    if (n == 0) return;
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t bytes = n * sizeof(T);
    const size_t align = bytes >= kHuge ? kHuge : alignof(std::max_align_t);
    const size_t rounded = (bytes + align - 1) / align * align; // aligned_alloc wants a multiple
    void* p = std::aligned_alloc(align, rounded);
    if (!p) throw std::bad_alloc();
    AdviseHugePages(p, rounded);
    p_.reset(static_cast<T*>(p));
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return p_.get(); }
  const T* data() const { return p_.get(); }
  T& operator[](size_t i) { return p_.get()[i]; }
  const T& operator[](size_t i) const { return p_.get()[i]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  // Keeps the first n elements (n <= size()); the memory stays as it is.
  void shrink(size_t n) { size_ = n < size_ ? n : size_; }

private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T[], Free> p_;
  size_t size_ = 0;
};

} // namespace qm
