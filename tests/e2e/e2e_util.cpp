/*
 * Reads converted files back through external tools. Each helper builds a shell command around the
 * quoted path and returns what vlxtest::command_output captures from standard output; the PDF
 * helpers use pdftotext and pdfinfo, and odt_content uses unzip.
 */
#include "e2e.h"

#include <filesystem>

namespace e2e {

std::string swap_ext(const std::string& path, const std::string& outdir, const std::string& ext)
{
    // stem() drops the directory and only the last extension, so ("in/report.pdf", "out", ".doc")
    // gives "out/report.doc".
    return outdir + "/" + std::filesystem::path(path).stem().string() + ext;
}

// What cmd writes to stdout; its complaints are not the test's.
static std::string quiet_output(const std::string& cmd)
{
    std::string dropped;
    return vlxtest::command_output(cmd, nullptr, &dropped);
}

std::string pdf_text(const std::string& pdf, int page)
{
    // A page of 0 or less adds no range, so the text of every page comes back; page 3 adds "-f 3
    // -l 3 ".
    std::string range = page > 0 ? "-f " + std::to_string(page) + " -l " + std::to_string(page) + " " : "";
    return quiet_output("pdftotext -enc UTF-8 " + range + "'" + pdf + "' -");
}

double pdf_word_top(const std::string& pdf, const std::string& word)
{
    std::string html = quiet_output("pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
    size_t end = html.find(">" + word + "</word>");
    // With -bbox, each word's attributes come before its text, so the nearest "yMin=\"" before the
    // match belongs to that word; 6 skips those six characters.
    size_t at = html.rfind("yMin=\"", end);
    if (end == std::string::npos || at == std::string::npos)
        return -1;
    return std::atof(html.c_str() + at + 6);
}

int pdf_pages(const std::string& pdf)
{
    // If pdfinfo prints no "Pages:" line, atoi gets an empty string and the result is 0.
    return std::atoi(vlxtest::command_output("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'").c_str());
}

std::string odt_content(const std::string& odt)
{
    return quiet_output("unzip -p '" + odt + "' content.xml");
}

} // namespace e2e
