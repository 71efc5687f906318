// VLXRUN seen from outside: messages, exit statuses and the files it writes. What the document
// holds is checked in tests/e2e.
#include "console.h"
#include "scoped_env.h"
#include "tk_except.h"
#include "vlx_testsupport.h"
#include "vlxrun_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <linux/fs.h>
#include <sstream>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace {

// What a run that fails needs in its work folder, "{dir}" standing for that folder in the names
// and texts of a row.
using Make = std::function<void(const vlxtest::TempDir&)>;

std::string expand(std::string text, const std::string& dir)
{
    for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at))
        text.replace(at, 5, dir);
    return text;
}

Make file(const std::string& name, const std::string& text, mode_t mode = 0644)
{
    return [=](const vlxtest::TempDir& d) {
        vlxtest::spit(d / name, expand(text, d.path));
        ASSERT_EQ(chmod((d / name).c_str(), mode), 0);
    };
}

Make fifo(const std::string& name, mode_t mode = 0600)
{
    return [=](const vlxtest::TempDir& d) {
        ASSERT_TRUE(mkfifo((d / name).c_str(), 0600) == 0 && chmod((d / name).c_str(), mode) == 0);
    };
}

Make link_to(const std::string& name, const std::string& target)
{
    return [=](const vlxtest::TempDir& d) { ASSERT_EQ(symlink(target.c_str(), (d / name).c_str()), 0); };
}

Make encrypted(const std::string& name, vlxtest::Crypt kind)
{
    return [=](const vlxtest::TempDir& d) {
        ASSERT_TRUE(vlxtest::qpdf_encrypt(d / "report.pdf", d / name, kind, "user", "owner"));
    };
}

// A row of FailuresExitWithTheirMessages: the run's arguments, its standard output and error, the
// files it needs, its environment, whether another user runs it, its exit status and the document
// a run that passes makes.
struct Failure {
    const char* name;
    std::vector<std::string> args;
    std::string out, err;
    std::vector<Make> make = {};
    std::map<std::string, std::string> env = {};
    bool as_user = false;
    int status = 255;
    std::string made = "";
};

void PrintTo(const Failure& row, std::ostream* os)
{
    *os << row.name;
}

// The file's inode number, 0 when there is none.
ino_t inode(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Every file below folder, links not followed: what a plain file holds, where a link leads, or its
// type.
std::map<std::string, std::string> files_below(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = e.path().string().substr(folder.size());
        if (e.is_symlink())
            files[name] = "link to " + std::filesystem::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            files[name] = std::to_string(std::hash<std::string>{}(vlxtest::slurp(e.path()))) + " (hash)";
        else
            files[name] = e.is_directory() ? "folder" : e.is_fifo() ? "FIFO" : "other";
    }
    return files;
}

class Vlxrun : public vlxtest::VlxrunTest, public ::testing::WithParamInterface<Failure> {
protected:
    Vlxrun()
    {
        vlxtest::PdfWriter w;
        w.add_page().text(72, 700, "First page text");
        w.add_page().text(72, 700, "Second page text", "Times-Roman");
        w.save(src);
    }
    std::string src = dir / "report.pdf";

    // The document a run with args makes in dir/name; args name the source.
    std::string document(const std::string& name, std::vector<std::string> args = {"--src=report.pdf"})
    {
        args.push_back("--dest=" + name);
        const vlxtest::proc_result r = run(args);
        const std::string doc = vlxtest::slurp(dir / name);
        EXPECT_TRUE(r.status == 0 && doc.rfind("{\\rtf", 0) == 0) << r.describe() << doc.substr(0, 100);
        return doc;
    }

    // The rows of WritableFileThatCannotBeReplacedIsOverwrittenInPlace.
    void expect_overwritten_in_place(mode_t folder_mode, mode_t file_mode, const vlxtest::OtherUser* user,
                                     bool no_fallocate = false,
                                     const std::function<void(const std::string&)>& prepare = [](const std::string&) {});
};

TEST(VlxrunUsage, TextIsExact)
{
    std::string u = usage_text();
    EXPECT_EQ(u.rfind("VLXRUN v4.1\nUsage: VLXRUN OPTIONS\n\n   --dest=", 0), 0u);
    EXPECT_NE(u.find("   1) The default mode is 'preserve text flow'. You can change it \n"), std::string::npos);
    const std::string last = "\n      quotes (for example --dest=\"/home/me/my documents/my report.doc\")";
    EXPECT_EQ(u.rfind(last), u.size() - last.size());
}

std::vector<Failure> failures()
{
    const std::string usage = usage_text() + "\n", src = "--src={dir}/report.pdf", keep = "--dest=keep.doc";
    const std::string no_src = "Source file does not exist.\nPlease verify the correct file name was given.\n";
    const std::string no_profile = "Error:\nProfile does not exist. Please verify the correct path/name was given.\n";
    const std::string cannot_read = "Error:\nThe program cannot read PDF document. It might be corrupted or "
                                    "does not comply with Adobe PDF format.\n";
    const std::string log_clash =
        "Error:\nLogfile name should differ from the source, destination and profile names.\n";
    const std::string password = "Error:\nIncorrect password\n", invalid_range = "Error:\nInvalid page range\n";
    const std::string read_only = "Error:\nDestination name specifies an existing read-only file.\n";
    const std::string same = "Error:\nDestination name should differ from the source name.\n";
    const Make kept = file("keep.doc", "keep");
    const auto profile = [](const std::string& name, const std::string& lines) {
        return file(name, "[Generic settings]\r\n" + lines);
    };
    return {
        {"NoOption", {}, "", usage},
        {"Help", {"--help"}, "", usage},
        {"StrayArgument", {src, "stray"}, "", usage},
        {"UnknownMode", {"--mode=3"}, "", usage},
        {"UnknownOption", {"--unknown"}, "", usage},
        {"EightArguments", {"a", "b", "c", "d", "e", "f", "g", "h"}, "", usage},
        // seven options are the most a command line may hold
        {"SevenOptions", {src, "--dest=seven.doc", "--pages=2", "--mode=2", "--tab", "--no_crlf", "--silent"}, "", "",
         {}, {}, false, 0, "seven.doc"},
        {"NoSource", {"--tab"}, "", "You should specify source file\n"},
        {"MissingSource", {"--src=missing.pdf"}, "", no_src},
        // option errors come before the source is examined
        {"OptionErrorBeforeTheSource", {"--src=missing.pdf", "--pages=5-5"}, invalid_range, ""},
        {"SilentOptionError", {"--silent", "--src=missing.pdf", "--pages=5-5"}, "", ""},
        {"MissingProfile", {src, "--profile=none.vlx"}, no_profile, ""},
        // refused at once, not read for ever
        {"FifoProfile", {src, "--profile=fifo.vlx"}, no_profile, "", {fifo("fifo.vlx")}},
        // refused whole: neither its log file nor its destination (standard output) is taken
        {"RefusedProfile", {src, "--profile=refused.vlx"}, invalid_range, "",
         {profile("refused.vlx", "dest=-\r\nlogfile=refused.log\r\npages=zz\r\n")}},
        {"JunkSource", {"--src=junk.pdf"}, cannot_read, "", {file("junk.pdf", "this is not a PDF")}},
        {"FifoSource", {"--src=fifo.pdf", keep}, cannot_read, "", {fifo("fifo.pdf"), kept}},
        {"SocketSource", {"--src=socket.pdf", keep}, cannot_read, "",
         {kept, [](const vlxtest::TempDir& d) {
              const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
              sockaddr_un addr{};
              addr.sun_family = AF_UNIX;
              std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", (d / "socket.pdf").c_str());
              ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
              close(sock);
          }}},
        // the log file waits for the names given after the profile
        {"LogFileNamingTheSourceThroughALink", {"--profile=log-src.vlx", src, keep}, log_clash, "",
         {kept, link_to("alias.pdf", "report.pdf"), profile("log-src.vlx", "logfile={dir}/./alias.pdf\r\n")}},
        {"LogFileNamingTheProfile", {"--profile=log-self.vlx", src, keep}, log_clash, "",
         {kept, profile("log-self.vlx", "logfile=log-self.vlx\r\n")}},
        // the same new file through a linked folder
        {"LogFileNamingTheDestinationThroughALinkedFolder", {"--profile=log-link.vlx", src, "--dest={dir}/real/out.doc"},
         log_clash, "",
         {[](const vlxtest::TempDir& d) { ASSERT_EQ(mkdir((d / "real").c_str(), 0700), 0); }, link_to("link", "real"),
          profile("log-link.vlx", "logfile={dir}/link/out.doc\r\n")}},
        {"LogFileNamingTheDestinationMadeFromTheSource", {"--profile=log-doc.vlx", src}, log_clash, "",
         {profile("log-doc.vlx", "logfile=report.doc\r\n")}},
        {"LongWrongPassword", {"--src=aes256.pdf", "--pswd=" + std::string(1000, 'x'), keep}, password, "",
         {kept, encrypted("aes256.pdf", vlxtest::Crypt::aes_256)}},
        {"NoPassword", {"--src=aes256.pdf", keep}, password, "", {kept, encrypted("aes256.pdf", vlxtest::Crypt::aes_256)}},
        {"NoListedPageInTheDocument", {src, "--pages=5-9", keep},
         "Error:\nNone of the selected pages is in the document.\n", "", {kept}},
        // no temporary name: the system's own text
        {"MissingTemporaryFolder", {src, keep}, "Error:\nNo such file or directory\n", "", {kept},
         {{"TMPDIR", "{dir}/none"}}},
        // the password is checked before the destination
        {"PasswordBeforeTheDestination", {"--src=enc.pdf", "--pswd=wrong", "--dest=no/such/out.doc"}, password, "",
         {encrypted("enc.pdf", vlxtest::Crypt::aes_128)}},
        // with the document bound for standard output, whatever its name, messages keep off it
        {"MessageOffStandardOutput", {"--src=enc.pdf", "--pswd=wrong", "--dest=/dev/stdout"}, "", password,
         {encrypted("enc.pdf", vlxtest::Crypt::aes_128)}},
        {"DestinationIsAFolder", {src, "--dest={dir}"}, "Error:\nDestination name should specify a file, not folder.\n",
         ""},
        {"MissingDestinationFolder", {src, "--dest=no/such/out.doc"},
         "Error:\nDestination path does not exist. Please verify the correct path was given.\n", ""},
        {"ReadOnlyDestination", {src, "--dest=ro.doc"}, read_only, "", {file("ro.doc", "keep", 0444)}},
        // refused unopened: opening a FIFO to write waits for a reader, and the run's time limit would
        // end it. Root's 0644 FIFO to nobody; without root, one of ours that only its group may write.
        {"ReadOnlyFifoDestination", {src, "--dest=ro-fifo.doc"}, read_only, "",
         {fifo("ro-fifo.doc", geteuid() == 0 ? 0644 : 0464)}, {}, true},
        // a loop of links leads to no file; replacing it would lose both links
        {"LinkLoopDestination", {src, "--dest=la.doc"}, "Error:\nCannot open destination file\n", "",
         {link_to("la.doc", "lb.doc"), link_to("lb.doc", "la.doc")}},
        {"DestinationIsTheSource", {src, "--dest={dir}/report.pdf"}, same, ""},
        // a source found in another letter case is the file every check sees
        {"SourceInAnotherLetterCase", {"--src=REPORT.PDF", "--dest=report.pdf"}, same, ""},
        // runs that pass: no destination given, the source's name with ".doc", also when found as report.pdf
        {"DefaultDestinationIsTheSourceWithDoc", {"--src=report.pdf"}, "", "", {}, {}, false, 0, "report.doc"},
        {"DefaultDestinationOfASourceInAnotherLetterCase", {"--src=Report.pdf"}, "", "", {}, {}, false, 0, "report.doc"},
    };
}

// Each run ends with its message and exit status and changes no file: the source, an existing
// document, the profile and a log file stay as they were, and no file is made but the document of a
// run that passes.
TEST_P(Vlxrun, FailuresExitWithTheirMessages)
{
    const Failure& row = GetParam();
    for (const Make& make : row.make)
        ASSERT_NO_FATAL_FAILURE(make(dir));
    std::vector<std::string> args;
    for (const std::string& a : row.args)
        args.push_back(expand(a, dir.path));
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : row.env)
        env[name] = expand(value, dir.path);
    const std::map<std::string, std::string> before = files_below(dir.path);
    vlxtest::proc_result got;
    if (row.as_user) {
        vlxtest::OtherUser user;
        ASSERT_TRUE(user.ok) << user.why;
        ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
        ASSERT_EQ(chmod(src.c_str(), 0644), 0);
        got = run_as(user, args, env);
    } else {
        got = run(args, env);
    }
    EXPECT_EQ(got.status, row.status);
    EXPECT_EQ(got.out, row.out);
    EXPECT_EQ(got.err, row.err);
    std::map<std::string, std::string> after = files_below(dir.path);
    if (!row.made.empty()) {
        const std::string doc = vlxtest::slurp(dir / row.made);
        EXPECT_TRUE(doc.rfind("{\\rtf", 0) == 0 && vlxtest::rtf_braces_ok(doc)) << doc.substr(0, 100);
        EXPECT_NE(doc.find("Second page text"), std::string::npos);
        after.erase("/" + row.made);
    }
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(, Vlxrun, ::testing::ValuesIn(failures()),
                         [](const ::testing::TestParamInfo<Failure>& row) { return row.param.name; });

// A standard stream closed at start is no way to the source: the program opens none of the stream
// numbers for its files, so a name of the stream finds no file and is refused before anything is
// written.
TEST_F(Vlxrun, ClosedStandardStreamIsNeverTheDestination)
{
    const std::string source = vlxtest::slurp(src);
    const std::string refused = "Error:\nCannot open destination file\n";
    // {destination, redirection, the message on standard error (else on standard output)}
    const struct {
        const char* dest;
        const char* redirect;
        bool on_stderr;
    } rows[] = {
        {"/dev/stdout", ">&-", true},          {"/dev/fd/1", ">&-", true},  {"/proc/self/fd/1", ">&-", true},
        {"/proc/thread-self/fd/1", ">&-", true}, {"-", ">&-", true},       {"/dev/stderr", "2>&-", false},
        {"/dev/fd/2", "2>&-", false},          {"/proc/self/fd/2", "2>&-", false}, {"/dev/stdin", "<&-", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.dest) + " " + r.redirect);
        vlxtest::spit(dir / "src.pdf", source);
        const vlxtest::proc_result got = shell(std::string("v --src=src.pdf --dest=\"$1\" ") + r.redirect, {r.dest});
        EXPECT_EQ(got.status, 255) << got.describe();
        EXPECT_EQ(r.on_stderr ? got.err : got.out, refused);
        EXPECT_EQ(r.on_stderr ? got.out : got.err, "");
        EXPECT_TRUE(vlxtest::slurp(dir / "src.pdf") == source) << "the source was changed";
        EXPECT_EQ(vlxtest::names_starting(dir.path, ""), (std::vector<std::string>{"report.pdf", "src.pdf"}));
    }
}

// Any name of the file open on standard output is standard output, as "-" is: the document goes
// through the stream as it was opened, and the program's own lines go to standard error.
TEST_F(Vlxrun, DestinationThatIsStandardOutputIsWrittenThroughIt)
{
    const std::string plain = document("plain.doc"), text = document("text.doc", {"--src=report.pdf", "--no_graph"});
    const std::string graphics_off = "Graphics is OFF\nGraphics is OFF\n"; // one line a page
    // {destination, how standard output is opened, --no_graph}: a pipe, a file it appends to, the
    // destination's own name; a file is written through the stream, never replaced
    const struct {
        const char *dest, *redirect;
        bool text;
    } rows[] = {{"-", "| cat >out.doc", true},          {"/dev/stdout", "| cat >out.doc", true},
                {"/dev/fd/1", "| cat >out.doc", true},  {"/proc/self/fd/1", "| cat >out.doc", true},
                {"/dev/stdout", ">>out.doc", false},   {"out.doc", ">out.doc", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.dest) + " " + row.redirect);
        vlxtest::spit(dir / "out.doc", "old document\n");
        const ino_t before = inode(dir / "out.doc");
        const vlxtest::proc_result r =
            shell(std::string("v --src=report.pdf --dest=\"$1\" ") + (row.text ? "--no_graph " : "") + row.redirect, {row.dest});
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_EQ(r.err, row.text ? graphics_off : "");
        const std::string got = vlxtest::slurp(dir / "out.doc");
        EXPECT_TRUE(got == (row.text ? text : "old document\n" + plain)) << got.substr(0, 100);
        EXPECT_EQ(inode(dir / "out.doc"), before);
    }
    EXPECT_EQ(vlxtest::names_starting(dir.path, ""),
              (std::vector<std::string>{"out.doc", "plain.doc", "report.pdf", "text.doc"}));
    // without a temporary folder the first page fails: the document's head has gone out, closed
    const vlxtest::proc_result cut = run({"--src=report.pdf", "--dest=-"}, {{"TMPDIR", dir / "none"}});
    EXPECT_EQ(cut.status, 255);
    EXPECT_EQ(cut.err, "Error:\nNo such file or directory\n");
    const std::string head = cut.out.substr(0, cut.out.rfind("}\r\n"));
    EXPECT_TRUE(head.size() + 3 == cut.out.size() && head.size() < plain.size() && plain.rfind(head, 0) == 0)
        << cut.out.substr(0, 600);

    // a profile's log file that is that stream would be emptied and mixed into the document
    vlxtest::spit(dir / "log.vlx", "[Generic settings]\r\nlogfile=out.log\r\n");
    vlxtest::spit(dir / "out.log", "keep");
    const vlxtest::proc_result r = shell("v --profile=log.vlx --src=report.pdf --dest=\"$1\" >>out.log", {"-"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "Error:\nLogfile name should differ from the source, destination and profile names.\n");
    EXPECT_EQ(vlxtest::slurp(dir / "out.log"), "keep");
}

// Standard output opened on the source, under any of its names, is refused as a destination naming
// the source is, "-" included, before anything is written.
TEST_F(Vlxrun, StandardOutputOnTheSourceIsRefused)
{
    const std::string source = vlxtest::slurp(src);
    for (const char* script : {"v --src=s.pdf --dest=- 1<>s.pdf", "v --src=s.pdf --dest=- >>s.pdf",
                               "v --src=s.pdf --dest=- >>h.pdf", "v --src=/dev/stdin --dest=- <s.pdf 1<>s.pdf",
                               "v --src=s.pdf --dest=/dev/stdout >>s.pdf"}) {
        SCOPED_TRACE(script);
        std::remove((dir / "h.pdf").c_str());
        vlxtest::spit(dir / "s.pdf", source);
        ASSERT_EQ(link((dir / "s.pdf").c_str(), (dir / "h.pdf").c_str()), 0);
        const vlxtest::proc_result r = shell(script);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.err, "Error:\nDestination name should differ from the source name.\n");
        EXPECT_TRUE(vlxtest::slurp(dir / "s.pdf") == source) << "the source was changed";
    }
    EXPECT_EQ(vlxtest::names_starting(dir.path, ""), (std::vector<std::string>{"h.pdf", "report.pdf", "s.pdf"}));
}

// A name of one of the run's own descriptors is written through it, not through the name its link
// shows: for a deleted file that is a new file "del.doc (deleted)", and the descriptor gets nothing.
TEST_F(Vlxrun, DestinationNamingADescriptorIsWrittenThroughIt)
{
    const std::string plain = document("plain.doc");
    for (const char* dest : {"/dev/fd/3", "/proc/self/fd/3", "/proc/thread-self/fd/3"}) {
        SCOPED_TRACE(dest);
        const vlxtest::proc_result r =
            shell("exec 3<>del.doc; rm del.doc; v --src=report.pdf --dest=\"$1\"; s=$?; cat <&3 >got.doc; exit $s", {dest});
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_TRUE(vlxtest::slurp(dir / "got.doc") == plain) << vlxtest::slurp(dir / "got.doc").substr(0, 100);
        EXPECT_EQ(vlxtest::names_starting(dir.path, ""),
                  (std::vector<std::string>{"got.doc", "plain.doc", "report.pdf"}));
        vlxtest::remove_names_starting(dir.path, "del.doc");
    }

    // A memfd, whose link shows "/memfd:NAME (deleted)": run as a user whom the root folder stops, so
    // a run that took that name makes no file there.
    vlxtest::OtherUser user;
    ASSERT_TRUE(user.ok) << user.why;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(src.c_str(), 0644), 0);
    const int mem = memfd_create("vlx-dest", 0); // handed on to the run
    ASSERT_GE(mem, 0);
    const vlxtest::proc_result r = run_as(user, {"--src=report.pdf", "--dest=/dev/fd/" + std::to_string(mem)});
    EXPECT_EQ(r.status, 0) << r.describe();
    std::string got(plain.size() + 1, '\0');
    got.resize(size_t(std::max<ssize_t>(0, pread(mem, got.data(), got.size(), 0))));
    close(mem);
    EXPECT_TRUE(got == plain) << got.substr(0, 100);
}

// An environment that adds options to AddressSanitizer's (a build without it ignores them).
std::map<std::string, std::string> asan_options(const std::string& options)
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {{"ASAN_OPTIONS", std::string(asan ? asan : "") + options}};
}

// A profile of any size is read in the same little memory, its first line over the limit ending
// the run at once. Under AddressSanitizer, which reserves far more address space than any limit
// on it would let through, the limit is its own on mapped memory.
TEST_F(Vlxrun, HugeProfileEndsAtItsFirstLongLineUnderAMemoryLimit)
{
#if defined(__SANITIZE_ADDRESS__)
    const std::vector<std::string> prefix;
#else
    const std::vector<std::string> prefix = {"prlimit", "--as=" + std::to_string(1LL << 30), "--"};
#endif
    // 22 MB of short lines, each a key of its own: only the keys the settings read are kept
    const std::string head = "[Generic settings]\r\nmode=1\r\n";
    std::string many = head;
    char line[16];
    for (int i = 0; i < 2000000; ++i)
        many.append(line, std::snprintf(line, sizeof line, "k%07d=v\n", i));
    // {profile, its size}: the limit lets an ordinary run through; sparse, a valid first line, then
    // 1 or 4 GiB of NUL bytes without a line end
    const std::pair<const std::string&, long long> rows[] = {{head, 0}, {many, 0}, {head, 1LL << 30}, {head, (4LL << 30) + 1}};
    for (const auto& [text, size] : rows) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes, " + std::to_string(size));
        vlxtest::spit(dir / "p.vlx", text);
        ASSERT_TRUE(size == 0 || truncate((dir / "p.vlx").c_str(), size) == 0);
        const vlxtest::proc_result r =
            run({"--profile=p.vlx", "--src=" + src, "--dest=out.doc"}, asan_options(":mmap_limit_mb=256"), prefix);
        EXPECT_EQ(r.status, size ? 255 : 0) << r.describe();
        EXPECT_EQ(r.out, size ? "Internal error: " + tk_mail_assertion::make_message("..\\TK/tk_prof", 109) + "\n" : "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(std::filesystem::exists(dir / "out.doc"), !size);
        std::remove((dir / "out.doc").c_str());
    }
}

TEST_F(Vlxrun, SignalDuringARunLeavesTheOldDocumentAndNoTemporaryFile)
{
    vlxtest::write_long_pdf(dir / "long.pdf");
    ASSERT_EQ(symlink("real.doc", (dir / "link.doc").c_str()), 0);
    // {destination, the file holding the old document, its text, signal}: every signal whose default
    // ends the process, the faults sent from outside included; behind a link the document too goes to
    // a temporary file, never into the linked file as it is written
    struct row_t {
        const char *dest, *holder, *old;
        int sig;
    };
    std::vector<row_t> rows;
    for (int sig : vlxtest::ending_signals())
        rows.push_back({"out.doc", "out.doc", "old document", sig});
    rows.push_back({"link.doc", "real.doc", "OLD DOCUMENT", SIGTERM});
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.dest) + " " + strsignal(row.sig));
        vlxtest::spit(dir / row.holder, row.old);
        const vlxtest::SignalledRun r = vlxtest::signal_while_writing(
            vlxtest::vlxrun_path(), {"--src=" + dir / "long.pdf", "--dest=" + dir / row.dest}, dir.path, tmp.path, row.sig);
        ASSERT_GT(r.pid, 0);
        ASSERT_TRUE(r.reaped);
        EXPECT_TRUE(r.seen) << "no page picture seen: " << vlxtest::slurp(dir / "stderr");
        EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == row.sig) << r.status;
        const std::string held = vlxtest::slurp(dir / row.holder);
        EXPECT_TRUE(held == row.old) << held.size() << " bytes: " << held.substr(0, 60);
        EXPECT_TRUE(vlxtest::no_temporary_file(dir.path, tmp.path));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.doc"));
    // one the parent ignores stays ignored (nohup): the run goes on to its end
    const vlxtest::SignalledRun r = vlxtest::signal_while_writing(vlxtest::vlxrun_path(),
        {"--src=" + dir / "long.pdf", "--dest=" + dir / "out.doc"}, dir.path, tmp.path, SIGUSR1, {SIGUSR1});
    ASSERT_TRUE(r.reaped);
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
    EXPECT_EQ(vlxtest::slurp(dir / "out.doc").rfind("{\\rtf", 0), 0u);
    EXPECT_TRUE(vlxtest::no_temporary_file(dir.path, tmp.path));
}

// A stack overflow ends the run by SIGSEGV all the same, its files removed by a handler that runs on
// an alternate stack. AddressSanitizer keeps one of its own unless told not to.
TEST_F(Vlxrun, StackOverflowLeavesNoTemporaryFile)
{
    const vlxtest::proc_result r = run({"--src=" + src, "--dest=out.doc"}, asan_options(":use_sigaltstack=0"),
                                       {"prlimit", "--stack=65536", "--core=0", "--"});
    EXPECT_EQ(r.status, 128 + SIGSEGV) << r.describe();
}

// A closed pipe and the file-size limit fail a write like any other cause: the run reports it and
// ends with -1, removing its temporary files and keeping the old document.
TEST_F(Vlxrun, WriteOntoAClosedPipeOrPastTheSizeLimitIsAnError)
{
    vlxtest::write_long_pdf(dir / "long.pdf", 20);
    const std::string plain = document("plain.doc", {"--src=long.pdf"});
    // the reader is gone long before the document's end: more than a pipe holds
    const vlxtest::proc_result piped =
        shell("{ v --src=long.pdf --dest=- 2>err.txt; echo $? >status.txt; } | head -c 100 >head.txt");
    EXPECT_EQ(piped.status, 0) << piped.describe();
    EXPECT_EQ(vlxtest::slurp(dir / "status.txt"), "255\n");
    EXPECT_EQ(vlxtest::slurp(dir / "err.txt"), "Error:\nBroken pipe\n");
    EXPECT_EQ(vlxtest::slurp(dir / "head.txt").rfind("{\\rtf", 0), 0u);
    // limits in the first page's picture, in later pages, at the last byte, and one the document fits
    const size_t n = plain.size();
    for (size_t limit : {size_t(4000), size_t(51200), n / 4, n / 2, n - 1, n}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        vlxtest::spit(dir / "out.doc", "old document");
        const vlxtest::proc_result r =
            run({"--src=long.pdf", "--dest=out.doc"}, {}, {"prlimit", "--fsize=" + std::to_string(limit), "--"});
        EXPECT_EQ(r.status, limit < n ? 255 : 0);
        EXPECT_EQ(r.out + r.err, limit < n ? "Error:\nFile too large\n" : "");
        EXPECT_TRUE(vlxtest::slurp(dir / "out.doc") == (limit < n ? "old document" : plain));
    }
    EXPECT_EQ(vlxtest::names_starting(dir.path, ""),
              (std::vector<std::string>{"err.txt", "head.txt", "long.pdf", "out.doc", "plain.doc", "report.pdf",
                                        "status.txt"}));
}

// A FIFO whose reader stops at its first end-of-file, as cat does, gets exactly the bytes of a plain
// file and stays a FIFO; a pipe as standard output is in DestinationThatIsStandardOutputIsWrittenThroughIt.
TEST_F(Vlxrun, FifoAndPipeDestinationsGetTheBytesOfAPlainFile)
{
    const std::string plain = document("plain.doc");

    ASSERT_EQ(mkfifo((dir / "pipe.doc").c_str(), 0600), 0);
    const int cat = vlxtest::start_program("/bin/cat", {dir / "pipe.doc"}, dir.path, tmp.path);
    ASSERT_GT(cat, 0);
    // cat waits in its open first: a check that opened and closed the FIFO would end it at once
    const std::string wchan = "/proc/" + std::to_string(cat) + "/wchan";
    int cat_status = 0;
    bool waiting = false;
    if (!vlxtest::wait_until([&] { return (waiting = vlxtest::slurp(wchan) == "wait_for_partner") ||
                                          waitpid(cat, &cat_status, WNOHANG) == cat; }, 60))
        vlxtest::wait_for_end(cat, 0, &cat_status);
    ASSERT_TRUE(waiting) << "cat did not wait in its open for a writer: " << cat_status;
    const vlxtest::proc_result fifo = run({"--src=report.pdf", "--dest=pipe.doc"});
    EXPECT_EQ(fifo.status, 0) << fifo.describe();
    // cat ends by itself once it has copied the last bytes
    ASSERT_TRUE(vlxtest::wait_for_end(cat, 60, &cat_status)) << "cat did not end";
    EXPECT_TRUE(WIFEXITED(cat_status) && WEXITSTATUS(cat_status) == 0) << cat_status;
    const std::string got = vlxtest::slurp(dir / "stdout");
    EXPECT_TRUE(got == plain) << got.size() << " bytes, not " << plain.size();
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(dir / "pipe.doc"))) << "the FIFO was replaced";
}

// Without room for the new document a run ends with the system's text, keeps the old document
// byte for byte and leaves no temporary file, and it ends at the page that found the disk full.
TEST_F(Vlxrun, FullFileSystemEndsTheRunWhereItFillsAndKeepsTheOldDocument)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a small tmpfs, and mounting one needs root";
    const std::string no_space = "Error:\nNo space left on device\n";
    const std::string plain = document("plain.doc");
    const size_t doc = (plain.size() + 4095) / 4096; // the tmpfs pages it takes

    // In place: both names of a hard-linked "OLD" (one page), the temporary file beside them. The
    // copy needs doc - 1 pages more than the doc + 1 in use, so it fits from 2 x doc pages on; where
    // the file system has no fallocate too.
    const std::pair<size_t, bool> in_place[] = {
        {2 * doc - 1, false}, {2 * doc, false}, {2 * doc + 1, false}, {2 * doc - 1, true}, {2 * doc, true}};
    for (const auto& [pages, no_fallocate] : in_place) {
        SCOPED_TRACE(std::to_string(pages) + " pages for a document of " + std::to_string(doc) +
                     (no_fallocate ? ", no fallocate" : ""));
        const bool fits = pages >= 2 * doc;
        vlxtest::TmpfsMount fs("vlxfull", pages * 4096);
        ASSERT_NE(fs.path, "") << fs.why_not;
        vlxtest::spit(fs / "a.doc", "OLD");
        ASSERT_EQ(link((fs / "a.doc").c_str(), (fs / "b.doc").c_str()), 0);
        const std::vector<std::string> args = {"--src=report.pdf", "--dest=" + fs / "a.doc"};
        const vlxtest::proc_result got = no_fallocate ? run_without_fallocate(args) : run(args);
        EXPECT_EQ(got.status, fits ? 0 : 255);
        EXPECT_EQ(got.out + got.err, fits ? "" : no_space);
        const std::string want = fits ? plain : "OLD";
        EXPECT_TRUE(vlxtest::slurp(fs / "a.doc") == want) << vlxtest::slurp(fs / "a.doc").size() << " bytes";
        EXPECT_TRUE(vlxtest::slurp(fs / "b.doc") == want) << vlxtest::slurp(fs / "b.doc").size() << " bytes";
        EXPECT_EQ(vlxtest::names_starting(fs.path, ""), (std::vector<std::string>{"a.doc", "b.doc"}));
    }

    // Page by page: each page says "Graphics is OFF" before it is written. Room for a quarter of
    // the document: the run ends near there, not after the last page.
    const int count = 60;
    vlxtest::PdfWriter w;
    for (int i = 0; i < count; ++i) {
        vlxtest::PdfPage& p = w.add_page();
        for (int line = 0; line < 40; ++line)
            p.text(72, 740 - 16 * line, "Page " + std::to_string(i + 1) + ", line " + std::to_string(line + 1) +
                                            ": words enough to make the document long.");
    }
    w.save(dir / "long.pdf");
    const size_t long_size = document("long.doc", {"--src=long.pdf", "--no_graph"}).size();
    {
        vlxtest::TmpfsMount fs("vlxfull", (1 + (long_size / 4 + 4095) / 4096) * 4096);
        ASSERT_NE(fs.path, "") << fs.why_not;
        vlxtest::spit(fs / "out.doc", "OLD");
        const vlxtest::proc_result got =
            run({"--src=long.pdf", "--dest=" + fs / "out.doc", "--no_graph"});
        const size_t pages = vlxtest::count_of(got.out, "Graphics is OFF\n");
        EXPECT_EQ(got.status, 255);
        EXPECT_EQ(got.out.substr(got.out.size() - std::min(got.out.size(), no_space.size())), no_space);
        EXPECT_GE(pages, size_t(count / 4 - 3)) << got.out;
        EXPECT_LE(pages, size_t(count / 4 + 3)) << got.out;
        EXPECT_EQ(vlxtest::slurp(fs / "out.doc"), "OLD");
        EXPECT_EQ(vlxtest::names_starting(fs.path, ""), std::vector<std::string>{"out.doc"});
    }

    // A page picture that does not fit the temporary folder.
    vlxtest::TmpfsMount small("vlxfull", 4 * 4096);
    ASSERT_NE(small.path, "") << small.why_not;
    vlxtest::spit(dir / "keep.doc", "OLD");
    const vlxtest::proc_result got = run({"--src=report.pdf", "--dest=keep.doc"}, {{"TMPDIR", small.path}});
    EXPECT_EQ(got.status, 255);
    EXPECT_EQ(got.out + got.err, no_space);
    EXPECT_EQ(vlxtest::slurp(dir / "keep.doc"), "OLD");
    EXPECT_TRUE(vlxtest::no_temporary_file(dir.path, small.path));
}

// Waits (60 s at most) until /proc/locks lists the process waiting for a flock, true then, or until
// it ends, false then with its wait status.
bool waits_for_flock(int pid, int* status)
{
    bool waits = false;
    vlxtest::wait_until([&] {
        std::istringstream locks(vlxtest::slurp("/proc/locks"));
        for (std::string line; !waits && std::getline(locks, line);) {
            // "1: -> FLOCK  ADVISORY  WRITE 31315 fe:00:10955390 0 EOF"
            std::istringstream words(line);
            std::string n, arrow, kind, advisory, how, holder;
            words >> n >> arrow >> kind >> advisory >> how >> holder;
            waits = arrow == "->" && kind == "FLOCK" && holder == std::to_string(pid);
        }
        return waits || waitpid(pid, status, WNOHANG) == pid;
    }, 60);
    return waits;
}

// A run that overwrites a hard-linked document in place waits for the lock of another writer of it
// (here the test, holding it as a run in the middle of its copy would) before any byte changes; a
// signal during the wait ends the run by that signal, the old document whole and no temporary file
// left, and once the lock is let go the run puts its own whole document in place.
TEST_F(Vlxrun, InPlaceCopyWaitsForAnotherWritersLockAndASignalStillEndsIt)
{
    const std::string plain = document("plain.doc");
    const std::string dest = dir / "a.doc";
    vlxtest::spit(dest, "OLD");
    ASSERT_EQ(link(dest.c_str(), (dir / "b.doc").c_str()), 0);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, 0}) {
        SCOPED_TRACE(sig ? strsignal(sig) : "lock let go");
        vlxtest::spit(dest, "OLD");
        const int held = open(dest.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_TRUE(held >= 0 && flock(held, LOCK_EX) == 0);
        const int pid = vlxtest::start_program(vlxtest::vlxrun_path(), {"--src=" + src, "--dest=" + dest}, dir.path, tmp.path);
        ASSERT_GT(pid, 0);
        int status = 0;
        const bool waited = waits_for_flock(pid, &status);
        EXPECT_TRUE(waited) << "the run did not wait for the lock: " << vlxtest::slurp(dir / "stdout");
        EXPECT_EQ(vlxtest::slurp(dest), "OLD") << "written while another writer held the lock";
        // told before the wait that no longer asks
        EXPECT_EQ(vlxtest::slurp(dir / "stdout"), "Waiting for another program to release the destination file\n");
        bool ended = !waited;
        if (waited && sig) {
            ASSERT_EQ(kill(pid, sig), 0);
            ended = vlxtest::wait_for_end(pid, 30, &status, false);
            EXPECT_TRUE(ended) << "the signal did not end the wait";
        }
        close(held);
        if (!ended) {
            ASSERT_TRUE(vlxtest::wait_for_end(pid, 120, &status));
        }
        EXPECT_TRUE(sig ? WIFSIGNALED(status) && WTERMSIG(status) == sig : WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << status << vlxtest::slurp(dir / "stdout");
        EXPECT_TRUE(vlxtest::slurp(dest) == (sig ? "OLD" : plain)) << vlxtest::slurp(dest).size() << " bytes";
        EXPECT_EQ(vlxtest::slurp(dir / "b.doc"), vlxtest::slurp(dest));
        EXPECT_TRUE(vlxtest::no_temporary_file(dir.path, tmp.path));
    }
}

// The in-place copy writes only into the file the run began with: a hard-linked destination swapped
// during the run for a link to another file or for another file, or removed, is refused as a
// destination that cannot be opened, and every file stays as it was.
TEST_F(Vlxrun, HardLinkedDestinationSwappedDuringTheRunIsRefused)
{
    vlxtest::write_long_pdf(dir / "long.pdf", 40);
    const std::string dest = dir / "a.doc";
    for (const std::string swapped_for : {"symbolic link", "hard link", "nothing"}) {
        SCOPED_TRACE(swapped_for);
        vlxtest::spit(dest, "OLD");
        ASSERT_EQ(link(dest.c_str(), (dir / "b.doc").c_str()), 0);
        vlxtest::spit(dir / "other.doc", "OTHER");
        const int pid =
            vlxtest::start_program(vlxtest::vlxrun_path(), {"--src=" + dir / "long.pdf", "--dest=" + dest}, dir.path, tmp.path);
        ASSERT_GT(pid, 0);
        // a page's picture is being written: the run checked its destination long ago
        int status = 0;
        bool seen = false;
        vlxtest::wait_until([&] { return (seen = !vlxtest::names_starting(tmp.path, "TMP").empty()) ||
                                         waitpid(pid, &status, WNOHANG) == pid; }, 60);
        ASSERT_TRUE(seen) << "no page picture seen: " << vlxtest::slurp(dir / "stdout");
        const std::string swap = dir / "swap.doc";
        if (swapped_for == "nothing") {
            ASSERT_EQ(unlink(dest.c_str()), 0);
        } else {
            ASSERT_EQ(swapped_for[0] == 's' ? symlink("other.doc", swap.c_str())
                                            : link((dir / "other.doc").c_str(), swap.c_str()),
                      0);
            ASSERT_EQ(rename(swap.c_str(), dest.c_str()), 0);
        }
        ASSERT_TRUE(vlxtest::wait_for_end(pid, 120, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << status;
        EXPECT_EQ(vlxtest::slurp(dir / "stdout"), "Error:\nCannot open destination file\n");
        EXPECT_EQ(vlxtest::slurp(dir / "other.doc"), "OTHER");
        EXPECT_EQ(vlxtest::slurp(dir / "b.doc"), "OLD");
        EXPECT_TRUE(vlxtest::no_temporary_file(dir.path, tmp.path));
        for (const char* name : {"a.doc", "b.doc", "other.doc"})
            std::remove((dir / name).c_str());
    }
}

// A new folder of mode whatever the umask, given to uid and gid when named.
void new_folder(const std::string& path, mode_t mode, uid_t uid = -1, gid_t gid = -1)
{
    ASSERT_TRUE(mkdir(path.c_str(), 0700) == 0 && chown(path.c_str(), uid, gid) == 0 && chmod(path.c_str(), mode) == 0)
        << path << ": " << std::strerror(errno);
}

// Sets or clears a folder's immutable flag (chattr +i); false where the file system or the user
// cannot.
bool set_immutable(const std::string& folder, bool on)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

// A writable file that cannot be replaced is overwritten in place: folder/out.doc, of file_mode in
// a folder of folder_mode, by a run as user (when given) where the file system has no fallocate
// (when asked). It keeps its inode, links, mode and owner, and no temporary file is left. prepare
// finishes the folder once the modes are set.
void Vlxrun::expect_overwritten_in_place(mode_t folder_mode, mode_t file_mode, const vlxtest::OtherUser* user,
                                         bool no_fallocate, const std::function<void(const std::string&)>& prepare)
{
    const std::string plain = document("plain.doc");
    const std::string tmp = dir / "tmp", folder = dir / "folder", dest = folder + "/out.doc";
    ASSERT_NO_FATAL_FAILURE(new_folder(tmp, 0777));
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(src.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    vlxtest::spit(dest, std::string(100000, 'o')); // more blocks than one for the C library to look into
    ASSERT_EQ(chmod(dest.c_str(), file_mode), 0);
    ASSERT_EQ(chmod(folder.c_str(), folder_mode), 0);
    ASSERT_NO_FATAL_FAILURE(prepare(folder));
    const std::vector<std::string> names = vlxtest::names_starting(folder, "");
    struct stat before;
    ASSERT_EQ(stat(dest.c_str(), &before), 0);
    const std::vector<std::string> args = {"--src=" + src, "--dest=" + dest};
    const std::vector<std::string> prefix = user ? user->prefix : std::vector<std::string>{};
    const std::string program = user ? user->program : vlxtest::vlxrun_path();
    const vlxtest::proc_result got = no_fallocate ? run_without_fallocate(args, {{"TMPDIR", tmp}}, prefix, program)
                                                  : run(args, {{"TMPDIR", tmp}}, prefix, program);
    set_immutable(folder, false);
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(got.status, 0) << got.describe();
    EXPECT_EQ(got.out + got.err, "");
    struct stat after;
    ASSERT_EQ(stat(dest.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, file_mode);
    chmod(dest.c_str(), 0644); // readable for the checks without root
    EXPECT_TRUE(vlxtest::slurp(dest) == plain) << vlxtest::slurp(dest).substr(0, 60);
    EXPECT_EQ(vlxtest::names_starting(folder, ""), names);
    for (const std::string& name : names)
        EXPECT_TRUE(vlxtest::slurp(folder + "/" + name) == plain) << name << " is another name of the document";
    EXPECT_TRUE(vlxtest::no_temporary_file(folder, tmp));
}

// Root owns the folder: closed to nobody; without root, closed to us by its mode.
TEST_F(Vlxrun, WritableFileThatCannotBeReplacedIsOverwrittenInPlaceInAClosedFolder)
{
    vlxtest::OtherUser user;
    ASSERT_TRUE(user.ok) << user.why;
    expect_overwritten_in_place(user.other ? 0755 : 0555, 0666, &user);
}

// An immutable folder refuses a new file with EPERM.
TEST_F(Vlxrun, WritableFileThatCannotBeReplacedIsOverwrittenInPlaceInAnImmutableFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may make a folder immutable";
    expect_overwritten_in_place(0755, 0644, nullptr, false, [](const std::string& folder) {
        ASSERT_TRUE(set_immutable(folder, true)) << "this file system cannot make a folder immutable";
    });
}

// Another user may only write root's file in a sticky folder.
TEST_F(Vlxrun, WritableFileThatCannotBeReplacedIsOverwrittenInPlaceInAStickyFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may make a file another user's";
    vlxtest::OtherUser user;
    ASSERT_TRUE(user.ok) << user.why;
    expect_overwritten_in_place(01777, 0622, &user);
}

// A write-only, hard-linked document where the file system has no fallocate: the C library's
// stand-in for it reads the file.
TEST_F(Vlxrun, WritableFileThatCannotBeReplacedIsOverwrittenInPlaceWithoutFallocate)
{
    vlxtest::OtherUser user;
    ASSERT_TRUE(user.ok) << user.why;
    expect_overwritten_in_place(0777, 0200, &user, true, [&](const std::string& folder) {
        ASSERT_EQ(link((folder + "/out.doc").c_str(), (folder + "/link.doc").c_str()), 0);
        ASSERT_EQ(chown((folder + "/out.doc").c_str(), user.uid, user.gid), 0);
    });
}

// A umask that clears the owner's write bit: every temporary file is written and read back through
// the descriptor that created it, and the new document gets the mode the umask leaves.
TEST_F(Vlxrun, UmaskThatClearsTheOwnersWriteBitStillConverts)
{
    vlxtest::OtherUser user;
    ASSERT_TRUE(user.ok) << user.why;
    std::vector<std::string> prefix = user.prefix;
    prefix.insert(prefix.end(), {"sh", "-c", "umask 0277 && exec \"$@\"", "sh"});
    const std::string tmp = dir / "tmp", out = dir / "out";
    for (const std::string& d : {tmp, out})
        ASSERT_NO_FATAL_FAILURE(new_folder(d, 0777));
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(src.c_str(), 0644), 0);
    for (bool graphics : {false, true}) {
        SCOPED_TRACE(graphics ? "with graphics" : "--no_graph");
        const std::string dest = out + (graphics ? "/g.doc" : "/t.doc");
        std::vector<std::string> args = {"--src=report.pdf", "--dest=" + dest};
        if (!graphics)
            args.push_back("--no_graph");
        const vlxtest::proc_result r = run(args, {{"TMPDIR", tmp}}, prefix, user.program);
        EXPECT_EQ(r.status, 0) << r.describe();
        EXPECT_EQ(r.out + r.err, graphics ? "" : "Graphics is OFF\nGraphics is OFF\n");
        EXPECT_EQ(vlxtest::mode_of(dest), 0400u);
        EXPECT_EQ(vlxtest::slurp(dest).rfind("{\\rtf", 0), 0u);
    }
    EXPECT_EQ(vlxtest::names_starting(out, ""), (std::vector<std::string>{"g.doc", "t.doc"}));
    EXPECT_TRUE(vlxtest::no_temporary_file(out, tmp));
}

// In a child process: as uid and gid, waits (two minutes at most) for a ".vellix-" file to appear in
// the folder in, an inotify descriptor, watches, and puts a link to target in its place. 0 when it did.
int swap_for_link(int in, const std::string& folder, const std::string& target, uid_t uid, gid_t gid)
{
    if (geteuid() != uid && (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0))
        return 2;
    alignas(inotify_event) char buf[4096];
    pollfd p{in, POLLIN, 0};
    while (poll(&p, 1, 120000) > 0) {
        const ssize_t n = read(in, buf, sizeof buf);
        for (const char* at = buf; n > 0 && at < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + e->len;
            if (e->len && std::strncmp(e->name, ".vellix-", 8) == 0) {
                const std::string name = folder + "/" + e->name;
                return unlink(name.c_str()) == 0 && symlink(target.c_str(), name.c_str()) == 0 ? 0 : 3;
            }
        }
    }
    return 1;
}

// Root converting beside a PDF in a folder another user owns (without root, one of our own
// swaps): that user puts a link to a file of root's in place of the temporary document the moment
// it appears. Nothing is written, read, owned or opened up through the link, and the link is not put
// in the document's place.
TEST_F(Vlxrun, TemporaryDocumentSwappedForALinkChangesNoFileElsewhere)
{
    const bool root = geteuid() == 0;
    const uid_t uid = root ? 65534 : geteuid();
    const gid_t gid = root ? 65534 : getegid();
    const std::string home = dir / "home", victim = dir / "victim.txt", dest = home + "/long.doc";
    ASSERT_NO_FATAL_FAILURE(new_folder(home, 0755, uid, gid));
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    vlxtest::write_long_pdf(home + "/long.pdf", 40);
    vlxtest::spit(victim, "secret");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    struct stat before;
    ASSERT_EQ(lstat(victim.c_str(), &before), 0);
    // {the old document's mode (0: none), a second hard link to it}: a plain one is replaced and the
    // run fails; a hard-linked one is overwritten in place from what the run wrote, not from the link
    const struct {
        unsigned old_mode;
        bool linked;
    } rows[] = {{0, false}, {0640, false}, {0640, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.old_mode) + (row.linked ? " hard-linked" : ""));
        std::remove(dest.c_str());
        std::remove((home + "/other.doc").c_str());
        if (row.old_mode) {
            vlxtest::spit(dest, "old");
            ASSERT_EQ(chown(dest.c_str(), uid, gid), 0);
            ASSERT_EQ(chmod(dest.c_str(), row.old_mode), 0);
        }
        ASSERT_TRUE(!row.linked || link(dest.c_str(), (home + "/other.doc").c_str()) == 0);
        const int in = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(in, 0);
        ASSERT_GE(inotify_add_watch(in, home.c_str(), IN_CREATE), 0);
        const pid_t swapper = fork();
        if (swapper == 0)
            _exit(swap_for_link(in, home, victim, uid, gid));
        close(in);
        ASSERT_GT(swapper, 0);
        const vlxtest::proc_result r = run({"--src=" + home + "/long.pdf"});
        int status = -1;
        ASSERT_TRUE(vlxtest::wait_for_end(swapper, 150, &status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no swap: " << status;
        EXPECT_EQ(r.status, row.linked ? 0 : 255) << r.describe();
        EXPECT_EQ(r.out, row.linked ? "" : "Error:\nCannot open destination file\n");
        const std::string held = vlxtest::slurp(victim);
        EXPECT_TRUE(held == "secret") << "written through the link: " << held.substr(0, 40);
        struct stat after;
        ASSERT_EQ(lstat(victim.c_str(), &after), 0);
        EXPECT_TRUE(after.st_uid == before.st_uid && after.st_gid == before.st_gid && after.st_mode == before.st_mode)
            << after.st_uid << ":" << after.st_gid << " " << std::oct << after.st_mode;
        const std::string doc = vlxtest::slurp(dest);
        EXPECT_EQ(int(std::filesystem::symlink_status(dest).type()),
                  int(row.old_mode ? std::filesystem::file_type::regular : std::filesystem::file_type::not_found));
        if (row.linked)
            EXPECT_TRUE(doc.rfind("{\\rtf", 0) == 0 && vlxtest::slurp(home + "/other.doc") == doc)
                << "read through the link: " << doc.substr(0, 40);
        else
            EXPECT_TRUE(doc == (row.old_mode ? "old" : "")) << doc.substr(0, 40);
        EXPECT_TRUE(vlxtest::no_temporary_file(home, tmp.path));
    }
}

TEST_F(Vlxrun, ProfileLogFileGetsTheLinesFromBeforeTheNamesWereKnown)
{
    vlxtest::spit(dir / "log.vlx", "[Generic settings]\r\nlogfile=run.log\r\n");
    vlxtest::spit(dir / "run.log", "old lines");
    vlxtest::proc_result r = run({"--profile=log.vlx", "--src=report.pdf", "--pages=5-5"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(vlxtest::slurp(dir / "run.log"), "Error:\nInvalid page range\r\n");
    r = run({"--profile=log.vlx", "--src=report.pdf"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(vlxtest::slurp(dir / "run.log").find("src=[report.pdf]"), std::string::npos);
}

// The other user of the racing test, in folder: exchanges the links out.doc and alt, and the folder d
// with the link dl, over and over until its standard input ends. 0 when both pairs were exchanged.
int exchange_names(const std::string& folder)
{
    // Last in line for the processors: the runs, and other tests, go first.
    setpriority(PRIO_PROCESS, 0, 19);
    const int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    long links = 0, folders = 0;
    pollfd in{0, POLLIN, 0};
    while (dir >= 0 && poll(&in, 1, 0) == 0) {
        links += renameat2(dir, "out.doc", dir, "alt", RENAME_EXCHANGE) == 0;
        folders += renameat2(dir, "d", dir, "dl", RENAME_EXCHANGE) == 0;
    }
    return links > 0 && folders > 0 ? 0 : 1;
}

// What a racing run may change of a file: its content, to the document.
struct raced_file {
    int folder;
    const char* name;
    uid_t uid;
    mode_t mode;
    std::string id; // its user.id attribute and old content
    std::string path() const { return "/proc/self/fd/" + std::to_string(folder) + "/" + name; }
};

// "" when the file is a plain one with its owner, mode and attributes (an ACL on secret only), else
// what is wrong. *changed tells whether it holds a document now.
std::string raced_file_state(const raced_file& f, const std::string& acl, bool* changed)
{
    const std::string path = f.path();
    struct stat st {};
    const bool plain = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::string head = plain ? vlxtest::slurp(path).substr(0, 5) : "";
    *changed = head == "{\\rtf";
    std::ostringstream why;
    if (!*changed && head != ("old " + f.id).substr(0, 5))
        why << "neither the old content nor a document; ";
    if (!plain || st.st_uid != f.uid || (st.st_mode & 07777) != f.mode)
        why << "owner " << st.st_uid << " mode " << std::oct << st.st_mode << std::dec << "; ";
    if (vlxtest::xattr_of(path, "user.id") != f.id)
        why << "user.id " << vlxtest::xattr_of(path, "user.id") << "; ";
    if (vlxtest::xattr_of(path, "system.posix_acl_access") != (f.id == "secret" ? acl : "(none)"))
        why << "another ACL; ";
    return why.str();
}

// Root converting onto names in a folder another user owns while that user, in a process of its own,
// keeps exchanging a link to their file with a link to root's file, and their folder with a link to a
// folder of root's. Each run changes at most one of the files the names lead to, which keeps its own
// owner, mode and attributes and gets no other file's; every link stays a link, no temporary file is left.
TEST(VlxrunRace, RootRunAmongAnotherUsersSwappingNamesChangesOnlyTheFileItFound)
{
    if (const char* folder = std::getenv("VLX_RACE_FOLDER"))
        std::_Exit(exchange_names(folder)); // the other user, started below
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: the run and the user who changes its names must differ";
    vlxtest::TempDir dir{"vlxrace", vlxtest::OtherUser::temp_root()};
    const std::string home = dir / "home", priv = dir / "root", tmp = dir / "tmp";
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    for (const std::string& d : {home, home + "/d", priv, dir / "run0", dir / "run1", tmp})
        ASSERT_NO_FATAL_FAILURE(d.rfind(home, 0) == 0 ? new_folder(d, 0755, 65534, 65534) : new_folder(d, 0700));
    vlxtest::OtherUser user(std::filesystem::read_symlink("/proc/self/exe").string());
    ASSERT_TRUE(user.ok) << user.why;
    std::vector<std::string> probe = user.prefix;
    probe.insert(probe.end(), {"test", "-w", home});
    ASSERT_EQ(vlxtest::run_program(probe).status, 0) << "nobody cannot reach " << home;
    vlxtest::PdfWriter w;
    w.add_page().text(72, 700, "Raced page");
    w.save(dir / "p.pdf");
    const unsigned NO = vlxtest::ACL_NO_ID;
    const std::string acl = vlxtest::acl_value({{ACL_USER_OBJ, 6, NO}, {ACL_USER, 6, 4242}, {ACL_GROUP_OBJ, 4, NO},
                                                {ACL_MASK, 6, NO}, {ACL_OTHER, 0, NO}});
    const int home_fd = open(home.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int d_fd = open((home + "/d").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); // whatever d comes to name
    const int priv_fd = open(priv.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // the files out.doc and alt lead to, and the files d/out.doc leads to as d flips
    const raced_file files[] = {{home_fd, "A.doc", 65534, 0666, "A"},
                                {priv_fd, "victim", 0, 0600, "victim"},
                                {d_fd, "out.doc", 65534, 0644, "D"},
                                {priv_fd, "out.doc", 0, 0660, "secret"}};
    for (const raced_file& f : files) {
        vlxtest::spit(f.path(), "old " + f.id);
        ASSERT_EQ(setxattr(f.path().c_str(), "user.id", f.id.data(), f.id.size(), 0), 0) << "no user attributes here";
        ASSERT_TRUE(f.id != "secret" || setxattr(f.path().c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0)
            << "no ACL here";
        ASSERT_TRUE(chown(f.path().c_str(), f.uid, f.uid) == 0 && chmod(f.path().c_str(), f.mode) == 0);
    }
    for (const auto& [link, to] : {std::pair{"out.doc", std::string("A.doc")}, {"alt", priv + "/victim"}, {"dl", priv}}) {
        ASSERT_EQ(symlinkat(to.c_str(), home_fd, link), 0);
        ASSERT_EQ(fchownat(home_fd, link, 65534, 65534, AT_SYMLINK_NOFOLLOW), 0);
    }
    // That user's process; its input ends, and it is waited for, at the end of the scope, on a failed
    // assertion too.
    std::string command;
    for (const std::string& word : user.prefix)
        command += "'" + word + "' ";
    command += "env 'VLX_RACE_FOLDER=" + home + "' 'XDG_CONFIG_HOME=" + home + "/none' 'VLX_TEST_CONFIG=" + home +
               "/none' '" + user.program + "' --gtest_filter=" +
               "VlxrunRace.RootRunAmongAnotherUsersSwappingNamesChangesOnlyTheFileItFound >'" + dir / "helper.out' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> helper(popen(command.c_str(), "we"), pclose);
    ASSERT_TRUE(helper);
    // 200 runs, two at once: the names out.doc leads to and the names d/out.doc leads to are apart.
    const std::string dests[] = {home + "/out.doc", home + "/d/out.doc"};
    for (int round = 0; round < 100 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pids[2];
        for (int k = 0; k < 2; ++k)
            pids[k] = vlxtest::start_program(vlxtest::vlxrun_path(), {"--src=" + dir / "p.pdf", "--dest=" + dests[k], "--no_graph"},
                                             dir / ("run" + std::to_string(k)), tmp);
        for (int k = 0; k < 2; ++k) {
            ASSERT_GT(pids[k], 0);
            int status = 0;
            ASSERT_TRUE(vlxtest::wait_for_end(pids[k], 120, &status));
            const std::string said = vlxtest::slurp(dir / ("run" + std::to_string(k) + "/stdout"));
            EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 ? said == "Graphics is OFF\n"
                                                                        : said == "Error:\nCannot open destination file\n"))
                << dests[k] << ": " << status << " " << said;
        }
        int changed[2] = {0, 0};
        for (size_t k = 0; k < std::size(files); ++k) {
            const raced_file& f = files[k];
            bool now = false;
            EXPECT_EQ(raced_file_state(f, acl, &now), "") << f.id;
            if (now) {
                ++changed[k / 2];
                vlxtest::spit(f.path(), "old " + f.id); // ready for the next round (a plain file, it was seen)
            }
        }
        EXPECT_LE(changed[0], 1) << "both files out.doc and alt lead to";
        EXPECT_LE(changed[1], 1) << "both files d/out.doc leads to";
        for (const char* name : {"out.doc", "alt"})
            EXPECT_TRUE(std::filesystem::is_symlink(home + "/" + name)) << name;
        EXPECT_EQ(vlxtest::names_starting(home, ""), (std::vector<std::string>{"A.doc", "alt", "d", "dl", "out.doc"}));
        EXPECT_EQ(vlxtest::names_starting(priv, ""), (std::vector<std::string>{"out.doc", "victim"}));
        EXPECT_EQ(vlxtest::names_starting("/proc/self/fd/" + std::to_string(d_fd), ""), std::vector<std::string>{"out.doc"});
        EXPECT_EQ(vlxtest::names_starting(tmp, ""), std::vector<std::string>{});
    }
    const int status = pclose(helper.release());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << vlxtest::slurp(dir / "helper.out");
    struct stat d, dl;
    EXPECT_TRUE(fstatat(home_fd, "d", &d, AT_SYMLINK_NOFOLLOW) == 0 && fstatat(home_fd, "dl", &dl, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(d.st_mode) != S_ISDIR(dl.st_mode) && (S_ISLNK(d.st_mode) || S_ISLNK(dl.st_mode)));
    for (int fd : {home_fd, d_fd, priv_fd})
        close(fd);
}

} // namespace
