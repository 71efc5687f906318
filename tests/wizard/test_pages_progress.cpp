// The progress page: the worker, the ticks, the finish page at 100 %, failures and cancelling.
#include "pdf_open.h"
#include "plat_tmpreg.h"
#include "test_wizard_env.h"

#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <sys/resource.h>

namespace {

const int WAIT_MS = 60000;
// The failure as the box and the page show it: on one line.
const std::string CANNOT_READ_ONE_LINE = [] {
    std::string text = PDF_CANNOT_READ_TEXT;
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}();

struct progress_test : rig_env<0, true> {
    QProgressBar* bar() { return rig->ctl<QProgressBar>(rig->progress, PROGRESS_BAR); }
    QString status() { return rig->ctl<QLabel>(rig->progress, PROGRESS_STATUS)->text(); }
    bool enabled(int id) { return rig->shell.button(id)->isEnabled() && rig->shell.button(id)->isVisible(); }
    bool failed_and_idle() { return box_count() >= 1 && !rig->progress.is_running(); }
    // The page's first line: at work, or the failure.
    std::string intro()
    {
        for (QLabel* l : rig->progress.findChildren<QLabel*>())
            if (l->objectName().isEmpty() && !l->text().isEmpty())
                return l->text().toStdString();
        return "";
    }
    // The failure as the last box and the page show it, with Next and Finish off.
    void expect_failure(const std::string& text, const std::string& src, const std::string& dest)
    {
        EXPECT_EQ(taken_boxes().back().text, text);
        EXPECT_EQ(intro(), progress_page::FAILED_TEXT);
        EXPECT_EQ(status().toStdString(), text + "\n\nSource file: " + src + "\nDestination file: " + dest);
        EXPECT_FALSE(enabled(wizard_shell::ID_NEXT));
        EXPECT_FALSE(enabled(wizard_shell::ID_FINISH));
    }
    // The hidden files the run writes beside the destination.
    std::vector<std::string> temporaries() { return vlxtest::names_starting(dir, ".vellix-"); }
};

// A normal run: the pages before the progress page are there to go back to.
struct failed_run_test : progress_test {
    void SetUp() override
    {
        wizard_env::SetUp();
        rig = std::make_unique<wizard_rig>(false);
        rig->start();
    }
    // From the progress page back to the files page, then on to a new run; Yes to an overwrite.
    void run_again(const std::function<void()>& on_files = [] {})
    {
        rig->shell.press_back();
        ASSERT_EQ(rig->page(), IDD_SEL_FILE);
        on_files();
        answers = {1};
        rig->shell.press_next();
        rig->shell.press_next();
        ASSERT_EQ(rig->page(), IDD_PROGRESS);
    }
};

// A worker that keeps asking the interface thread for something until told to stop.
class asking_work : public tk_thread_functor {
public:
    void run() override
    {
        while (!stop_requested()) {
            gui_call([this] { ++answered; });
            wizard_shell::error("from the worker");
        }
    }
    std::atomic<int> answered{0};
};

class asking_page : public progress_page {
public:
    explicit asking_page(asking_work& w) : work(w) {}
    tk_thread_functor* create_functor() override { return &work; }
    asking_work& work;
};

} // namespace

TEST_F(progress_test, SelectedPagesAreConvertedAndTheFinishPageFollows)
{
    rig->start_run(make_pdf("in.pdf", 8), path("out.doc"), "2,4-6");
    EXPECT_EQ(rig->page(), IDD_PROGRESS);
    for (int id : {wizard_shell::ID_BACK, wizard_shell::ID_NEXT, wizard_shell::ID_FINISH})
        EXPECT_FALSE(enabled(id)) << id;
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig->page() == IDD_FINISH; }, WAIT_MS));
    EXPECT_FALSE(rig->shell.timer_started());
    EXPECT_EQ(bar()->value(), 100);
    EXPECT_EQ(rig->job.page_count, 4); // the selection, not the document
    EXPECT_EQ(rig->job.current_page, 4);
    EXPECT_TRUE(enabled(wizard_shell::ID_FINISH));
    EXPECT_EQ(box_count(), 0u);
    const std::string rtf = read_file(path("out.doc")); // complete when the finish page shows
    std::string why;
    EXPECT_TRUE(vlxtest::rtf_braces_ok(rtf, &why)) << why;
    EXPECT_NE(rtf.find("Page 6 of the test"), std::string::npos);
    EXPECT_EQ(rtf.find("Page 7 of the test"), std::string::npos);
}

TEST_F(progress_test, TickShowsPagesDoneAndPercentWithoutOverflow)
{
    rig->job.page_count = INT_MAX;
    rig->job.current_page = INT_MAX / 2;
    rig->progress.on_timer(wizard_shell::TIMER_ID);
    EXPECT_EQ(status().toStdString(), "Processing page 1073741823 of 2147483647");
    EXPECT_EQ(bar()->value(), 49);
}

TEST_F(progress_test, RunFailingBeforeTheTimerLeavesThePageAtZero)
{
    rig->start_run(write_file(path("junk.pdf"), "no PDF here"), path("out.doc"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed_and_idle(); }, WAIT_MS));
    QTest::qWait(450); // two ticks' worth: none may move the page
    ASSERT_EQ(box_count(), 1u);
    EXPECT_EQ(boxes[0].caption, "Vellix 4.1  Error");
    EXPECT_TRUE(boxes[0].on_gui); // raised on the worker, shown by the interface thread
    EXPECT_TRUE(rig->job.run_failed);
    EXPECT_FALSE(rig->shell.timer_started());
    EXPECT_EQ(rig->page(), IDD_PROGRESS);
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_FALSE(exists(path("out.doc")));
    // The page says so; a quick launch has no files page to go back to.
    expect_failure(CANNOT_READ_ONE_LINE, path("junk.pdf"), path("out.doc"));
    EXPECT_FALSE(enabled(wizard_shell::ID_BACK));
    EXPECT_TRUE(enabled(wizard_shell::ID_CANCEL));
}

TEST_F(failed_run_test, FailedRunSaysSoKeepsTheOldFileAndBackLeadsToTheFiles)
{
    const std::string src = make_pdf("in.pdf", 2);
    const std::string dest = write_file(path("out.doc"), "old");
    rig->shell.press_next();
    rig->fill(src, dest);
    answers = {1}; // overwrite: Yes
    rig->shell.press_next();
    ASSERT_EQ(rig->page(), IDD_SETTINGS);
    write_file(src, "no PDF any more"); // the run now fails where the trial opening passed
    rig->shell.press_next();
    ASSERT_EQ(rig->page(), IDD_PROGRESS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box_count() == 2 && enabled(wizard_shell::ID_BACK); }, WAIT_MS));
    expect_failure(CANNOT_READ_ONE_LINE, src, dest);
    EXPECT_EQ(read_file(dest), "old"); // Yes allowed a replacement; nothing replaced it
    EXPECT_TRUE(temporaries().empty());

    // A document none of whose pages can be loaded opens, and its run fails after the page loop.
    std::string unloadable = read_file(make_pdf("in.pdf", 2));
    unloadable.replace(unloadable.find("/Kids [4 0 R 6 0 R]"), 19, "/Kids [5 0 R 7 0 R]");
    write_file(src, unloadable);
    ASSERT_NO_FATAL_FAILURE(run_again([&] { EXPECT_EQ(rig->edit(rig->sel, DEST_EDIT)->text().toStdString(), dest); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box_count() == 4 && enabled(wizard_shell::ID_BACK); }, WAIT_MS));
    expect_failure("None of the selected pages is in the document.", src, dest);
    EXPECT_EQ(read_file(dest), "old");
    EXPECT_TRUE(temporaries().empty());

    make_pdf("in.pdf", 2);
    ASSERT_NO_FATAL_FAILURE(run_again());
    EXPECT_EQ(intro().rfind("Document converting is in progress.", 0), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig->page() == IDD_FINISH; }, WAIT_MS));
    EXPECT_EQ(read_file(dest).compare(0, 5, "{\\rtf"), 0);
    EXPECT_EQ(box_count(), 5u);
}

TEST_F(failed_run_test, RunAfterAFailurePartWayStartsAtTheFirstPage)
{
    const std::string src = make_pdf("in.pdf", 30);
    // Part-way through, the document reaches the file-size limit (a page is about 69 kB): where
    // it fails depends on the bytes, not on how far the worker got before the test looked.
    plat::remove_temp_files_on_signals(); // as the program's entry does: SIGXFSZ becomes an error
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    ASSERT_GE(old.rlim_max, rlim_t{200000});
    rlimit small = old;
    small.rlim_cur = 200000;
    rig->shell.press_next();
    rig->fill(src, path("first.doc"));
    rig->shell.press_next();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    rig->shell.press_next();
    const bool failed = QTest::qWaitFor([&] { return box_count() == 1 && enabled(wizard_shell::ID_BACK); }, WAIT_MS);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    ASSERT_TRUE(failed);
    ASSERT_EQ(rig->page(), IDD_PROGRESS);
    ASSERT_TRUE(rig->job.run_failed);
    ASSERT_GE(rig->job.current_page, 2);
    ASSERT_LT(rig->job.current_page, 30);

    const QString second = QString::fromStdString(path("second.doc"));
    ASSERT_NO_FATAL_FAILURE(run_again([&] { rig->edit(rig->sel, DEST_EDIT)->setText(second); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig->page() == IDD_FINISH; }, WAIT_MS));
    const std::string rtf = read_file(path("second.doc"));
    for (int p = 1; p <= 30; ++p)
        EXPECT_NE(rtf.find("Page " + std::to_string(p) + " of the test"), std::string::npos) << p;
    EXPECT_FALSE(exists(path("first.doc")));
    EXPECT_EQ(box_count(), 1u);
}

TEST_F(progress_test, CancelAskedNoGoesOnYesStopsTheWorker)
{
    rig->start_run(make_pdf("long.pdf", 150), path("out.doc"));
    ASSERT_TRUE(rig->progress.is_running());
    rig->shell.button(wizard_shell::ID_CANCEL)->click(); // No
    QTest::keyClick(&rig->shell, Qt::Key_Escape);         // No
    ASSERT_EQ(box_count(), 2u);
    for (const box_record& b : taken_boxes()) {
        EXPECT_EQ(b.text, "Are you sure you want to exit the wizard?");
        EXPECT_EQ(b.style & MB_DEFBUTTON2, MB_DEFBUTTON2);
    }
    EXPECT_EQ(rig->page(), IDD_PROGRESS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !temporaries().empty(); }, WAIT_MS));
    answers = {1};
    rig->shell.close(); // closing the window asks as Cancel does
    EXPECT_FALSE(rig->shell.isVisible());
    // The entry now destroys the pages: the worker must be gone before the job.
    rig->progress.stop_worker();
    EXPECT_FALSE(rig->progress.is_running());
    EXPECT_TRUE(rig->job.run_failed);
    EXPECT_LT(rig->job.current_page, 150);
    EXPECT_FALSE(exists(path("out.doc"))); // no half-written document is left
    EXPECT_TRUE(temporaries().empty());
    EXPECT_EQ(box_count(), 3u);             // the stopped run reports nothing
}

// Cancel while another writer holds the hard-linked destination ends the run's wait for its lock,
// and the stopped run reports nothing.
TEST_F(progress_test, CancelEndsTheWaitForAnotherWritersLock)
{
    const std::string dest = path("out.doc");
    vlxtest::spit(dest, "old");
    ASSERT_EQ(link(dest.c_str(), path("other.doc").c_str()), 0); // so it is copied into in place
    const int held = open(dest.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // The lock is let go after a minute whatever happens, so a wait that never ends fails the row.
    std::promise<void> done;
    std::thread keeper([held, over = done.get_future()] {
        over.wait_for(std::chrono::seconds(60));
        flock(held, LOCK_UN);
    });
    const auto started = std::chrono::steady_clock::now();
    rig->start_run(make_pdf("short.pdf", 2), dest);
    // The document is whole beside its place: only the lock stands in its way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::vector<std::string> t = temporaries();
            const std::string rtf = t.empty() ? "" : read_file(path(t[0]));
            return rtf.size() > 3 && rtf.compare(rtf.size() - 3, 3, "}\r\n") == 0;
        },
        WAIT_MS));
    // a second into the wait, the status line says what holds the run
    EXPECT_TRUE(QTest::qWaitFor([&] { return status().toStdString() == VLX_WAITING_FOR_LOCK; }, WAIT_MS))
        << status().toStdString();
    answers = {1};
    rig->shell.close();
    rig->progress.stop_worker();
    const bool in_time = std::chrono::steady_clock::now() - started < std::chrono::seconds(60);
    done.set_value();
    keeper.join();
    close(held);
    EXPECT_TRUE(in_time) << "the run waited for the lock until it was let go";
    EXPECT_FALSE(rig->progress.is_running());
    EXPECT_TRUE(read_file(dest) == "old") << "the document was replaced";
    EXPECT_TRUE(temporaries().empty());
    EXPECT_EQ(box_count(), 1u); // the question only
    EXPECT_EQ(wizard_shell::last_run_error(), "");
}

TEST_F(progress_test, TeardownDoesNotDeadlockWithAWorkerWaitingForTheInterface)
{
    rig.reset();
    error_handler handler;
    vellix_convertor job;
    auto shell = std::make_unique<wizard_shell>("Vellix 4.1 ", 501, 311, 312);
    asking_work work;
    auto page = std::make_unique<asking_page>(work);
    shell->add_page(page.get());
    shell->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return work.answered > 3; }, WAIT_MS));
    // No event loop runs from here on: the worker is blocked in its next request
    // while the interface thread destroys the page.
    std::promise<void> done;
    std::thread watchdog([gone = done.get_future()] {
        if (gone.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::fprintf(stderr, "teardown deadlocked with the worker\n");
            std::_Exit(1);
        }
    });
    page.reset();
    shell.reset();
    done.set_value();
    watchdog.join();
    EXPECT_FALSE(gui_quiet());
}
