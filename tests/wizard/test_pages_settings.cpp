// The settings page: mode choice, page range, and the invalid range that holds the user.
#include "test_wizard_env.h"

using settings_test = rig_env<IDD_WELCOME>;

// The page is opened directly rather than reached through the files page, and the typed range is
// parsed into the job only when Next or on_next accepts it.
TEST_F(settings_test, InvalidRangeHoldsThePageAndTheStoredRangeFollowsTheChoice)
{
    // Starting in the exact layout lets the later check show that a refused range left the stored
    // mode unchanged.
    rig->job.physLayout_mode = true;
    rig->job.noframe_mode = false;
    ASSERT_TRUE(rig->shell.set_cur_sel_id(IDD_SETTINGS));
    QLineEdit* range = rig->edit(rig->settings, RANGE_EDIT);
    rig->click(rig->settings, SOME_PAGES_RADIO);
    // "7-3" runs downward, so both Next and Back refuse it, each raising one error box, and the
    // page stays put.
    range->setText("7-3");
    rig->shell.press_next();
    EXPECT_EQ(rig->page(), IDD_SETTINGS);
    rig->shell.press_back();
    EXPECT_EQ(rig->page(), IDD_SETTINGS);
    const auto seen = taken_boxes();
    ASSERT_EQ(seen.size(), 2u);
    for (const box_record& b : seen) {
        EXPECT_EQ(b.text, "Invalid page range");
        EXPECT_EQ(b.caption, "Vellix 4.1  Error");
    }
    EXPECT_TRUE(rig->job.physLayout_mode);
    range->setText("1,3,5-10");
    // on_next returns 0 when it accepts the range; "5-10" expands to six pages, so the list holds
    // eight entries.
    EXPECT_EQ(rig->settings.on_next(), 0);
    EXPECT_EQ(rig->job.pages, "1,3,5-10");
    EXPECT_EQ(rig->job.page_list, (std::vector<int>{1, 3, 5, 6, 7, 8, 9, 10}));
    rig->click(rig->settings, ALL_PAGES_RADIO); // all pages: the typed range is not kept
    rig->shell.press_back();
    EXPECT_EQ(rig->page(), IDD_SEL_FILE);
    EXPECT_EQ(rig->job.pages, "");
    EXPECT_TRUE(rig->job.page_list.empty());
    // 259 characters can be typed; a longer stored range is shown and kept whole.
    for (size_t length : {258u, 259u, 260u, 300u}) {
        SCOPED_TRACE(length);
        // Odd lengths start with "1" and even ones with "10", and each ",1" adds two characters,
        // so the string ends exactly at the length: 259 is "1" plus 129 pieces, which gives 130
        // entries, or (259 + 1) / 2.
        std::string pages = length % 2 ? "1" : "10";
        while (pages.size() < length)
            pages += ",1";
        rig->job.set_page_range(pages);
        ASSERT_TRUE(rig->shell.set_cur_sel_id(IDD_SETTINGS));
        EXPECT_TRUE(rig->checked(rig->settings, SOME_PAGES_RADIO));
        EXPECT_EQ(rig->edit(rig->settings, RANGE_EDIT)->text().toStdString(), pages);
        EXPECT_EQ(rig->settings.on_next(), 0);
        EXPECT_EQ(rig->job.pages, pages);
        EXPECT_EQ(rig->job.page_list.size(), (length + 1) / 2);
    }
    // Only the two invalid-range boxes from the start were raised; none of the long ranges raised
    // one.
    EXPECT_EQ(box_count(), 2u);
}

TEST_F(settings_test, ArrivingByKeysTheCheckedModeHasTheFocus)
{
    rig->job.src = make_pdf("in.pdf", 1);
    rig->job.dest = path("out.doc");
    ASSERT_TRUE(rig->shell.set_cur_sel_id(IDD_SEL_FILE));
    ASSERT_TRUE(rig->activate());
    // A stored page range enables its edit, which takes the focus as it is enabled.
    const struct {
        bool exact;
        const char* pages;
        Qt::Key arrow;
    } rows[] = {
        {true, "", Qt::Key_Down}, {false, "", Qt::Key_Up}, {false, "2-3", Qt::Key_Up}, {true, "1", Qt::Key_Down}};
    // Each row stores a mode and a range, then arrives from the files page by keys, so the page
    // fills its controls from the job.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.exact ? "exact " : "flowing ") + row.pages);
        rig->job.physLayout_mode = row.exact;
        rig->job.noframe_mode = !row.exact;
        rig->job.set_page_range(row.pages);
        ASSERT_TRUE(rig->key_to(IDD_SETTINGS, Qt::Key_N));
        QWidget* mode = rig->settings.control(row.exact ? EXACT_RADIO : FLOWING_RADIO);
        EXPECT_TRUE(rig->checked(rig->settings, row.exact ? EXACT_RADIO : FLOWING_RADIO));
        // An empty stored range checks All pages and leaves the edit disabled; "2-3" or "1" checks
        // Some pages.
        EXPECT_EQ(rig->checked(rig->settings, SOME_PAGES_RADIO), *row.pages != '\0');
        EXPECT_EQ(rig->edit(rig->settings, RANGE_EDIT)->isEnabled(), *row.pages != '\0');
        EXPECT_EQ(QApplication::focusWidget(), mode);
        EXPECT_EQ(rig->ctl<QLabel>(rig->settings, MODE_TEXT)->text().toStdString(),
                  row.exact ? settings_page::EXACT_TEXT : settings_page::FLOWING_TEXT);
        // Down from exact and Up from flowing both move to the other radio button, which also
        // switches the mode text.
        press_key(row.arrow); // the keys act on the mode: the other one is chosen
        EXPECT_TRUE(rig->checked(rig->settings, row.exact ? FLOWING_RADIO : EXACT_RADIO));
        EXPECT_EQ(rig->ctl<QLabel>(rig->settings, MODE_TEXT)->text().toStdString(),
                  row.exact ? settings_page::FLOWING_TEXT : settings_page::EXACT_TEXT);
        ASSERT_TRUE(rig->key_to(IDD_SEL_FILE, Qt::Key_B));
        // Back saves the switched mode, so the job now holds the opposite of what the row stored.
        EXPECT_EQ(rig->job.physLayout_mode, !row.exact);
    }
    EXPECT_EQ(box_count(), 0u);
}
