// The wizard frame: message boxes, help, the progress timer and the GUI library check.
#include "g_wiz_pg.h"
#include "test_wizard_env.h"
#include "vlx_res.h"

#include <algorithm>

namespace {

// The trailing blank appears as the double space in captions such as "Vellix 4.1  Error".
const std::string TITLE = "Vellix 4.1 ";

// A page that counts its ticks and may open a box from the first one.
class tick_page : public wizard_page<200, PSWIZB_BACK | PSWIZB_NEXT, PSP_HASHELP> {
public:
    // depth counts nesting: a max_depth above 1 would mean a tick reached the page while an
    // earlier tick's box was still open.
    void on_timer(int id) override
    {
        max_depth = std::max(max_depth, ++depth);
        ++ticks;
        last_timer = id;
        if (box_on_first_tick && ticks == 1)
            wizard_shell::message("tick");
        --depth;
    }
    std::atomic<int> ticks{0};
    int depth = 0, max_depth = 0, last_timer = 0;
    bool box_on_first_tick = false;
};

// shell is declared before page, so the page is destroyed first, while the shell still exists.
struct started_shell {
    wizard_shell shell{TITLE, 0, 0, 0};
    tick_page page;
    started_shell()
    {
        shell.add_page(&page);
        shell.start();
    }
};

} // namespace

using frame_test = wizard_env;

TEST(WizardBoxes, CaptionsFollowTheFrameAndNoIsTheDefault)
{
    modal_answerer answer;
    auto press_return = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); };
    // Answers in order: OK on the first error, Return on the first question, OK on the second
    // error, Return on the second question.
    answer.click("OK").then(press_return).click("OK").then(press_return);
    wizard_shell::error("Source file does not exist.\r\nPlease verify the correct file name was given.");
    wizard_shell shell(TITLE, 501, 311, 312);
    tick_page page;
    shell.add_page(&page);
    // MB_DEFBUTTON2 makes No the default, so Return gives false; with 0 at the later call, Return
    // gives Yes and true.
    EXPECT_FALSE(wizard_shell::question("Overwrite?", MB_DEFBUTTON2)); // no page shown yet: bare caption
    shell.start();
    wizard_shell::error("Invalid page range");
    EXPECT_TRUE(wizard_shell::question("Are you sure you want to exit the wizard?", 0));

    ASSERT_EQ(answer.seen.size(), 4u);
    EXPECT_EQ(answer.seen[0].cls, "QMessageBox");
    EXPECT_EQ(answer.seen[0].text, "Source file does not exist.\nPlease verify the correct file name was given.");
    EXPECT_EQ(answer.seen[0].buttons, std::vector<std::string>{"OK"});
    // Captions stay bare until start, then the wizard's title is put in front of them.
    const char* titles[] = {"Error", "Question", "Vellix 4.1  Error", "Vellix 4.1  Question"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(answer.seen[i].title, titles[i]);
}

TEST(WizardTimer, StartedFromAPlainThreadTicksReachTheCurrentPage)
{
    started_shell s;
    // Joined before the checks, so timer_started sees the start made on the other thread.
    std::thread([&] { s.shell.run_host().start_timer(20); }).join();
    EXPECT_TRUE(s.shell.timer_started());
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.page.ticks >= 2; }, 10000));
    EXPECT_EQ(s.page.last_timer, wizard_shell::TIMER_ID);
    s.shell.kill_timer();
    EXPECT_FALSE(s.shell.timer_started());
    const int ticks = s.page.ticks;
    // 80 ms is four 20 ms intervals with no new tick after kill_timer.
    QTest::qWait(80);
    EXPECT_EQ(s.page.ticks, ticks);
    s.shell.start_timer(1000);
    // A second start while the timer runs throws tk_mail_assertion; the second argument of
    // assertion is compared as given.
    EXPECT_EQ(vlxtest::thrown<tk_mail_assertion>([&] { s.shell.start_timer(1000); }), assertion("..\\GUI2/g_wiz_sh", 250));
    s.shell.kill_timer();
}

TEST(WizardTimer, TicksInsideANestedModalLoopAreDropped)
{
    started_shell s;
    s.page.box_on_first_tick = true;
    // Qt does not fire a timer again while its own tick waits, so ticks come in here as another
    // timer message would.
    int in_box = -1;
    modal_answerer answer;
    // Inside the box opened by the first tick, two timer messages are delivered by hand; both must
    // be dropped, so ticks stays at 1.
    answer.then([&](QWidget* w) {
        s.shell.on_timer_message(wizard_shell::TIMER_ID);
        s.shell.on_timer_message(wizard_shell::TIMER_ID);
        in_box = s.page.ticks;
        modal_answerer::click_button(w, "OK");
    });
    s.shell.start_timer(10);
    EXPECT_TRUE(answer.wait_for(1));
    // Reaching 3 after the box closes shows the dropped ticks did not stop the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.page.ticks >= 3; }, 10000)) << "the ticks did not go on after the box";
    s.shell.kill_timer();
    EXPECT_EQ(in_box, 1) << "a tick reached the page inside the box";
    // A max_depth of 1 means on_timer was never entered again while it was running.
    EXPECT_EQ(s.page.max_depth, 1);
    EXPECT_EQ(answer.seen.size(), 1u);
}

TEST_F(frame_test, OldGuiLibraryIsRefusedWithExit)
{
    // 6.2.0 passes; 6.1.3 shows one error box and then throws gui_exit with -1.
    EXPECT_NO_THROW(check_comctl32("6.2.0"));
    try {
        check_comctl32("6.1.3");
        ADD_FAILURE() << "no exit";
    } catch (const gui_exit& x) {
        EXPECT_EQ(x.code, -1);
    }
    ASSERT_EQ(box_count(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Incorrect version of the Qt library: 6.1.3 found.\n"
                             "Qt 6.2 or later is required to proceed with the application.");
}

TEST_F(frame_test, EveryPageKeepsOneFixedSizeAndShowsItsPictures)
{
    // A quick launch adds only the last two pages; its frame is the full wizard's all the same.
    QSize full_size;
    // The full wizard runs first, so full_size is set before the quick run compares against it.
    for (const bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick launch" : "full wizard");
        wizard_rig rig(quick);
        rig.start_run(make_pdf("in.pdf", 2), path(quick ? "quick.doc" : "out.doc"));
        auto* watermark = rig.shell.findChild<QLabel*>("watermark");
        auto* header = rig.shell.findChild<QLabel*>("header_picture");
        ASSERT_NE(watermark, nullptr);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(watermark->pixmap().toImage(), vlx_load_bitmap(VLX_WATERMARK_ID).toImage());
        EXPECT_EQ(header->pixmap().toImage(), vlx_load_bitmap(VLX_HEADER_ID).toImage());
        EXPECT_FALSE(header->pixmap().isNull());
        // The program's own icon, not a stock one.
        EXPECT_EQ(rig.shell.windowIcon().pixmap(32).toImage(), vlx_load_icon(VLX_ICON_ID).pixmap(32).toImage());
        EXPECT_EQ(rig.shell.minimumSize(), rig.shell.maximumSize()); // not resizable
        const QSize size = rig.shell.size();
        // The outer pages show the watermark, the inner ones the header picture.
        auto look = [&](int page) {
            SCOPED_TRACE(page);
            QApplication::processEvents();
            EXPECT_EQ(rig.page(), page);
            EXPECT_EQ(rig.shell.size(), size);
            const bool outer = page == IDD_WELCOME || page == IDD_FINISH;
            EXPECT_EQ(watermark->isVisible(), outer);
            EXPECT_EQ(header->isVisible(), !outer);
            expect_shown_whole(rig.shell);
        };
        // A quick launch skips these three pages; the comma calls look and then press_next.
        for (int page : {IDD_WELCOME, IDD_SEL_FILE, IDD_SETTINGS})
            if (!quick)
                look(page), rig.shell.press_next();
        look(IDD_PROGRESS);
        // The conversion gets up to a minute to reach the finish page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.page() == IDD_FINISH; }, 60000));
        look(IDD_FINISH);
        EXPECT_EQ(box_count(), 0u);
        if (quick)
            EXPECT_EQ(size, full_size);
        else
            full_size = size;
    }
}
