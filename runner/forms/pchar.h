// `PChar`: a text copied into a fixed block of memory, for calls that want the address of a
// NUL-terminated text.
//
// The object owns its block: `SetValue` frees the old one and allocates text length + 1 bytes
// for the text and its NUL; `ReleaseString` frees it; the destructor too. Without a block the
// address and the size read 0 and the value is empty. Not shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace portiva {

class PChar {
  public:
    explicit PChar(std::string_view text = {}) { SetValue(text); }

    std::uintptr_t GetAddr() const { return reinterpret_cast<std::uintptr_t>(block_.get()); }
    // The whole block as text, the terminating NUL included.
    std::string GetValue() const { return std::string(block_.get(), size_); }
    std::size_t GetAllocSize() const { return size_; }
    void SetValue(std::string_view text);
    void ReleaseString();

  private:
    std::unique_ptr<char[]> block_;
    std::size_t size_ = 0;
};

}  // namespace portiva
