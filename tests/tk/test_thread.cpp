#include "tk_log.h"
#include "tk_threa.h"

#include "plat_tmpreg.h"
#include "tk_testenv.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <sys/resource.h>

namespace {

void wait_until_stopped(const tk_thread& t)
{
    while (t.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Counts steps; finishes after a given number of them, or throws instead.
struct counting : tk_thread_functor {
    static inline std::atomic<int> deleted{0};
    std::atomic<int> steps{0};
    std::atomic<bool> finished_called{false};
    int limit;
    explicit counting(int lim) : limit(lim) {}
    ~counting() override { ++deleted; }
    bool is_finished() override { return limit < 0 ? throw tk_exception("worker failed", 1) : steps >= limit; }
    void step() override { ++steps; }
    void on_finish() override { finished_called = true; }
};

struct thread_of : tk_thread {
    tk_thread_functor* work;
    thread_of(tk_thread_functor* w, bool owns) : tk_thread(owns), work(w) {}
    tk_thread_functor* create_functor() override { return work; }
};

// Records a file, then overflows the thread's stack.
struct overflowing : tk_thread_functor {
    std::string file;
    explicit overflowing(std::string f) : file(std::move(f)) {}
    static int deeper(volatile char* above)
    {
        volatile char frame[1024];
        frame[0] = *above;
        return deeper(frame) + frame[1];
    }
    void run() override
    {
        plat::temp_record record;
        record.record(file);
        char start = 0;
        deeper(&start);
    }
};

} // namespace

// A finished thread is cleaned up without terminating; an exception in the work is kept, not fatal.
TEST(Thread, FinishedThreadIsCleanedUpWithoutTerminating)
{
    for (int limit : {3, -1}) { // -1: the work throws
        SCOPED_TRACE(limit);
        counting::deleted = 0;
        auto* work = new counting(limit);
        work->request_stop(); // left from an earlier run: a new start clears it
        {
            thread_of t(work, true);
            t.start();
            wait_until_stopped(t);
            EXPECT_EQ(work->steps.load(), std::max(limit, 0));
            EXPECT_EQ(work->finished_called.load(), limit > 0);
            EXPECT_EQ(thrown([&] { t.failure() ? std::rethrow_exception(t.failure()) : void(); }),
                      (limit < 0 ? Thrown{"worker failed", 1} : Thrown{}));
        }
        EXPECT_EQ(counting::deleted.load(), 1);
    }
}

TEST(Thread, DestroyingARunningThreadStopsItFirst)
{
    counting::deleted = 0;
    counting work(1 << 30);
    {
        thread_of t(&work, false); // not owned: must survive the thread object
        t.start();
        EXPECT_TRUE(t.is_running());
    }
    EXPECT_EQ(counting::deleted.load(), 0);
    EXPECT_FALSE(work.finished_called.load());
    // terminate stops the default sleeping loop; a second start asserts
    tk_thread t(false);
    t.start();
    EXPECT_EQ(thrown([&] { t.start(); }), assertion("tk_threa", 92));
    t.terminate();
    EXPECT_FALSE(t.is_running());
}

// A stack overflow in the worker still removes the files it records: the handler runs on the
// worker's alternate stack. AddressSanitizer keeps one of its own unless told not to, so the run is a
// fresh process of this program, told that, which runs this test again and is told the file.
TEST(Thread, StackOverflowInTheWorkerRemovesItsFiles)
{
    const char* given = std::getenv("VLX_TEST_RECORDED");
    std::optional<TempDir> dir;
    if (!given)
        dir.emplace();
    const std::string file = given ? given : *dir / "TMPpicture";
    EnvVar told("VLX_TEST_RECORDED", file.c_str());
    const char* asan = std::getenv("ASAN_OPTIONS");
    EnvVar no_stack_of_its_own("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":use_sigaltstack=0").c_str());
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    spit(file, "x");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::remove_temp_files_on_signals();
            overflowing work(file);
            thread_of t(&work, false);
            t.start();
            wait_until_stopped(t);
            std::exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(access(file.c_str(), F_OK), 0);
}
