// The conversion run in-process: listed pages, progress counters and how a run ends.
#include "job_fixture.h"

#include "tk_errh.h"
#include "tk_log.h"
#include "vlx_dest.h"
#include "vlx_host.h"
#include "vlx_pict.h"
#include "plat_tmpreg.h"
#include "vlx_testsupport.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <chrono>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

extern std::string last_handled_error;

namespace {

// Records what the run asks of its host; change, if any, alters the source the moment the run starts
// its progress timer: open, no page read yet.
struct RecordingHost : vlx_run_host {
    void start_timer(int ms) override
    {
        timers.push_back({ms, job->page_count});
        if (change)
            change();
    }
    void error(const std::string& text) override { errors.push_back(text); }
    vellix_convertor* job;
    std::vector<std::pair<int, int>> timers; // interval, page count at the start
    std::vector<std::string> errors;
    std::function<void()> change;
};

class Run : public JobTest {
protected:
    Run()
    {
        vlxtest::PdfWriter w;
        for (const char* t : {"Marker Qfirst", "Marker Qsecond", "Marker Qthird"})
            w.add_page().text(72, 700, t);
        job.src = dir / "three.pdf";
        w.save(job.src);
        job.dest = dir / "three.doc";
        job.convert_graphics = false;
        last_handled_error.clear();
    }
    // From the first listed page again: the run goes on from current_page.
    void run()
    {
        job.current_page = 0;
        const vlxtest::Captured out(1);
        job.run();
    }

    vlxtest::TempDir dir{"vlxrun"};
    vellix_convertor job{vellix_convertor::console_form};
    error_handler handler;
};

TEST_F(Run, ListedPageBeyondTheDocumentIsLoggedSkippedAndCounted)
{
    RecordingHost host;
    host.job = &job;
    job.host = &host;
    job.set_page_range("3,99");
    {
        tk_logger logger((dir / "run.log").c_str(), true, 1, false);
        run();
    }
    EXPECT_EQ(host.timers, (std::vector<std::pair<int, int>>{{200, 2}}));
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(last_handled_error, "");
    EXPECT_TRUE(job.run_done);
    EXPECT_EQ(job.current_page, 2);
    EXPECT_EQ(job.get_progress(), 100);
    EXPECT_NE(vlxtest::slurp(dir / "run.log").find("Page is our of range 99 > 3"), std::string::npos);
}

// A run that cannot write its document, or is asked to stop, ends below full progress; only the
// failure is reported, and no document is left.
TEST_F(Run, MissingDestinationFolderOrAStopRequestAbandonsTheRunBelowFullProgress)
{
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "missing folder");
        job.dest = dir / (stop ? "three.doc" : "missing/three.doc");
        if (stop)
            job.request_stop();
        last_handled_error.clear();
        run();
        EXPECT_EQ(last_handled_error, stop ? "" : "Cannot open destination file");
        EXPECT_TRUE(job.run_failed);
        EXPECT_FALSE(job.run_done);
        EXPECT_LT(job.get_progress(), 100);
        EXPECT_EQ(vlxtest::names_starting(dir.path, ""), std::vector<std::string>{"three.pdf"});
    }
}

// A run that converts no page, or whose source changed under it, fails and leaves the old document
// and no temporary file. A page that cannot be loaded in an unchanged file is skipped.
TEST_F(Run, NoPageConvertedOrSourceChangedFailsAndLeavesTheOldDocument)
{
    const std::string three = vlxtest::slurp(job.src);
    vlxtest::PdfWriter one;
    one.add_page().text(72, 700, "Marker Qother");
    // its only page is its content stream, one the library counts but finds no page for
    std::string unloadable = one.str(), counted = vlxtest::PdfWriter().str(), lying = three;
    unloadable.replace(unloadable.find("/Kids [4 0 R]"), 13, "/Kids [5 0 R]"); // same length
    counted[counted.find("/Count 0") + 7] = '1';
    lying[lying.find("/Count 3") + 7] = '7';
    std::string none_loads = three; // every page is a content stream
    none_loads.replace(none_loads.find("/Kids [4 0 R 6 0 R 8 0 R]"), 25, "/Kids [5 0 R 7 0 R 9 0 R]");
    const std::string no_page = vlxtest::PdfWriter().str();
    const std::string changed = "Source file was changed during the conversion. Please convert it again.";
    const std::string none = "None of the selected pages is in the document.";
    auto rewrite = [&](const std::string& bytes) { // in place, as a shell's redirection does
        return [&, bytes] {
            const int fd = ::open(job.src.c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
            ::close(fd);
        };
    };
    // {source, pages, the change at the start, message}
    const struct {
        std::string src, pages;
        std::function<void()> change;
        std::string message;
    } rows[] = {
        {three, "5-9", nullptr, none},
        {no_page, "", nullptr, none},
        {unloadable, "", nullptr, none},
        {unloadable, "1", nullptr, none},
        {none_loads, "", nullptr, none},
        {counted, "", nullptr, none},
        {lying, "5,6", nullptr, none},
        {three, "", rewrite(""), changed},
        {three, "", rewrite(one.str()), changed},
        // the first two pages still read, the third is gone
        {three, "", rewrite(three.substr(0, three.rfind('\n', three.rfind(" obj", three.rfind("/Type /Page "))) + 1)), changed},
        {lying, "", nullptr, ""},
    };
    RecordingHost host;
    host.job = &job;
    job.host = &host;
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(&r - rows) + ": " + r.message);
        vlxtest::spit(job.src, r.src);
        vlxtest::spit(job.dest, "old");
        job.set_page_range(r.pages);
        host.change = r.change;
        last_handled_error.clear();
        run();
        EXPECT_EQ(last_handled_error, r.message);
        EXPECT_EQ(bool(job.run_failed), !r.message.empty());
        EXPECT_EQ(vlxtest::slurp(job.dest) == "old", !r.message.empty());
        EXPECT_EQ(vlxtest::names_starting(dir.path, ""), (std::vector<std::string>{"three.doc", "three.pdf"}));
    }
    EXPECT_EQ(host.errors, std::vector<std::string>{});
}

bool is_rtf(const std::string& path)
{
    return vlxtest::slurp(path).rfind("{\\rtf", 0) == 0;
}

TEST_F(Run, DocumentGoesWhereTheDestinationLeadsAndTheDestinationKeepsWhatItIs)
{
    // A link's target gets the document; the link stays a link, also when the target is new.
    vlxtest::spit(dir / "real.doc", "old");
    ASSERT_EQ(symlink("real.doc", (dir / "link.doc").c_str()), 0);
    ASSERT_EQ(symlink("new.doc", (dir / "dangling.doc").c_str()), 0);
    for (const char* name : {"link.doc", "dangling.doc"}) {
        job.dest = dir / name;
        run();
        EXPECT_EQ(last_handled_error, "");
        struct stat st;
        ASSERT_EQ(lstat(job.dest.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name;
    }
    EXPECT_TRUE(is_rtf(dir / "real.doc"));
    EXPECT_TRUE(is_rtf(dir / "new.doc"));
    EXPECT_EQ(vlxtest::names_starting(dir.path, ""),
              (std::vector<std::string>{"dangling.doc", "link.doc", "new.doc", "real.doc", "three.pdf"}))
        << "no temporary file is left";

    // In a sticky folder others may write, a link is followed only when the running user or the
    // folder's owner owns it, whatever fs.protected_symlinks says; the link may name the file or a
    // folder on the way.
    if (geteuid() != 0)
        GTEST_SKIP() << "a link or folder of another user's needs root";
    const uid_t me = geteuid(), other = 65534;
    const struct {
        mode_t mode;
        uid_t folder_owner, link_owner;
        const char* dest; // in the folder: a link to the file, or through a link to the file's folder
        bool followed;
    } rows[] = {
        {01777, me, other, "link.doc", false},        {01777, me, other, "up/victim.doc", false},
        {01777, other, me, "link.doc", true},         {01777, other, other, "link.doc", true},
        {01777, other, other, "up/victim.doc", true}, {01775, me, other, "link.doc", true},
        {0777, me, other, "link.doc", true},
    };
    const std::string victim = dir / "victim.doc";
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + " " + std::to_string(r.folder_owner) + " " +
                     std::to_string(r.link_owner) + " " + r.dest);
        const std::string folder = dir / "sticky";
        vlxtest::spit(victim, "old");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(symlink(victim.c_str(), (folder + "/link.doc").c_str()), 0);
        ASSERT_EQ(symlink(dir.path.c_str(), (folder + "/up").c_str()), 0);
        for (const char* link : {"/link.doc", "/up"})
            ASSERT_EQ(lchown((folder + link).c_str(), r.link_owner, r.link_owner), 0);
        ASSERT_EQ(chown(folder.c_str(), r.folder_owner, r.folder_owner), 0);
        ASSERT_EQ(chmod(folder.c_str(), r.mode), 0);
        job.dest = folder + "/" + r.dest;
        last_handled_error.clear();
        run();
        EXPECT_EQ(last_handled_error, r.followed ? "" : "Cannot open destination file");
        EXPECT_EQ(is_rtf(victim), r.followed);
        EXPECT_EQ(vlxtest::names_starting(folder, ""), (std::vector<std::string>{"link.doc", "up"}));
        std::filesystem::remove_all(folder);
    }
}

TEST_F(Run, NewDocumentTakesTheUmaskAReplacedOneKeepsItsMode)
{
    const struct {
        mode_t umask;
        unsigned old_mode; // 0: no old document
        unsigned mode;
    } rows[] = {
        {022, 0, 0644}, {002, 0, 0664}, {077, 0, 0600},
        {022, 0600, 0600}, {022, 0640, 0640}, {077, 0664, 0664},
        // set-id and sticky bits too
        {022, 02664, 02664}, {022, 04640, 04640}, {022, 01644, 01644}, {077, 06755, 06755},
    };
    const mode_t saved = umask(022);
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.umask) + " " + std::to_string(r.old_mode));
        std::remove(job.dest.c_str());
        if (r.old_mode) {
            vlxtest::spit(job.dest, "old");
            chmod(job.dest.c_str(), r.old_mode);
        }
        umask(r.umask);
        run();
        EXPECT_TRUE(is_rtf(job.dest));
        EXPECT_EQ(vlxtest::mode_of(job.dest), r.mode);
    }
    umask(saved);
}

TEST_F(Run, ReplacedDocumentKeepsItsOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give the old document to another user";
    vlxtest::spit(job.dest, "old");
    ASSERT_EQ(chown(job.dest.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(job.dest.c_str(), 06755), 0); // after the chown, which clears the set-id bits
    run();
    struct stat st;
    ASSERT_EQ(stat(job.dest.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 06755u);
    EXPECT_TRUE(is_rtf(job.dest));
}


// A replaced document keeps its extended attributes, its ACL among them, and gets none the folder
// hands new files: nobody reads or writes it who could not before.
TEST_F(Run, ReplacedDocumentKeepsItsAclAndExtendedAttributesAndGetsNoOthers)
{
    const char* const ACL = "system.posix_acl_access";
    // 0640 with u:nobody:rw: the mode shows the mask, 660
    const std::string acl = vlxtest::acl_value({{ACL_USER_OBJ, 6, vlxtest::ACL_NO_ID}, {ACL_USER, 6, 65534}, {ACL_GROUP_OBJ, 4, vlxtest::ACL_NO_ID},
                                       {ACL_MASK, 6, vlxtest::ACL_NO_ID}, {ACL_OTHER, 0, vlxtest::ACL_NO_ID}});
    vlxtest::spit(job.dest, "old");
    ASSERT_EQ(chmod(job.dest.c_str(), 0640), 0);
    ASSERT_EQ(lsetxattr(job.dest.c_str(), ACL, acl.data(), acl.size(), 0), 0)
        << "the test folder's file system keeps no ACL: " << std::strerror(errno);
    ASSERT_EQ(lsetxattr(job.dest.c_str(), "user.tag", "kept", 4, 0), 0)
        << "the test folder's file system keeps no user attributes: " << std::strerror(errno);
    ASSERT_EQ(vlxtest::mode_of(job.dest), 0660u);
    run();
    EXPECT_EQ(last_handled_error, "");
    EXPECT_TRUE(is_rtf(job.dest));
    EXPECT_EQ(vlxtest::mode_of(job.dest), 0660u);
    EXPECT_TRUE(vlxtest::xattr_of(job.dest, ACL) == acl) << "the owning group gained rights or nobody lost them";
    EXPECT_EQ(vlxtest::xattr_of(job.dest, "user.tag"), "kept");

    // A folder whose default ACL lets nobody in: its old 0640 document without one stays closed to nobody.
    const std::string folder = dir / "shared";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string dflt = vlxtest::acl_value({{ACL_USER_OBJ, 7, vlxtest::ACL_NO_ID}, {ACL_USER, 7, 65534}, {ACL_GROUP_OBJ, 5, vlxtest::ACL_NO_ID},
                                        {ACL_MASK, 7, vlxtest::ACL_NO_ID}, {ACL_OTHER, 5, vlxtest::ACL_NO_ID}});
    ASSERT_EQ(lsetxattr(folder.c_str(), "system.posix_acl_default", dflt.data(), dflt.size(), 0), 0);
    job.dest = folder + "/plain.doc";
    vlxtest::spit(job.dest, "old");
    (void)lremovexattr(job.dest.c_str(), ACL);
    ASSERT_EQ(chmod(job.dest.c_str(), 0640), 0);
    ASSERT_EQ(vlxtest::xattr_names(job.dest), "");
    run();
    EXPECT_EQ(last_handled_error, "");
    EXPECT_TRUE(is_rtf(job.dest));
    EXPECT_EQ(vlxtest::mode_of(job.dest), 0640u);
    EXPECT_EQ(vlxtest::xattr_names(job.dest), "");

    // The folder swapped for a link to another folder after the name was walked: the document takes
    // the attributes of the file walked to, none of the file the name leads to now.
    const std::string walked = dir / "d", other = dir / "other";
    for (const std::string& d : {walked, other})
        ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
    vlxtest::spit(walked + "/out.doc", "old");
    vlxtest::spit(other + "/out.doc", "other");
    ASSERT_EQ(lsetxattr((walked + "/out.doc").c_str(), "user.tag", "walked", 6, 0), 0);
    ASSERT_EQ(lsetxattr((other + "/out.doc").c_str(), "user.secret", "s", 1, 0), 0);
    ASSERT_EQ(lsetxattr((other + "/out.doc").c_str(), ACL, acl.data(), acl.size(), 0), 0);
    {
        vlx_dest_file target(walked + "/out.doc");
        ASSERT_EQ(write(target.fd(), "document", 8), 8);
        ASSERT_EQ(rename(walked.c_str(), (dir / "d.was").c_str()), 0);
        ASSERT_EQ(symlink("other", walked.c_str()), 0);
        target.commit();
    }
    EXPECT_EQ(vlxtest::slurp(dir / "d.was/out.doc"), "document");
    EXPECT_EQ(vlxtest::xattr_names(dir / "d.was/out.doc"), std::string("user.tag\0", 9));
    EXPECT_EQ(vlxtest::slurp(other + "/out.doc"), "other");
}

TEST(DestFile, TemporaryFileIsPrivateUntilTheDocumentIsInPlace)
{
    vlxtest::TempDir dir{"vlxdest"};
    const mode_t saved = umask(022);
    for (const mode_t mask : {0277, 0}) { // readable and writable by its owner whatever the umask
        umask(mask);
        vlx_dest_file target(dir / "out.doc");
        ASSERT_NE(target.temp_path(), "");
        EXPECT_EQ(target.path(), target.temp_path());
        EXPECT_EQ(vlxtest::mode_of(target.temp_path()), 0600u);
        vlxtest::spit(target.path(), "document");
        if (mask == 0)
            target.commit();
        EXPECT_EQ(target.temp_path() == "", mask == 0);
    }
    umask(saved);
    EXPECT_EQ(vlxtest::mode_of(dir / "out.doc"), 0666u);
    EXPECT_EQ(vlxtest::slurp(dir / "out.doc"), "document");
    // A fault the moment the file exists (here in its fchmod) still finds it recorded and removes it.
    EXPECT_EXIT(
        {
            plat::remove_temp_files_on_signals();
            if (vlxtest::trap_call(SYS_fchmod))
                vlx_dest_file target(dir / "new.doc");
            std::exit(0);
        },
        testing::KilledBySignal(SIGSYS), "");
    EXPECT_EQ(vlxtest::names_starting(dir.path, ""), std::vector<std::string>{"out.doc"});
}

// A run stopped (the wizard's Cancel) while another writer holds the hard-linked document ends its
// wait for the lock, and leaves the old document and no temporary file.
TEST(DestFile, StopEndsTheWaitForAnotherWritersLock)
{
    vlxtest::TempDir dir{"vlxdest"};
    const std::string dest = dir / "out.doc";
    vlxtest::spit(dest, "old");
    ASSERT_EQ(link(dest.c_str(), (dir / "other.doc").c_str()), 0); // so it is copied into in place
    const int held = open(dest.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    // Stopped within its first second the wait says nothing; past it, it tells that it waits once
    // the second is over, and that the wait has ended.
    for (const bool past_a_second : {false, true}) {
        SCOPED_TRACE(past_a_second ? "past a second" : "at the third ask");
        std::atomic<int> asked{0};
        std::vector<bool> told;
        std::chrono::steady_clock::duration told_after{};
        std::promise<std::string> ended;
        std::future<std::string> how = ended.get_future();
        std::thread run([&] {
            std::string end = "committed";
            try {
                vlx_dest_file target(dest);
                vlxtest::spit(target.path(), "new");
                const auto start = std::chrono::steady_clock::now();
                target.commit([&] { return past_a_second ? !told.empty() : ++asked >= 3; },
                              [&](bool on) {
                                  if (on)
                                      told_after = std::chrono::steady_clock::now() - start;
                                  told.push_back(on);
                              });
            } catch (const tk_final_exception&) {
                end = "stopped";
            } catch (const std::exception& e) {
                end = e.what();
            }
            ended.set_value(end);
        });
        // A wait that never asks would hold the thread for good: the lock is let go after a minute.
        const bool in_time = how.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        if (!in_time)
            flock(held, LOCK_UN);
        run.join();
        EXPECT_TRUE(in_time) << "the wait did not end when asked to stop";
        EXPECT_EQ(how.get(), "stopped");
        EXPECT_EQ(told, (past_a_second ? std::vector<bool>{true, false} : std::vector<bool>{}));
        if (past_a_second)
            EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(told_after).count(), 1000);
        else
            EXPECT_EQ(asked.load(), 3);
        EXPECT_EQ(vlxtest::slurp(dest), "old");
        EXPECT_EQ(vlxtest::names_starting(dir.path, ""), (std::vector<std::string>{"other.doc", "out.doc"}));
    }
    close(held);
}

// However the destination's name led to the source when the run began (the very name, another hard
// link, a descriptor's entry in /proc), the document is never put over it.
TEST(DestFile, DocumentIsNeverPutOverTheSource)
{
    vlxtest::TempDir dir{"vlxdest"};
    const std::string src = dir / "src.pdf";
    vlxtest::spit(src, "source");
    ASSERT_EQ(link(src.c_str(), (dir / "hard.pdf").c_str()), 0);
    const int fd = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const std::string& dest : {src, dir / "hard.pdf", "/proc/self/fd/" + std::to_string(fd)}) {
        SCOPED_TRACE(dest);
        // refused at the commit, or at once for a descriptor's entry, which is written directly
        EXPECT_EQ(thrown([&] {
                      vlx_dest_file target(dest, src);
                      vlxtest::spit(target.path(), "document");
                      target.commit();
                  }),
                  (Thrown{"Destination name should differ from the source name.", 1}));
        EXPECT_EQ(vlxtest::slurp(src), "source");
        EXPECT_EQ(vlxtest::names_starting(dir.path, ""), (std::vector<std::string>{"hard.pdf", "src.pdf"}));
    }
    close(fd);
}

TEST_F(Run, NamesAreRequiredBeforeTheRunReportsAnything)
{
    job.dest.clear();
    EXPECT_EQ(thrown([&] { job.run(); }), vlxtest::assertion("vlx_conv", 209));
    EXPECT_EQ(last_handled_error, "");
}

// No console option selects framed blocks: the wizard's job takes them from the settings store.
TEST_F(JobTest, FramedBlocksBreakByNaturalWidthAndKeepTheirPicturesInLibreOffice)
{
    ASSERT_NO_FATAL_FAILURE(store({{"noframe_mode", 0}, {"physLayout_mode", 0}}));
    // Courier 20 pt, 12 pt a character: each block is 360 wide, its frame 378. The line of 20 Cs
    // measures 240 without a trailing space and 252 with one; the next line's first word 132.
    // 240 + 132 < 378: that word would have fitted, so the Cs ended their paragraph. After 21 Cs
    // (252 + 132 > 378) the Ds go on in the same paragraph.
    vlxtest::TempDir dir{"vlxframed"};
    vlxtest::PdfWriter w;
    const std::string cs[] = {std::string(20, 'C'), std::string(21, 'C')};
    for (const std::string& c : cs) {
        const std::string rows[] = {std::string(30, 'A'), std::string(20, 'B'), c, "DDDDDDDDDDD EE"};
        vlxtest::PdfPage& p = w.add_page();
        for (int i = 0; i < 4; ++i)
            p.text(72, 700 - 24 * i, rows[i], "Courier", 20);
        p.fill_rect(300, 300, 100, 100, {0, 0.5, 1});
    }
    error_handler handler;
    vellix_convertor job;
    ASSERT_TRUE(job.convert_graphics && !job.noframe_mode && !job.physLayout_mode);
    job.src = dir / "framed.pdf";
    w.save(job.src);
    job.dest = dir / "framed.doc";
    job.run();
    ASSERT_TRUE(job.run_done) << last_handled_error;
    const std::string rtf = vlxtest::slurp(job.dest);
    // Each page picture has a body paragraph of its own to anchor in, as in exact mode.
    const std::string anchored = std::string(VLX_PICTURE_TAIL) + "\\pard\\plain\\fs2\\par\r\n";
    EXPECT_EQ(vlxtest::count_of(rtf, anchored), 2u);
    EXPECT_NE(rtf.find("\\li-5\\ri-15\\sl-"), std::string::npos) << "framed blocks: " << rtf;
    size_t from = 0;
    for (const std::string& c : cs) {
        size_t at = rtf.find(c + " ", from), d = rtf.find("DDDDDDDDDDD", at);
        ASSERT_TRUE(at != std::string::npos && d != std::string::npos) << rtf;
        EXPECT_EQ(rtf.substr(at, d - at).find("\\par") != std::string::npos, c.size() == 20) << rtf.substr(at, d - at);
        from = d;
    }
    vlxtest::TempDir out{"vlxframedout"};
    ASSERT_EQ(vlxtest::lo_convert({job.dest}, "pdf", out.path, out.path), "");
    const std::string images = vlxtest::command_output("pdfimages -list '" + out / "framed.pdf" + "' | tail -n +3");
    EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << "one picture a page in LibreOffice:\n" << images;
    // The wizard converts under the environment's locale (Qt takes it): a decimal comma changes nothing.
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(setlocale(LC_ALL, locale), nullptr) << "the locale is missing: scripts/deps makes it";
        job.dest = dir / (std::string(locale) + ".doc");
        job.current_page = 0;
        job.run();
        setlocale(LC_ALL, "C");
        EXPECT_TRUE(vlxtest::slurp(job.dest) == rtf) << "not the document of the C locale";
    }
}

} // namespace
