// The wizard's error handler: levels, silence, the two dialogs, and reports raised on the worker.
#include "g_err_dl.h"
#include "g_wiz_pg.h"
#include "test_wizard_env.h"

#include <QCheckBox>
#include <QClipboard>

#include <stdexcept>

namespace {

// Each test gets a fresh error_handler; its converter messages, help_topics, prefix and silent
// flag are set per test before handle is called.
struct errors : wizard_env {
    error_handler handler;
};

// A page whose Next lets an exception through.
class throwing_page : public wizard_page<200, PSWIZB_NEXT, 0> {
public:
    // Throws either a tk_mail_assertion or a plain std::runtime_error, so the two ways out of a
    // page handler can be compared.
    int on_next() override
    {
        if (internal)
            throw tk_mail_assertion("..\\GUI2/g_wiz_pg", 1);
        throw std::runtime_error("out of the blue");
    }
    bool internal = false;
};

// code defaults to 0, which the first test's lookups in converter.messages and help_topics do not
// use.
tk_exception error_with(const std::string& text, int level, int code = 0)
{
    tk_exception e(text, level);
    e.code = code;
    return e;
}

} // namespace

TEST_F(errors, LevelOneShowsOneLineWithTheConvertersTextAndHelp)
{
    wizard_shell::set_help_file(write_file(path("vellix.html"), "<html></html>"));
    // Code 42 has its own text, which replaces the raw text; its newline also becomes a blank,
    // giving "Known message".
    handler.converter.messages[42] = "Known\nmessage";
    // Only code 9 has a help topic, so only the first error opens help, with 1013 as the URL
    // fragment.
    handler.help_topics[9] = 1013;
    handler.handle(error_with("Cannot open\nthe file", 1, 9), true);
    handler.handle(error_with("raw text", 1, 42), true);
    handler.prefix = "Page 3";
    // With false as the second argument, handle throws tk_final_exception after the box; the
    // prefix is joined with ": ".
    EXPECT_THROW(handler.handle(error_with("raw text", 1, 7), false), tk_final_exception);
    const auto seen = taken_boxes();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].caption, "Error");
    EXPECT_EQ(seen[0].text, "Cannot open the file");
    EXPECT_EQ(seen[1].text, "Known message");
    EXPECT_EQ(seen[2].text, "Page 3: raw text");
    ASSERT_EQ(urls.size(), 1u); // only the error with a help topic opens help, at the topic
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), path("vellix.html"));
    EXPECT_EQ(urls[0].fragment().toStdString(), "1013");
    // a missing help file is reported instead
    wizard_shell::set_help_file(path("none.html"));
    // With no help file, a box is shown instead of a URL: urls stays at one while the box count
    // reaches four.
    wizard_shell::display_help(1016);
    EXPECT_EQ(urls.size(), 1u);
    ASSERT_EQ(box_count(), 4u);
    EXPECT_EQ(taken_boxes().back().kind, box_kind::error);
    EXPECT_EQ(taken_boxes().back().text, "Help file does not exist. Reinstall the program.");
}

TEST_F(errors, LevelZeroAbortsOrContinuesAndDoNotShowAgainSilencesAfterContinue)
{
    auto tick_and = [](const char* button) {
        return [button](QWidget* w) {
            // The check box is found by its object name, which is IDC_DONT_SHOW written as a
            // number.
            auto* box = w->findChild<QCheckBox*>(QString::number(dlg_error_continue<0>::IDC_DONT_SHOW));
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text().toStdString(), "&Do not show this dialog box again");
            box->click();
            modal_answerer::click_button(w, button);
        };
    };
    modal_answerer answer;
    // Five answers, in call order: Abort throws, Continue returns, Escape returns, tick with Abort
    // throws, tick with Continue returns and silences.
    answer.click("Abort").click("Continue").then([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    answer.then(tick_and("Abort")).then(tick_and("Continue"));
    EXPECT_THROW(handler.handle(error_with("warn\nline", 0), false), tk_final_exception);
    EXPECT_NO_THROW(handler.handle(error_with("warn", 0), false)); // Continue
    EXPECT_NO_THROW(handler.handle(error_with("warn", 0), false)); // Escape continues
    EXPECT_THROW(handler.handle(error_with("w", 0), false), tk_final_exception);
    // Ticking the box and then pressing Abort leaves the handler loud; only Continue makes the
    // tick count.
    EXPECT_FALSE(handler.silent);
    handler.handle(error_with("first", 0), true);
    EXPECT_TRUE(handler.silent);
    handler.handle(error_with("second", 0), false);
    // While silent, even a level one error shows no box and does not throw, and answer.seen stays
    // at five.
    EXPECT_NO_THROW(handler.handle(error_with("third", 1), true));
    EXPECT_EQ(box_count(), 0u);
    ASSERT_EQ(answer.seen.size(), 5u);
    EXPECT_EQ(answer.seen[0].cls, "dlg_error_continue");
    EXPECT_EQ(answer.seen[0].title, "Error");
    EXPECT_EQ(answer.seen[0].text, "warn line");
}

TEST_F(errors, EveryInternalErrorButtonExitsEvenWhenSilent)
{
    // Set first, to show that silence does not hold back internal errors.
    handler.silent = true;
    QGuiApplication::clipboard()->clear();
    // No mail program on the path: the report is only logged, the exit still follows.
    vlxtest::EnvVar no_mail("PATH", "/nonexistent");
    const tk_mail_assertion a("..\\TK/tk_singl", 59);
    modal_answerer answer;
    answer.click("OK").click("Copy to clipboard").click("Send bug");
    // One round for each scripted button; every round must throw gui_exit with -1 and leave an
    // exit request.
    for (int i = 0; i < 3; ++i) {
        // Clears the previous round's request, so gui_exit_requested proves that this round set
        // it.
        gui_clear_exit_request();
        try {
            handler.handle(a, true);
            ADD_FAILURE() << "returned";
        } catch (const gui_exit& x) {
            EXPECT_EQ(x.code, -1);
        }
        int code = 0;
        EXPECT_TRUE(gui_exit_requested(&code));
        EXPECT_EQ(code, -1);
    }
    // Only the "Copy to clipboard" round writes to the cleared clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), a.message);
    ASSERT_EQ(answer.seen.size(), 3u);
    EXPECT_EQ(answer.seen[0].cls, "dlg_error_ex");
    EXPECT_EQ(answer.seen[0].title, "Error");
    EXPECT_EQ(answer.seen[0].text, a.message); // both lines
    EXPECT_EQ(answer.seen[0].buttons, (std::vector<std::string>{"Send bug", "OK", "Copy to clipboard"}));
}

TEST_F(errors, InternalErrorOnTheWorkerClosesTheWizardWithMinusOne)
{
    vellix_convertor job;
    wizard_shell shell("Vellix 4.1 ", 501, 311, 312);
    std::thread worker;
    std::atomic<bool> unwound{false};
    modal_answerer answer;
    // The wizard is the first modal window; the internal error comes from a worker meanwhile.
    answer.then([&](QWidget*) {
        worker = std::thread([&] {
            try {
                handler.handle(tk_mail_assertion("vlx_conv", 209), true);
            } catch (const gui_exit&) {
                unwound = true;
            }
        });
    });
    answer.click("OK");
    EXPECT_EQ(shell.run_modal(), -1);
    // Joined before unwound is read, so the worker's catch has certainly run.
    worker.join();
    EXPECT_TRUE(unwound.load());
    ASSERT_EQ(answer.seen.size(), 2u);
    EXPECT_EQ(answer.seen[1].cls, "dlg_error_ex");
    EXPECT_EQ(answer.seen[1].title, "Vellix 4.1  Error"); // the caption names the wizard while it exists
    EXPECT_TRUE(answer.seen[1].on_gui_thread);
    EXPECT_FALSE(job.keep_settings); // ended as if at once: the session's settings are not stored
}

TEST_F(errors, WhatLeavesAPageHandlerEndsTheWizard)
{
    for (bool internal : {false, true}) {
        SCOPED_TRACE(internal);
        gui_clear_exit_request();
        wizard_shell shell("Vellix 4.1 ", 0, 0, 0);
        throwing_page page;
        page.internal = internal;
        shell.add_page(&page);
        shell.start();
        modal_answerer answer;
        answer.click("OK");
        shell.press_next();
        // Starts at 1, so the 0 expected for a plain exception proves the code was written.
        int code = 1;
        EXPECT_TRUE(gui_exit_requested(&code));
        EXPECT_EQ(code, internal ? -1 : 0);
        if (internal) {
            ASSERT_EQ(answer.seen.size(), 1u); // the internal-error dialog
            EXPECT_EQ(answer.seen[0].cls, "dlg_error_ex");
        } else {
            EXPECT_EQ(answer.seen.size(), 0u);
            const auto seen = taken_boxes();
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].text, "out of the blue");
        }
    }
}
