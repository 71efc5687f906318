// The welcome and finish pages: profiles in and out, the maker's link, opening the result.
#include "plat_tmpreg.h"
#include "test_wizard_env.h"
#include "tk_log.h"
#include "tk_prof.h"

#include <QProcess>
#include <QPushButton>

namespace {

using welcome_test = rig_env<IDD_WELCOME>;

// Shows the finish page without running a conversion.
struct finish_test : rig_env<0> {
    void show_finish(bool open_on_exit)
    {
        rig->job.dest = path("result.doc");
        rig->job.open_on_exit = open_on_exit;
        rig->job.run_done = true;
        rig->start();
        ASSERT_TRUE(rig->shell.set_cur_sel_id(IDD_FINISH));
    }
};

} // namespace

// Refused profiles are reported by name and change nothing; a loaded one shows on the following pages.
TEST_F(welcome_test, LoadedProfileShowsOnTheFollowingPages)
{
    rig->job.src = "/keep.pdf";
    rig->job.dest = "/keep.doc";
    rig->job.password = "old";
    rig->job.physLayout_mode = false;
    rig->job.noframe_mode = true;
    rig->job.set_page_range("4-9");
    const std::string fifo = path("fifo.vlx");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(rig->activate()); // the buttons' Alt keys act in the active window
    // What the files and settings pages show, seen from the welcome page.
    auto expect_shown = [&](const char* src, const char* dest, const char* password, bool exact, const char* pages) {
        ASSERT_TRUE(rig->key_to(IDD_SEL_FILE, Qt::Key_N));
        EXPECT_EQ(rig->edit(rig->sel, SRC_EDIT)->text(), src);
        EXPECT_EQ(rig->edit(rig->sel, DEST_EDIT)->text(), dest);
        EXPECT_EQ(rig->edit(rig->sel, PASSWORD_EDIT)->text(), password);
        rig->shell.set_cur_sel_id(IDD_SETTINGS);
        EXPECT_TRUE(rig->checked(rig->settings, exact ? EXACT_RADIO : FLOWING_RADIO));
        EXPECT_TRUE(rig->checked(rig->settings, SOME_PAGES_RADIO));
        EXPECT_EQ(rig->edit(rig->settings, RANGE_EDIT)->text(), pages);
        rig->shell.set_cur_sel_id(IDD_WELCOME);
    };
    const std::string names = "src=/data/in.pdf\ndest=/data/out.doc\npassword=pw\nmode=1\n";
    const struct {
        std::string file, message;
    } rows[] = {
        {write_profile("bad.vlx", names + "pages=zz\n"), "Invalid page range"},
        {write_profile("late.vlx", names + "pages=1,3-1\nlogfile=" + path("x.log") + "\n"), "Invalid page range"},
        {make_pdf("report.pdf", 1), VLX_NOT_A_PROFILE},
        {fifo, "Profile does not exist. Please verify the correct path/name was given."}, // not read for ever
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        chosen = row.file;
        const size_t before = box_count();
        QTest::keyClick(&rig->shell, Qt::Key_L, Qt::AltModifier); // Load Settings, clicked after a moment
        ASSERT_TRUE(QTest::qWaitFor([&] { return box_count() > before; }));
        ASSERT_EQ(box_count(), before + 1);
        EXPECT_EQ(boxes.back().text, row.file + ": " + row.message);
        EXPECT_EQ(rig->page(), IDD_WELCOME);
    }
    EXPECT_EQ(rig->job.logfile, "");
    EXPECT_EQ(rig->job.pages, "4-9");
    EXPECT_EQ(rig->job.page_list, (std::vector<int>{4, 5, 6, 7, 8, 9}));
    expect_shown("/keep.pdf", "/keep.doc", "old", false, "4-9"); // what was there before

    chosen = write_profile("job.vlx", names + "convert graphics=0\nline breaks=0\nrecognize tables=1\npages=2-3\n"
                                              "logfile=/no/such/folder/x.log\n");
    rig->click(rig->welcome, LOAD_PROFILE);
    EXPECT_EQ(box_count(), std::size(rows));
    EXPECT_EQ(dialogs, std::vector<std::string>(std::size(rows) + 1, "Select Profile File"));
    EXPECT_EQ(rig->job.logfile, "/no/such/folder/x.log"); // kept for Save Settings, never written
    EXPECT_EQ(tk_logger::slot(), nullptr);
    ASSERT_TRUE(rig->job.store_profile(path("again.vlx")));
    tk_profile again;
    ASSERT_TRUE(again.load(path("again.vlx")));
    EXPECT_EQ(again.get_value(TK_GENERIC_SECTION, "logfile"), "/no/such/folder/x.log");
    expect_shown("/data/in.pdf", "/data/out.doc", "pw", true, "2-3");
    EXPECT_FALSE(rig->checked(rig->sel, GRAPHICS_BOX));
    EXPECT_TRUE(rig->checked(rig->sel, TABLES_BOX));
}

TEST_F(welcome_test, HyperlinkIsAttachedOnceAndF1OpensHelp)
{
    rig->shell.press_next();
    rig->shell.press_back();
    ASSERT_EQ(rig->page(), IDD_WELCOME);
    auto* link = rig->ctl<QLabel>(rig->welcome, WELCOME_LINK);
    ASSERT_NE(link, nullptr);
    emit link->linkActivated(QString::fromUtf8(VLX_MAKER_URL));
    ASSERT_EQ(urls.size(), 1u); // one connection, one opening
    EXPECT_EQ(urls[0].toString().toStdString(), VLX_MAKER_URL);
    wizard_shell::set_help_file(write_file(path("vellix.html"), "<html></html>"));
    QTest::keyClick(&rig->shell, Qt::Key_F1);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[1].toLocalFile().toStdString(), path("vellix.html"));
}

TEST_F(finish_test, SavedProfileGetsItsExtensionAndFinishOpensTheDocumentWhenAsked)
{
    rig->job.src = "/data/a.pdf";
    rig->job.set_page_range("4-9");
    show_finish(false);
    chosen = path("no/such/folder/p.vlx");
    rig->click(rig->finish, SAVE_PROFILE);
    ASSERT_EQ(box_count(), 1u);
    chosen = path("mine");
    rig->click(rig->finish, SAVE_PROFILE);
    EXPECT_EQ(box_count(), 1u);
    tk_profile p;
    ASSERT_TRUE(p.load(path("mine.vlx")));
    EXPECT_EQ(p.get_value(TK_GENERIC_SECTION, "src"), "/data/a.pdf");
    EXPECT_EQ(p.get_value(TK_GENERIC_SECTION, "pages"), "4-9");
    // a destination typed without its folder is the current folder's, as the run wrote it
    gui_open_file("typed.doc");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), std::filesystem::current_path().string() + "/typed.doc");
}

// The desktop's opener (xdg-open, which Qt's desktop services start detached) begins with the two
// signals a failed write raises at their defaults: the wizard lets them pass, and an ignored one
// would stay ignored through exec. The tests' offscreen platform opens nothing itself.
TEST_F(finish_test, OpenerStartsWithTheWriteFailureSignalsAtTheirDefaults)
{
    vlxtest::write_sigign_stand_in(dir, "xdg-open");
    plat::remove_temp_files_on_signals(); // as the program's entry does
    const QString url = QUrl::fromLocalFile(QString::fromStdString(path("result.doc"))).toString();
    ASSERT_TRUE(QProcess::startDetached(QString::fromStdString(path("xdg-open")), {url}));
    EXPECT_EQ(vlxtest::write_failures_ignored_by(dir, "xdg-open"), "");
}

// The remembered choice shows on arrival, with the focus: Space changes it and Return finishes.
TEST_F(finish_test, OpenOnExitHasTheFocusOnArrival)
{
    for (bool remembered : {false, true}) {
        SCOPED_TRACE(remembered);
        rig.reset(); // one job at a time
        rig = std::make_unique<wizard_rig>();
        const size_t opened = urls.size();
        show_finish(remembered);
        ASSERT_TRUE(rig->activate());
        EXPECT_EQ(QApplication::focusWidget(), rig->finish.control(OPEN_ON_EXIT_BOX));
        EXPECT_EQ(rig->checked(rig->finish, OPEN_ON_EXIT_BOX), remembered);
        EXPECT_FALSE(rig->shell.button(wizard_shell::ID_HELP)->isEnabled());
        press_key(Qt::Key_Space);
        EXPECT_EQ(rig->checked(rig->finish, OPEN_ON_EXIT_BOX), !remembered);
        press_key(Qt::Key_Return); // Finish
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig->shell.isVisible(); }));
        EXPECT_EQ(rig->job.open_on_exit, !remembered); // remembered for the next run
        EXPECT_EQ(urls.size(), opened + !remembered); // the document opens only when asked
    }
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0].toLocalFile().toStdString(), path("result.doc"));
    EXPECT_TRUE(dialogs.empty()); // Save Settings was not pressed
}
