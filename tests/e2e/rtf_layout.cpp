/*
 * Checks the exact RTF layout the converter writes and recovers its text for word-order tests.
 * parse_rtf walks the file front to back with a Cursor, pattern by pattern. It expects a fixed
 * header with the font table, then for each page a section break (after the first page), the paper
 * size, an optional picture shape carrying hex JPEG data, an optional colour table and the
 * margins. It records their numbers and the page body. rtf_plain_text strips markup down to
 * visible text, and words_of and in_order compare that text with the words the PDF generators
 * promise. jpeg_frame reads a decoded picture's size.
 */
#include "e2e.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

namespace e2e {

namespace {

// The header must carry these entries verbatim and in this order, or parse_rtf stops at the
// header.
const char* const FONTS[] = {
    "{\\f11\\fswiss\\fcharset0 Arial Narrow;}",   "{\\f10\\fswiss\\fcharset0 Arial;}",
    "{\\f12\\fswiss\\fcharset0 Franklin Gothic;}", "{\\f13\\fswiss\\fcharset0 Verdana;}",
    "{\\f20\\froman\\fcharset0 Times New Roman;}", "{\\f21\\froman\\fcharset0 Garamond;}",
    "{\\f22\\froman\\fcharset0 Palatino Linotype;}", "{\\f30\\fmodern\\fcharset0 Courier New;}",
    "{\\f31\\fmodern\\fcharset0 Lucida Console;}", "{\\f40\\ftech\\fcharset2 Symbol;}",
    "{\\f50\\fscript\\fcharset0 Garamond;}",       "{\\f60 Haettenschweiler;}",
};

// Opens every page after the first, and also marks where a page body ends.
const char* const SECTION = "\\sect\\sectd\\sbkpage\\margtsxn";
// Each '#' is read, in order, into shpright, shpbottom, picw, pich, picwgoal and pichgoal.
const char* const PICTURE_HEAD =
    "{\\shp\n{\\*\\shpinst\\shpleft0\\shptop0\\shpright#\\shpbottom#\n"
    "\\shpfhdr0\\shpbxpage\\shpbypage\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0\n"
    "{\\sp{\\sn shapeType}{\\sv 75}}\n{\\sp{\\sn pib}{\\sv {\\pict\\jpegblip\\picw# \\pich#\n"
    "\\picwgoal# \\pichgoal#\n\\picscalex100 \\picscaley100\n";
const char* const FRAME_ANCHOR = "\\pard\\plain\\fs2\\par\r\n";
const char* const PICTURE_TAIL =
    "\n}}}\n{\\sp{\\sn fRecolorFillAsPicture}{\\sv 0}}\n{\\sp{\\sn posrelh}{\\sv 1}}"
    "\n{\\sp{\\sn posrelv}{\\sv 1}}\n{\\sp{\\sn fAllowOverlap}{\\sv 1}}"
    "\n{\\sp{\\sn fBehindDocument}{\\sv 1}}\n}}";

// Six levels per channel, with red outermost, give 216 entries after the empty default entry; the
// first two are red0 green0 blue0, then red0 green0 blue50.
std::string colortbl_line()
{
    std::string c = "{\\colortbl;";
    for (int r = 0; r <= 250; r += 50)
        for (int g = 0; g <= 250; g += 50)
            for (int b = 0; b <= 250; b += 50)
                c += "\\red" + std::to_string(r) + "\\green" + std::to_string(g) + "\\blue" + std::to_string(b) + ";";
    return c + "}\r\n";
}

int hexval(char c)
{
    // Only lowercase hex digits count, so an uppercase digit ends the picture data.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Reads the file front to back; the first failed expectation records where it happened.
struct Cursor {
    const std::string& s;
    std::string* err;
    // pos moves only after a whole pattern matches, so after a failure it still points at the
    // pattern's start.
    size_t pos = 0;

    bool at(const std::string& lit) const { return s.compare(pos, lit.size(), lit) == 0; }
    // Reads a pattern: literal bytes, '#' for a signed decimal number stored in the next of nums.
    bool take(const std::string& pattern, std::vector<long*> nums = {})
    {
        size_t p = pos, k = 0;
        for (char c : pattern) {
            if (c == '#') {
                size_t d = p + (p < s.size() && s[p] == '-');
                if (d >= s.size() || !std::isdigit(static_cast<unsigned char>(s[d])))
                    return fail(pattern, p);
                char* end = nullptr;
                *nums.at(k++) = std::strtol(s.c_str() + p, &end, 10);
                p = size_t(end - s.c_str());
            } else if (p >= s.size() || s[p++] != c) {
                // On a mismatch, p has already passed the compared byte, so p - 1 names it.
                return fail(pattern, p - 1);
            }
        }
        pos = p;
        return true;
    }
    bool fail(const std::string& pattern, size_t p)
    {
        // Only the first failure is kept, so the message points at the earliest divergence.
        if (err->empty())
            *err = "expected \"" + pattern.substr(0, 40) + "\" at byte " + std::to_string(pos) +
                   ", mismatch at byte " + std::to_string(p) + ": \"" + s.substr(p, 60) + "\"";
        return false;
    }
};

std::string expected_head()
{
    std::string h = "{\\rtf \\ansi\\ansicpg1252\\deff0\r\n{\\fonttbl";
    for (const char* f : FONTS)
        h += f;
    return h + "}\r\n";
}

} // namespace

RtfDoc parse_rtf(const std::string& rtf, bool closing)
{
    RtfDoc doc;
    Cursor c{rtf, &doc.error};
    size_t end = rtf.size();
    if (closing) {
        if (rtf.size() < 3 || rtf.compare(rtf.size() - 3, 3, "}\r\n") != 0) {
            doc.error = "the document does not end with \"}\" CR LF";
            return doc;
        }
        // The final brace and CR LF are kept out of the last page body.
        end -= 3;
    }
    if (!c.take(expected_head()))
        return doc;
    // Each pass consumes one page; on any failure the pages read so far are returned with error
    // set.
    while (c.pos < end) {
        RtfPage pg;
        RtfPicture& pic = pg.picture;
        // The first page has no section break, so its margtsxn stays 0.
        if (!doc.pages.empty() && !c.take(SECTION + std::string("#\\pard\r\n"), {&pg.margtsxn}))
            return doc;
        if (!c.take("\\jexpand\\viewkind1\\paperw#\\paperh#\r\n", {&pg.paperw, &pg.paperh}))
            return doc;
        // at() only peeks, so a page without a picture records no error.
        pg.has_picture = c.at("{\\shp");
        if (pg.has_picture) {
            if (!c.take(PICTURE_HEAD, {&pic.shpright, &pic.shpbottom, &pic.picw, &pic.pich, &pic.picwgoal, &pic.pichgoal}))
                return doc;
            // Hex pairs are decoded until a byte that is not a hex digit; a line break inside the
            // data ends the loop early, and the tail match then fails.
            for (; c.pos + 1 < rtf.size() && hexval(rtf[c.pos]) >= 0 && hexval(rtf[c.pos + 1]) >= 0; c.pos += 2)
                pic.jpeg.push_back(static_cast<char>(hexval(rtf[c.pos]) * 16 + hexval(rtf[c.pos + 1])));
            if (!c.take(PICTURE_TAIL))
                return doc;
            // Framed layouts give the picture a body paragraph of its own to anchor in.
            pg.picture_anchor = c.at(FRAME_ANCHOR) && c.take(FRAME_ANCHOR);
        }
        pg.has_colortbl = c.at("{\\colortbl");
        if ((pg.has_colortbl && !c.take(colortbl_line())) ||
            !c.take("\\margt#\\margb#\\margr#\\margl#\r\n", {&pg.margt, &pg.margb, &pg.margr, &pg.margl}))
            return doc;
        // The body runs to the next section break, or to end if there is none.
        size_t next = std::min(rtf.find(SECTION, c.pos), end);
        pg.body = rtf.substr(c.pos, next - c.pos);
        c.pos = next;
        doc.pages.push_back(std::move(pg));
    }
    return doc;
}

std::string rtf_plain_text(const std::string& rtf)
{
    // These are prefix tests, so any group starting with one of them, such as "{\\shpinst" or
    // "{\\*\\shpinst", is dropped with everything nested inside it.
    static const char* const skipped[] = {"\\*", "\\fonttbl", "\\colortbl", "\\shp", "\\pict", "\\fldinst"};
    static const std::set<std::string> blanks{"par", "line", "sect", "column", "cell", "row", "tab", "page", "bullet"};
    auto alpha = [&](size_t j) { return j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])); };
    auto digit = [&](size_t j) { return j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j])); };
    std::string out;
    // Holds each enclosing group's skip state, restored at its closing brace, so skipping ends
    // exactly where the dropped group ends.
    std::vector<bool> stack;
    bool skip = false;
    auto put = [&](char c) { out += skip ? "" : std::string(1, c); };
    for (size_t i = 0; i < rtf.size(); ++i) {
        char c = rtf[i], n = i + 1 < rtf.size() ? rtf[i + 1] : 0;
        if (c == '{') {
            stack.push_back(skip);
            for (const char* s : skipped)
                skip = skip || rtf.compare(i + 1, std::strlen(s), s) == 0;
        } else if (c == '}' && !stack.empty()) {
            skip = stack.back();
            stack.pop_back();
        } else if (c == '\\' && (n == '\\' || n == '{' || n == '}')) {
            put(n), ++i;
        } else if (c == '\\' && n == '\'') {
            // For example, \\'41 becomes 'A'; i += 3 plus the loop's ++i steps past all four
            // characters.
            put(static_cast<char>(std::strtol(rtf.substr(i + 2, 2).c_str(), nullptr, 16))), i += 3;
        } else if (c == '\\' && alpha(i + 1)) {
            size_t j = i + 1;
            while (alpha(j))
                ++j;
            std::string word = rtf.substr(i + 1, j - i - 1);
            // A control word takes an optional minus sign, digits and one delimiting space;
            // "\\fs24 x" yields the word "fs" and leaves i just before 'x'.
            j += j < rtf.size() && rtf[j] == '-';
            while (digit(j))
                ++j;
            j += j < rtf.size() && rtf[j] == ' ';
            if (blanks.count(word))
                put(' ');
            // The loop's ++i then moves to j.
            i = j - 1;
        } else if (c == '\\') {
            // Other control symbols, for example \\-, are dropped together with their character.
            if (n == '~')
                put(' ');
            ++i;
        } else if (c != '\r' && c != '\n' && c != '}') {
            put(c);
        }
    }
    return out;
}

std::string rtf_underlined_text(const std::string& rtf)
{
    std::string out;
    for (size_t p = rtf.find("{\\ul "); p != std::string::npos; p = rtf.find("{\\ul ", p + 1)) {
        size_t close = rtf.find('}', p + 5);
        if (close == std::string::npos)
            break;
        out += rtf_plain_text(rtf.substr(p + 5, close - p - 5));
    }
    return out;
}

std::vector<std::string> words_of(const std::string& text)
{
    // A separator starts a new word only after a non-empty one, so runs of separators leave no
    // empty words; "a, b1" gives {"a", "b1"}. Bytes outside ASCII count as separators.
    std::vector<std::string> words(1);
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            words.back() += c;
        else if (!words.back().empty())
            words.emplace_back();
    if (words.back().empty())
        words.pop_back();
    return words;
}

bool in_order(const std::vector<std::string>& hay, const std::vector<std::string>& needles, std::string* why)
{
    size_t h = 0;
    // Greedy: each needle takes the earliest matching word after the previous match. With hay {a,
    // b, a}, the needles {a, a} pass, but {b, b} fail at word #1. Empty needles always pass.
    for (size_t n = 0; n < needles.size(); ++n) {
        while (h < hay.size() && hay[h] != needles[n])
            ++h;
        if (h == hay.size()) {
            if (why) {
                *why = "word #" + std::to_string(n) + " \"" + needles[n] + "\" not found in order; text:";
                for (const std::string& w : hay)
                    *why += " " + w;
            }
            return false;
        }
        ++h;
    }
    return true;
}

bool jpeg_frame(const std::string& j, int* width, int* height)
{
    auto byte = [&](size_t i) { return unsigned(static_cast<unsigned char>(j[i])); };
    // Requires the start-of-image marker at the front and the end-of-image marker at the back.
    if (j.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8 || byte(j.size() - 2) != 0xFF || byte(j.size() - 1) != 0xD9)
        return false;
    // Each segment is 0xFF, a marker byte and a big-endian length that counts its own two bytes,
    // so the next segment starts at p + 2 + length. The walk stops at the first byte that is not
    // 0xFF, and p + 9 keeps bytes up to p + 8 readable.
    for (size_t p = 2; p + 9 <= j.size() && byte(p) == 0xFF; p += 2 + byte(p + 2) * 256 + byte(p + 3)) {
        unsigned m = byte(p + 1);
        // C4, C8 and CC share the frame range but are not frame headers. After the length comes
        // one precision byte, then height and width, each big-endian; bytes 0x01 0xE0 give 480.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            *height = int(byte(p + 5) * 256 + byte(p + 6));
            *width = int(byte(p + 7) * 256 + byte(p + 8));
            return true;
        }
    }
    return false;
}

std::vector<std::string> rtf_words(const std::string& rtf)
{
    return words_of(rtf_plain_text(rtf));
}

} // namespace e2e
