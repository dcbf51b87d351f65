/*
 * Copies text into an owned buffer and frees it again, keeping the pointer and the recorded size
 * in step.
 */
#include "runner/forms/pchar.h"

#include <cstring>

namespace portiva {

void PChar::SetValue(std::string_view text) {
    ReleaseString();
    size_ = text.size() + 1;
    block_ = std::make_unique<char[]>(size_);
    std::memcpy(block_.get(), text.data(), text.size());
    block_[text.size()] = '\0';
}

void PChar::ReleaseString() {
    block_.reset();
    size_ = 0;
}

}  // namespace portiva
