// Helpers shared by the table layer's unit tests: a private temporary folder per test, raw
// file access for checking and damaging bytes, the error number a call throws, and a file
// system whose writes fail once a budget of bytes is spent (and which counts the reads).
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "xbase/base/error.h"
#include "xbase/file/file.h"

namespace xbase::testing {

// The number of the engine's error f throws; 0 when it returns.
inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

class TempDir : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "xbase_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl + "/";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const std::string& name) const { return dir_ + name; }

    static std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void spit(const std::string& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::string dir_;
};

// Every write takes its bytes from the budget; once it is spent, writes fail with the write
// error ("Platte voll") and leave the file as it was. Reads are counted.
class FailingFileSystem : public PosixFileSystem {
  public:
    explicit FailingFileSystem(long budget = LONG_MAX) : budget_(budget) {}
    void setBudget(long budget) { budget_ = budget; }
    struct Reads {
        long calls = 0;
        long bytes = 0;
    } reads;
    std::unique_ptr<File> open(const std::string& path, OpenMode mode) override {
        return std::make_unique<Wrapped>(PosixFileSystem::open(path, mode), budget_, reads);
    }
    std::unique_ptr<File> create(const std::string& path) override {
        return std::make_unique<Wrapped>(PosixFileSystem::create(path), budget_, reads);
    }

  private:
    class Wrapped : public File {
      public:
        Wrapped(std::unique_ptr<File> inner, long& budget, Reads& reads)
            : inner_(std::move(inner)), budget_(budget), reads_(reads) {}
        std::size_t readAt(std::uint64_t o, void* b, std::size_t n) override {
            ++reads_.calls;
            reads_.bytes += static_cast<long>(n);
            return inner_->readAt(o, b, n);
        }
        void writeAt(std::uint64_t o, const void* d, std::size_t n) override {
            budget_ -= static_cast<long>(n);
            if (budget_ < 0) throw Error(err::kWriteError, "Platte voll");
            inner_->writeAt(o, d, n);
        }
        std::uint64_t size() override { return inner_->size(); }
        void truncate(std::uint64_t l) override { inner_->truncate(l); }
        void sync() override { inner_->sync(); }
        bool tryLock(std::int64_t s, std::int64_t l, LockKind k) override {
            return inner_->tryLock(s, l, k);
        }
        void unlock(std::int64_t s, std::int64_t l) override { inner_->unlock(s, l); }
        bool writable() const override { return inner_->writable(); }
        const std::string& path() const override { return inner_->path(); }

      private:
        std::unique_ptr<File> inner_;
        long& budget_;
        Reads& reads_;
    };
    long budget_;
};

}  // namespace xbase::testing
