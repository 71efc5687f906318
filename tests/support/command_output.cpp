/*
 * Process helpers for tests. command_output runs a shell command with empty input and collects its
 * output, and its error output if asked, through pipes. run_program and run_program_failing_call
 * build a quoted env command line on top of it; the latter runs it in a forked child whose seccomp
 * filter makes one system call fail. OtherUser prepares a copy of a program that a root test runs
 * as user 65534 through setpriv, and lo_convert drives soffice under timeout. start_program and
 * signal_while_writing spawn a program with chosen signal dispositions, wait for its temporary
 * files and then signal it.
 */
#include "scoped_env.h"
#include "vlx_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vlxtest {

// Returns the read end of a pipe whose write end is closed at once, so a child reading it sees
// end-of-file immediately instead of waiting on a terminal; -1 if no pipe could be made.
int empty_input()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    ::close(fds[1]);
    return fds[0];
}

// Returns what the command wrote to standard output. *status is the exit code, or -1 when the
// shell could not start or ended by a signal; error output is captured only when err is non-null.
std::string command_output(const std::string& cmd, int* status, std::string* err)
{
    std::string out;
    if (status)
        *status = -1;
    if (err)
        err->clear();
    // errp stays -1 without err; poll ignores negative descriptors, so the second slot never
    // fires.
    int outp[2], errp[2] = {-1, -1};
    if (pipe2(outp, O_CLOEXEC) != 0)
        return out;
    if (err && pipe2(errp, O_CLOEXEC) != 0) {
        ::close(outp[0]);
        ::close(outp[1]);
        return out;
    }
    const int in = empty_input();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // If no empty input could be made, the child inherits this process's standard input.
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&fa, in, 0);
    posix_spawn_file_actions_adddup2(&fa, outp[1], 1);
    if (err)
        posix_spawn_file_actions_adddup2(&fa, errp[1], 2);
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/bin/sh", &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent's copies of the write ends must be closed here. Otherwise the reads below would
    // never see end-of-file, because this process would still hold a writer.
    for (int fd : {in, outp[1], errp[1]})
        if (fd >= 0)
            ::close(fd);
    // Both pipes are drained together: a child that fills one while the other is read never stalls.
    pollfd ends[2] = {{outp[0], POLLIN, 0}, {errp[0], POLLIN, 0}};
    std::string* sinks[2] = {&out, err};
    char buf[4096];
    // open counts the pipes still to drain: 2 when error output is captured, else 1.
    for (int open = err ? 2 : 1; open > 0;) {
        if (poll(ends, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || !ends[i].revents)
                continue;
            const ssize_t n = ::read(ends[i].fd, buf, sizeof buf);
            if (n > 0)
                sinks[i]->append(buf, size_t(n));
            else if (n == 0 || errno != EINTR) {
                ::close(ends[i].fd);
                ends[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& e : ends)
        if (e.fd >= 0)
            ::close(e.fd);
    // If spawning failed there is no child to reap; the pipes gave end-of-file at once because
    // every write end was already closed.
    if (rc != 0)
        return out;
    int st = 0;
    // Retries waitpid across interrupting signals, so a signal does not leave the child unreaped.
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// Clips stdout to 600 bytes and stderr to 2000 bytes, so a failure message stays readable.
std::string proc_result::describe() const
{
    return "status " + std::to_string(status) + "\n--- stdout (start) ---\n" + out.substr(0, 600) +
           "\n--- stderr (start) ---\n" + err.substr(0, 2000);
}

namespace {

// The shell command that runs argv in cwd with env added, its input empty and its error output in
// the folder io.
std::string shell_command(const std::vector<std::string>& argv, const std::string& cwd,
                          const std::map<std::string, std::string>& env, const TempDir& io)
{
    spit(io / "in", "");
    // Single-quotes a word for sh, replacing each ' with '\''. The search resumes 4 characters on,
    // past the inserted text, so it never rescans the replacement; for example, it's becomes
    // 'it'\''s'.
    auto quoted = [](std::string word) {
        for (size_t at = word.find('\''); at != std::string::npos; at = word.find('\'', at + 4))
            word.replace(at, 1, "'\\''");
        return "'" + word + "'";
    };
    // The cd runs in the shell before env, so argv runs in cwd with the extra variables added to
    // the inherited environment.
    std::string cmd = (cwd.empty() ? "" : "cd " + quoted(cwd) + " && ") + "env";
    for (const auto& kv : env)
        cmd += " " + quoted(kv.first + "=" + kv.second);
    for (const std::string& a : argv)
        cmd += " " + quoted(a);
    // Input comes from an empty file and error output goes to io/err, while standard output stays
    // on the caller's pipe.
    return cmd + " <" + quoted(io / "in") + " 2>" + quoted(io / "err");
}

} // namespace

proc_result run_program(const std::vector<std::string>& argv, const std::string& cwd,
                        const std::map<std::string, std::string>& env)
{
    TempDir io("vlxio");
    proc_result r;
    // The status is the shell's exit code, normally that of the program env ran.
    r.out = command_output(shell_command(argv, cwd, env, io), &r.status);
    r.err = slurp(io / "err");
    return r;
}

namespace {

// Every later call nr of this process (and what it execs) gets action.
bool filter_call(long nr, unsigned action)
{
    // Loads the system call number, returns action when it equals nr and allows every other call.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(nr), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, action),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    // The kernel accepts a filter from an unprivileged process only once no_new_privs is set. The
    // filter then stays on this process and its children across exec.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

} // namespace

// SECCOMP_RET_TRAP raises SIGSYS at the call instead of running it.
bool trap_call(long nr)
{
    return filter_call(nr, SECCOMP_RET_TRAP);
}

proc_result run_program_failing_call(long nr, int err, const std::vector<std::string>& argv,
                                     const std::string& cwd, const std::map<std::string, std::string>& env)
{
    TempDir io("vlxio");
    // Standard output goes to io/out because the child execs sh itself rather than going through
    // command_output.
    const std::string cmd = shell_command(argv, cwd, env, io) + " >'" + io / "out" + "'";
    // The filter is installed in a forked child, so the test process keeps making the call
    // normally.
    const int st = in_child([&] {
        // A filter that did not take would leave the run on its ordinary path, unnoticed: the call
        // is made once here, on no file, and must fail as asked.
        if (filter_call(nr, SECCOMP_RET_ERRNO | (unsigned(err) & SECCOMP_RET_DATA)) &&
            syscall(nr, -1, 0, 0, 0) == -1 && errno == err)
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        // Reached when the filter, the probe or the exec failed; 127 reads as could not run.
        _exit(127);
    });
    proc_result r;
    // -1 when the child ended by a signal or could not be forked.
    r.status = st >= 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(io / "out");
    r.err = slurp(io / "err");
    return r;
}

// As root the program runs as 65534, which must be able to pass through every folder above the
// test root. If any ancestor lacks the others' execute bit, or the root cannot be resolved, /tmp
// is used instead.
std::string OtherUser::temp_root()
{
    const std::string root = vlxtest::temp_root();
    if (geteuid() != 0)
        return root;
    std::error_code ec;
    for (std::filesystem::path p = std::filesystem::canonical(root, ec); !ec; p = p.parent_path()) {
        struct stat st;
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return "/tmp";
        // The walk ends at the file-system root, with every level found passable.
        if (p == p.root_path())
            return root;
    }
    return "/tmp";
}

OtherUser::OtherUser(const std::string& prog) : program(prog)
{
    uid = geteuid();
    gid = getegid();
    // When not root the program runs as the current user, and there is nothing to prepare.
    if (uid != 0) {
        ok = true;
        return;
    }
    other = true;
    uid = gid = 65534;
    // As root the program is copied into a fresh folder under /tmp, and both are made 0755 so user
    // 65534 can enter the folder and run the copy.
    std::string tmpl = "/tmp/vlxuserXXXXXX";
    if (!mkdtemp(tmpl.data())) {
        why = "no folder for the program's copy";
        return;
    }
    folder_ = tmpl;
    program = folder_ + "/" + std::filesystem::path(prog).filename().string();
    tmpdir = folder_ + "/tmp";
    std::error_code ec;
    std::filesystem::copy_file(prog, program, ec);
    if (ec || chmod(folder_.c_str(), 0755) != 0 || chmod(program.c_str(), 0755) != 0) {
        why = "cannot copy " + prog + " to " + program;
        return;
    }
    // A private temporary folder for the program's TMPDIR, owned by 65534 with mode 0700.
    if (mkdir(tmpdir.c_str(), 0700) != 0 || chown(tmpdir.c_str(), uid, gid) != 0) {
        why = "cannot make " + tmpdir + " for nobody";
        return;
    }
    const char* inherited = std::getenv("TMPDIR");
    // setpriv drops to 65534 with no extra groups. The shell then swaps TMPDIR for the private
    // folder only while it still holds the value inherited here ($1), so a TMPDIR passed in
    // run_program's env is kept, and then execs the rest.
    prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
              "sh", "-c", "[ \"${TMPDIR-}\" != \"$1\" ] || export TMPDIR=\"$2\"; shift 2; exec \"$@\"",
              "sh", inherited ? inherited : "", tmpdir};
    // through env: setpriv itself may still find a program in a private folder
    std::vector<std::string> argv = prefix;
    // The probe runs the copy with --help through env, from inside its folder.
    argv.insert(argv.end(), {"env", program, "--help"});
    const proc_result r = run_program(argv, folder_);
    // The copy counts as usable when the shell neither failed to execute it (126) nor found
    // nothing (127). setpriv must also report no error of its own, and the program must print
    // something.
    ok = r.status != 126 && r.status != 127 && r.err.rfind("setpriv:", 0) != 0 && !(r.out + r.err).empty();
    if (!ok)
        why = "nobody cannot run " + program + " through setpriv: " + r.describe();
}

OtherUser::~OtherUser()
{
    // Only the root case created a folder; errors during removal are ignored.
    if (folder_.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

std::string vlxrun_path() { return VLX_BINARY_DIR "/console/VLXRUN"; }

const int reader_seconds = VLX_READER_SECONDS;

// Returns an empty string on success, otherwise the reason, with the run's output appended once
// soffice has run.
std::string lo_convert(const std::vector<std::string>& inputs, const std::string& fmt,
                       const std::string& outdir, const std::string& work)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Only tests whose full name contains LibreOffice are given the reader's time limit by ctest,
    // so calls from any other test are refused.
    if (!test || (std::string(test->test_suite_name()) + "." + test->name()).find("LibreOffice") == std::string::npos)
        return "only a test with LibreOffice in its name gets the reader's time from ctest";
    if (command_output("command -v soffice").empty())
        return "LibreOffice (soffice) is not installed: scripts/deps installs it";
    // timeout sends TERM after reader_seconds and KILL 10 s later. A profile under work and
    // HOME=work keep soffice away from the user's own settings.
    std::vector<std::string> argv{"timeout", "-k", "10", std::to_string(reader_seconds), "soffice",
                                  "-env:UserInstallation=file://" + work + "/lo", "--headless",
                                  "--convert-to", fmt, "--outdir", outdir};
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    const auto start = std::chrono::steady_clock::now();
    proc_result r = run_program(argv, "", {{"HOME", work}});
    // Exit code 137 alone could mean a kill from elsewhere; only when the full limit has also
    // elapsed is it counted as the time limit.
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    // timeout(1) answers 124, or 137 when the reader also needed killing.
    if (r.status == 124 || (r.status == 137 && took.count() >= reader_seconds))
        return "LibreOffice did not finish within its time limit of " + std::to_string(reader_seconds) +
               " s: the reader's limit ran out, which says nothing about the document\n" + r.describe();
    std::string why;
    if (r.status != 0 || r.err.find("could not be loaded") != std::string::npos)
        why += "soffice failed; ";
    // soffice names each output after its input's stem, so a/doc.odt with fmt pdf must give
    // outdir/doc.pdf.
    for (const std::string& in : inputs)
        if (!std::filesystem::exists(outdir + "/" + std::filesystem::path(in).stem().string() + "." + fmt))
            why += "no " + fmt + " made from " + in + "; ";
    return why.empty() ? why : why + "\n" + r.describe();
}

int start_program(const std::string& program, const std::vector<std::string>& args,
                  const std::string& folder, const std::string& tmpdir, const std::vector<int>& ignored)
{
    // TMPDIR goes first and every inherited TMPDIR entry is dropped, so the child sees exactly
    // one.
    std::vector<std::string> argv_text = {program}, env_text = {"TMPDIR=" + tmpdir};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0)
            env_text.push_back(*e);
    std::vector<char*> argv, env;
    // The char pointers point into argv_text and env_text, which are not changed again and outlive
    // the spawn.
    for (auto [words, list] : {std::pair{&argv_text, &argv}, std::pair{&env_text, &env}}) {
        for (std::string& w : *words)
            list->push_back(w.data());
        list->push_back(nullptr);
    }

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Input is read from folder/stdin, created empty if it is missing. Output and errors truncate
    // their files, so each run starts them fresh.
    posix_spawn_file_actions_addopen(&fa, 0, (folder + "/stdin").c_str(), O_RDONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&fa, 1, (folder + "/stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, (folder + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t sigs, none;
    // Every signal except the ignored ones is reset to its default in the child, and the child
    // starts with no blocked signals.
    sigfillset(&sigs);
    sigemptyset(&none);
    // An ignored signal stays ignored across exec; this process ignores them only while it spawns.
    std::vector<struct sigaction> saved(ignored.size());
    // An ignored disposition survives exec, so the listed signals are ignored in this process just
    // for the spawn. Their old actions are saved so they can be restored.
    for (size_t i = 0; i < ignored.size(); ++i) {
        sigdelset(&sigs, ignored[i]);
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigaction(ignored[i], &ign, &saved[i]);
    }
    posix_spawnattr_setsigdefault(&attr, &sigs);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // posix_spawn takes argv[0] as a path and searches no PATH; -1 tells the caller that nothing
    // started.
    if (posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), env.data()) != 0)
        pid = -1;
    // Restores this process's own handling of the listed signals whether or not the spawn worked.
    for (size_t i = 0; i < ignored.size(); ++i)
        sigaction(ignored[i], &saved[i], nullptr);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// Returns the sorted names in folder that start with prefix; directory_iterator throws if the
// folder cannot be read.
std::vector<std::string> names_starting(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Removal errors are ignored.
void remove_names_starting(const std::string& folder, const std::string& prefix)
{
    for (const std::string& name : names_starting(folder, prefix))
        std::remove((folder + "/" + name).c_str());
}

void write_long_pdf(const std::string& path, int pages)
{
    PdfWriter w;
    for (int i = 0; i < pages; ++i)
        w.add_page().text(72, 700, "Page " + std::to_string(i + 1)).fill_rect(72, 100, 400, 500, {0.2, 0.4, 0.6});
    w.save(path);
}

// Lists signals whose default action ends the process, as the temporary-file tests check them;
// SIGPIPE and SIGXFSZ are checked separately.
std::vector<int> ending_signals()
{
    return {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGQUIT, SIGABRT, SIGTRAP,
            SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGIO, SIGXCPU, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX};
}

bool wait_for_end(int pid, int seconds, int* status, bool kill_late)
{
    pid_t ended = 0;
    // Stops early with false when waitpid fails for a reason other than EINTR, such as a pid that
    // is not a child.
    if (wait_until([&] { return (ended = waitpid(pid, status, WNOHANG)) == pid || (ended < 0 && errno != EINTR); },
                   seconds))
        return ended == pid;
    // Kills and reaps a late child so it leaves no zombie.
    if (kill_late) {
        kill(pid, SIGKILL);
        waitpid(pid, status, 0);
    }
    return false;
}

int in_child(const std::function<void()>& fn)
{
    const pid_t pid = fork();
    // The child leaves through _exit, which skips exit handlers and the test framework's teardown;
    // fn can end the child earlier by exiting or by a signal.
    if (pid == 0) {
        fn();
        _exit(0);
    }
    int status = -1;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Returns the raw wait status, for WIFEXITED and the like, or -1 if the fork failed.
    return pid > 0 ? status : -1;
}

bool wait_until(const std::function<bool()>& holds, int seconds)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is checked before the clock, so one that already holds succeeds even with 0
    // seconds; otherwise it is polled every 5 ms.
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void write_sigign_stand_in(const std::string& folder, const std::string& name)
{
    const std::string path = folder + "/" + name;
    // The script writes its SigIgn line to a .part file and then renames it, so a reader never
    // sees a half-written result.
    spit(path, "#!/bin/sh\ngrep ^SigIgn: /proc/self/status >\"$0.part\" && mv \"$0.part\" \"$0.sigign\"\n");
    chmod(path.c_str(), 0700);
}

std::string write_failures_ignored_by(const std::string& folder, const std::string& name)
{
    const std::string file = folder + "/" + name + ".sigign";
    if (!wait_until([&] { return std::filesystem::exists(file); }, 60))
        return "not run";
    // The SigIgn value is a hex mask with bit sig - 1 set for each ignored signal.
    const unsigned long long mask = std::stoull(slurp(file).substr(std::strlen("SigIgn:")), nullptr, 16);
    std::string ignored;
    for (int sig : {SIGPIPE, SIGXFSZ})
        if (mask & (1ULL << (sig - 1)))
            ignored += std::string(ignored.empty() ? "" : " ") + sigabbrev_np(sig);
    return ignored;
}

SignalledRun signal_while_writing(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& folder, const std::string& tmpdir, int sig,
                                  const std::vector<int>& ignored)
{
    // The faults end it with a core dump: none is written into the build folder.
    rlimit core{};
    // Lowering the soft core limit in this process carries over to the spawned program.
    if (getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur != 0) {
        core.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &core);
    }
    SignalledRun r;
    r.pid = start_program(program, args, folder, tmpdir, ignored);
    if (r.pid <= 0)
        return r;
    pid_t ended = 0;
    wait_until([&] {
        // seen needs both a TMP name in tmpdir and a .vellix- name in folder; the wait also ends
        // if the program exits first.
        r.seen = !names_starting(tmpdir, "TMP").empty() && !names_starting(folder, ".vellix-").empty();
        return r.seen || (ended = waitpid(r.pid, &r.status, WNOHANG)) != 0;
    }, 60);
    // A program that ended before its files appeared is reaped here and never signalled.
    if (ended)
        r.reaped = true;
    else {
        kill(r.pid, sig);
        // Allows up to 120 s for the signalled program to end.
        r.reaped = wait_for_end(r.pid, 120, &r.status);
    }
    return r;
}

}  // namespace vlxtest
