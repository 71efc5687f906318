// The argument scanner, the option parser and the error handler in-process. Prefix matching is
// checked through the program's own option table.
#include "console.h"
#include "tk_cmdli.h"
#include "tk_errh.h"
#include "tk_log.h"
#include "vlx_conv.h"
#include "thrown.h"
#include "vlx_testsupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// An argv for the scanner; the program name comes first.
struct Args {
    explicit Args(std::vector<std::string> a) : text(std::move(a))
    {
        text.insert(text.begin(), "VLXRUN");
        for (std::string& s : text)
            ptrs.push_back(&s[0]);
        ptrs.push_back(nullptr);
    }
    int argc() const { return int(text.size()); }
    std::vector<std::string> text;
    std::vector<char*> ptrs;
};

const cmd_option TABLE[] = {{11, "--tab"}, {0, ""}};

// How f ends: "" when it returns, the toolkit exception's message and level, or the exit.
template <class F>
std::string ending(F f)
{
    try {
        const vlxtest::Thrown t = vlxtest::thrown(f);
        return t.level < 0 ? "" : t.message + " (level " + std::to_string(t.level) + ")";
    } catch (const console_exit& e) {
        return "exit " + std::to_string(e.status);
    }
}

TEST(Scanner, MisuseIsAnInternalError)
{
    Args a({"--tab"});
    ansi_cmd_line cl(a.argc(), a.ptrs.data(), TABLE);
    cl.next();
    ASSERT_FALSE(cl.valid());
    EXPECT_EQ(vlxtest::thrown([&] { cl.value(); }), vlxtest::assertion("..\\TK/tk_cmdli", 147));
    EXPECT_EQ(vlxtest::thrown([&] { cl.next(); }), vlxtest::assertion("..\\TK/tk_cmdli", 60));
}

TEST(Parse, OptionsActInCommandLineOrder)
{
    tk_logger logger{nullptr, false, 3, false};
    // {arguments, outcome, the switches on after it, src|dest|pswd}
    const std::pair<std::vector<std::string>, const char*> rows[] = {
        {{"--table", "--mode=12", "--dest=--help", "--src=a.pdf", "--pswd=--tab"},
         "true tables physLayout graphics a.pdf|--help|--tab"},
        // --help ends the program when reached: options before it applied, after it not
        {{"stray", "--tab", "--help", "--no_graph"}, "exit -1 tables noframe graphics ||"},
        // unknown modes are non-option arguments, but every option is applied
        {{"--mode=3", "--tab", "--mode=", "--no_crlf"}, "false tables no_crlf noframe graphics ||"},
        {{"--silent", "--no_graph"}, "true noframe silent handler.silent ||"},
        {{"--pages=5-5", "--tab"}, "Invalid page range (level 1) noframe graphics ||"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.first.front());
        opt_src = opt_dest = opt_pswd = "";
        vellix_convertor conv(vellix_convertor::console_form);
        error_handler handler;
        Args a(r.first);
        std::string outcome;
        vlxtest::Captured err(2);
        std::string error = ending([&] { outcome = parse_cmd_line(a.argc(), a.ptrs.data()) ? "true" : "false"; });
        err.text();
        std::string s = error.empty() ? outcome : error;
        const std::pair<bool, const char*> switches[] = {
            {conv.tables_mode, "tables"},   {conv.no_crlf_mode, "no_crlf"},   {conv.physLayout_mode, "physLayout"},
            {conv.noframe_mode, "noframe"}, {conv.convert_graphics, "graphics"}, {conv.silent, "silent"},
            {handler.silent, "handler.silent"}};
        for (const auto& [on, name] : switches)
            s += on ? std::string(" ") + name : "";
        EXPECT_EQ(s + ' ' + opt_src + '|' + opt_dest + '|' + opt_pswd, r.second);
    }
    opt_src = opt_dest = opt_pswd = "";
}

TEST(Handler, LinesStreamsAndEndings)
{
    tk_logger logger{nullptr, false, 3, false};
    vellix_convertor conv(vellix_convertor::console_form);
    error_handler handler;
    const struct {
        const char* message;
        int level;
        bool silent;
        const char* dest;  // "-": the document goes to standard output
        const char *out, *err, *end;
    } rows[] = {
        {"Destination path does not exist.\nPlease verify the correct path was given.", 1, false, "",
         "Error:\nDestination path does not exist. Please verify the correct path was given.\n", "", "exit -1"},
        {"Something\nminor", 0, false, "", "Error:\nSomething minor\n", "", ""},
        {"Invalid page range", 1, true, "", "", "", "exit -1"},
        {"internal", 2, true, "", "Internal error: internal\n", "", "exit -1"},
        {"Incorrect password", 1, false, "-", "", "Error:\nIncorrect password\n", "exit -1"},
        {"internal", 2, false, "-", "", "Internal error: internal\n", "exit -1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.message);
        handler.silent = r.silent;
        opt_dest = r.dest; // named on the command line, before the job has it
        vlxtest::Captured out(1), err(2);
        EXPECT_EQ(ending([&] { handler.handle(tk_exception(r.message, r.level), true); }), r.end);
        EXPECT_EQ(err.text(), r.err);
        EXPECT_EQ(out.text(), r.out);
    }
    opt_dest.clear();
}

} // namespace
