#include "xbase/file/file_mapping.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "xbase/file/file.h"
#include "xbase/session/test_support.h"

namespace xbase {
namespace {

class FileMappingTest : public testing::TempDir {
  protected:
    std::unique_ptr<File> handle(Mapping m, OpenMode mode = OpenMode::ReadWrite) {
        PosixFileSystem fs(m);
        return fs.open(path("f"), mode);
    }
    static std::string readBack(File& f, std::uint64_t off, std::size_t n) {
        std::string out(n, '\0');
        out.resize(f.readAt(off, out.data(), n));
        return out;
    }
};

// Two handles of one file, each with or without the mapping: every write of one (inside the
// file and past its end) is what the other reads next, without being told of it.
TEST_F(FileMappingTest, MappedAndUnmappedHandlesSeeEachOthersWrites) {
    const Mapping modes[] = {Mapping::Auto, Mapping::Off};
    for (Mapping w : modes) {
        for (Mapping r : modes) {
            spit(path("f"), std::string(1000, '.'));
            auto writer = handle(w);
            auto reader = handle(r);
            const std::string label = std::string(w == Mapping::Auto ? "mapped" : "plain") +
                                      " writer, " + (r == Mapping::Auto ? "mapped" : "plain");
            ASSERT_EQ(writer->mapped(), w == Mapping::Auto) << label;
            ASSERT_EQ(reader->mapped(), r == Mapping::Auto) << label;
            EXPECT_EQ(readBack(*reader, 990, 10), std::string(10, '.')) << label;
            writer->writeAt(995, "inside", 6);  // 995..1000 inside, one byte past the end
            writer->writeAt(5000, "far", 3);
            EXPECT_EQ(readBack(*reader, 995, 6), "inside") << label;
            EXPECT_EQ(readBack(*reader, 5000, 10), "far") << label;
            EXPECT_EQ(readBack(*reader, 1001, 3), std::string(3, '\0')) << label;
            reader->writeAt(10, "back", 4);
            EXPECT_EQ(readBack(*writer, 10, 4), "back") << label;
            EXPECT_EQ(writer->size(), 5003u) << label;
        }
    }
}

// Another program shortens the file under the mapping: reads past the new end come back short
// (as a positional read's), reads before it whole, and writes land in the file as they would
// without a mapping. No SIGBUS on the way.
TEST_F(FileMappingTest, AFileShortenedUnderTheMappingReadsShortAndNeverFaults) {
    for (Mapping m : {Mapping::Auto, Mapping::Off}) {
        spit(path("f"), std::string(3 * 4096, 'x'));
        auto f = handle(m);
        ASSERT_EQ(readBack(*f, 0, 3 * 4096).size(), 3u * 4096);
        ASSERT_EQ(::truncate(path("f").c_str(), 100), 0);
        EXPECT_EQ(readBack(*f, 2 * 4096, 16), "");
        EXPECT_EQ(readBack(*f, 50, 100), std::string(50, 'x'));
        EXPECT_EQ(readBack(*f, 0, 10), std::string(10, 'x'));
        f->writeAt(8192, "end", 3);
        EXPECT_EQ(f->size(), 8195u);
        EXPECT_EQ(readBack(*f, 8190, 10), std::string(2, '\0') + "end");
        ASSERT_EQ(::truncate(path("f").c_str(), 0), 0);
        f->writeAt(8000, "w", 1);  // inside what was mapped, past the end of the file now
        EXPECT_EQ(f->size(), 8001u);
        EXPECT_EQ(slurp(path("f")), std::string(8000, '\0') + "w");

        // A page-sized write, which bypasses the processor cache, that faults halfway: its
        // first half reached a page still in the file, the rest lands through the file.
        spit(path("f"), std::string(3 * 4096, 'x'));
        auto g = handle(m);
        ASSERT_EQ(readBack(*g, 0, 3 * 4096).size(), 3u * 4096);
        ASSERT_EQ(::truncate(path("f").c_str(), 4096), 0);
        g->writeAt(3584, std::string(1024, 'y').data(), 1024);
        EXPECT_EQ(g->size(), 4608u);
        EXPECT_EQ(slurp(path("f")), std::string(3584, 'x') + std::string(1024, 'y'));
    }
}

// A file that grows far past the first window of the mapping (64 MiB) stays readable and
// writable through it.
TEST_F(FileMappingTest, AFileGrownPastTheWindowStaysMapped) {
    spit(path("f"), "start");
    auto f = handle(Mapping::Auto);
    auto plain = handle(Mapping::Off);
    const std::uint64_t far = 200ull << 20;
    f->writeAt(far, "far away", 8);
    f->writeAt(far + 4, "AWAY", 4);
    EXPECT_TRUE(f->mapped());
    EXPECT_EQ(readBack(*plain, far, 8), "far AWAY");
    plain->writeAt(far + 8, "!", 1);
    EXPECT_EQ(readBack(*f, far, 9), "far AWAY!");
    EXPECT_EQ(readBack(*f, 0, 5), "start");
}

// Read-only handles are mapped too; a read-only write fails before touching the file.
TEST_F(FileMappingTest, ReadOnlyHandlesReadThroughTheMappingAndRefuseWrites) {
    spit(path("f"), "abcdef");
    auto f = handle(Mapping::Auto, OpenMode::ReadOnly);
    EXPECT_TRUE(f->mapped());
    EXPECT_EQ(readBack(*f, 2, 3), "cde");
    EXPECT_THROW(f->writeAt(0, "z", 1), Error);
    EXPECT_EQ(slurp(path("f")), "abcdef");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// A bus error outside a guarded copy is none of the guard's business: it goes on to what was
// there before (the default action, or the address sanitizer's report, which exits with 1) and
// ends the process; it is neither swallowed nor retried for ever (in a child, with an alarm).
TEST_F(FileMappingTest, ABusErrorOutsideTheGuardStillEndsTheProcess) {
    spit(path("f"), std::string(8192, 'x'));
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        auto f = handle(Mapping::Auto);
        char b[4];
        if (f->readAt(0, b, 4) != 4) ::_exit(2);  // a guarded copy: the guard is in place
        const int fd = ::open(path("f").c_str(), O_RDONLY);
        void* raw = ::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, fd, 0);
        if (raw == MAP_FAILED || ::truncate(path("f").c_str(), 0) != 0) ::_exit(3);
        volatile const char* p = static_cast<const char*>(raw);
        (void)p[4096];
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
              kAddressSanitizer ? 1 : 128 + SIGBUS);
}

// XBASE_NO_MAPPING selects the pread path for every file a file system object opens.
TEST_F(FileMappingTest, TheEnvironmentSwitchTurnsTheMappingOff) {
    const char* before = std::getenv("XBASE_NO_MAPPING");
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    struct Case {
        const char* value;  // nullptr: unset
        bool mapped;
    } cases[] = {{nullptr, true}, {"1", false}, {"yes", false}, {"0", true}, {"", true}};
    spit(path("f"), "x");
    for (const Case& c : cases) {
        if (c.value)
            ::setenv("XBASE_NO_MAPPING", c.value, 1);
        else
            ::unsetenv("XBASE_NO_MAPPING");
        PosixFileSystem fs;
        EXPECT_EQ(fs.open(path("f"), OpenMode::ReadWrite)->mapped(), c.mapped)
            << (c.value ? c.value : "unset");
        EXPECT_EQ(fs.create(path("g"))->mapped(), c.mapped) << (c.value ? c.value : "unset");
    }
    if (saved)
        ::setenv("XBASE_NO_MAPPING", saved->c_str(), 1);
    else
        ::unsetenv("XBASE_NO_MAPPING");
}

}  // namespace
}  // namespace xbase
