#pragma once
// A test that runs VLXRUN: in a work folder of its own, under a time limit (a run that blocks is a
// failure, not a hung suite), with TMPDIR a folder of the test's that every run must leave empty.
#include "scoped_env.h"
#include "vlx_testsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <sys/syscall.h>
#include <vector>

namespace vlxtest {

// What ends the command after it once it has run for two minutes.
inline const std::vector<std::string> time_limit = {"timeout", "-s", "KILL", "120"};

// Success when no temporary file is left: no hidden file in folder, nothing in tmp. What it finds
// it removes, so that one row's leftovers do not trip the next.
inline ::testing::AssertionResult no_temporary_file(const std::string& folder, const std::string& tmp)
{
    std::string left;
    for (const std::string& name : names_starting(folder, "."))
        left += " " + folder + "/" + name;
    for (const std::string& name : names_starting(tmp, ""))
        left += " " + tmp + "/" + name;
    remove_names_starting(folder, ".");
    remove_names_starting(tmp, "");
    if (left.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "temporary files left:" << left;
}

class VlxrunTest : public ::testing::Test {
protected:
    // dir where another user can reach it, for the runs as one
    TempDir dir{"vlxrun", OtherUser::temp_root()}, tmp{"vlxruntmp"};

    // VLXRUN (or program) with args in dir, env added to its environment, after prefix (such as
    // prlimit); TMPDIR is tmp unless env names one.
    proc_result run(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {},
                    const std::vector<std::string>& prefix = {}, const std::string& program = vlxrun_path())
    {
        return start(false, args, env, prefix, program, true);
    }
    // As run, where the file system has no fallocate.
    proc_result run_without_fallocate(const std::vector<std::string>& args,
                                      const std::map<std::string, std::string>& env = {},
                                      const std::vector<std::string>& prefix = {},
                                      const std::string& program = vlxrun_path())
    {
        return start(true, args, env, prefix, program, true);
    }
    // As that user, with the TMPDIR it is given (tmp is closed to another user).
    proc_result run_as(const OtherUser& user, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env = {})
    {
        return start(false, args, env, user.prefix, user.program, false);
    }
    // sh -c script in dir with TMPDIR tmp, where "v ARGS" runs VLXRUN under the time limit; args
    // are $1 and on.
    proc_result shell(const std::string& script, const std::vector<std::string>& args = {})
    {
        std::string limit;
        for (const std::string& word : time_limit)
            limit += word + " ";
        std::vector<std::string> argv = {"sh", "-c", "v() { " + limit + "\"$0\" \"$@\"; }; " + script, vlxrun_path()};
        argv.insert(argv.end(), args.begin(), args.end());
        proc_result r = run_program(argv, dir.path, {{"TMPDIR", tmp.path}});
        EXPECT_TRUE(no_temporary_file(dir.path, tmp.path));
        return r;
    }

private:
    proc_result start(bool no_fallocate, const std::vector<std::string>& args,
                      std::map<std::string, std::string> env, const std::vector<std::string>& prefix,
                      const std::string& program, bool own_tmp)
    {
        if (own_tmp)
            env.emplace("TMPDIR", tmp.path);
        std::vector<std::string> argv = prefix;
        argv.insert(argv.end(), time_limit.begin(), time_limit.end());
        argv.push_back(program);
        argv.insert(argv.end(), args.begin(), args.end());
        proc_result r = no_fallocate ? run_program_failing_call(SYS_fallocate, EOPNOTSUPP, argv, dir.path, env)
                                     : run_program(argv, dir.path, env);
        EXPECT_TRUE(no_temporary_file(dir.path, tmp.path));
        return r;
    }
};

} // namespace vlxtest
