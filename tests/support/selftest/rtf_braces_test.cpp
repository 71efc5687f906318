#include "vlx_testsupport.h"

#include <gtest/gtest.h>

TEST(SupportRtfBraces, BalancedDocumentsEscapesAndFaults)
{
    // The text, and "" when it is balanced, else a word of why not.
    const std::pair<const char*, const char*> rows[] = {
        {"{\\rtf1}", ""}, {"{\\rtf1 {\\fonttbl{\\f0 Arial;}}{\\b x}\\par}\r\n", ""}, {"{\\rtf1 \\{ \\} \\\\}", ""},
        {"{\\rtf1 \\'7b\\'7d}", ""}, // hex escapes of brace bytes are text, not groups
        {"{\\rtf1 \\}", "unclosed"}, // an escaped brace cannot close the document
        {"{a\\\\}", ""}, {"{a\\\\\\}", "unclosed"}, // \\ is one escape, so the brace after it counts
        {"", "start"}, {"\\rtf1{}", "start"}, {"{\\rtf1 {x}", "unclosed"},
        {"{\\rtf1 x}}", "after"}, {"{\\rtf1 x}{y}", "byte 9"}, // the document closed early, then more text
    };
    for (auto [rtf, word] : rows) {
        std::string why = "not cleared";
        EXPECT_EQ(vlxtest::rtf_braces_ok(rtf, &why), !*word) << rtf;
        EXPECT_TRUE(*word ? why.find(word) != std::string::npos : why.empty()) << rtf << ": " << why;
    }
}
