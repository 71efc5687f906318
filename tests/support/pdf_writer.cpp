/*
 * Builds small PDF files for tests in memory. pdf_num formats every number. PdfPage methods append
 * content-stream operators to a page and record fonts, CID codes and images in the owning
 * PdfWriter. PdfWriter::str() then numbers every object and writes them with an xref table.
 * Because pages point back to the writer, font and image numbers are shared by the whole document
 * and every page gets one common resource dictionary. Callers add pages and draw on them, may add
 * their own objects through object() and resource(), then call str() or save(); font, image and
 * page object numbers are worked out only inside str().
 */
#include "vlx_testsupport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace vlxtest {

// Writes v with four decimals and then drops trailing zeros and a bare point, so 12.5 gives "12.5"
// and 72.0 gives "72".
std::string pdf_num(double v)
{
    // to_chars, not printf: a decimal-comma locale (Qt takes the environment's) would give "72,0000".
    char buf[400];
    // The fixed format with precision 4 always puts a decimal point in the text, so the zero
    // trimming below stops at that point and never removes integer digits.
    std::string s(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4).ptr);
    // trim trailing zeros so "12.0000" reads as "12"
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A small negative value such as -0.00001 rounds to "-0.0000", trims to "-0", and is folded to
    // "0".
    if (s == "-0")
        s = "0";
    return s;
}

namespace {

const auto num = pdf_num;

std::string rgb_ops(const Rgb& c, const char* op)
{
    return num(c.r) + " " + num(c.g) + " " + num(c.b) + " " + op;
}

// A PDF literal string with ( ) \ escaped; other bytes pass through.
std::string literal(const std::string& s)
{
    std::string out = "(";
    for (char ch : s) {
        if (ch == '(' || ch == ')' || ch == '\\')
            out += '\\';
        // A bare carriage return inside a literal string is read as an end of line, so it is
        // written as the \r escape to keep the byte as it is.
        if (ch == '\r') {
            out += "\\r";
            continue;
        }
        out += ch;
    }
    out += ')';
    return out;
}

// Symbol and ZapfDingbats keep their built-in encoding; str() gives every other Type1 font
// WinAnsiEncoding.
bool is_symbolic(const std::string& base_font)
{
    return base_font == "Symbol" || base_font == "ZapfDingbats";
}

}  // namespace

// ---- PdfPage

std::string PdfPage::font(const std::string& base_font)
{
    // The number is font_index's one-based position, which matches the /F1, /F2 names that str()
    // puts in the shared Font resources.
    return "/F" + std::to_string(doc_->font_index(base_font));
}

PdfPage& PdfPage::raw(const std::string& ops)
{
    content_ += ops;
    content_ += '\n';
    return *this;
}

PdfPage& PdfPage::text(double x, double y, const std::string& s,
                       const std::string& base_font, double size, Rgb color)
{
    return raw("BT " + font(base_font) + " " + num(size) + " Tf " + rgb_ops(color, "rg") +
               " " + num(x) + " " + num(y) + " Td " + literal(s) + " Tj ET");
}

PdfPage& PdfPage::cid_text(double x, double y, const std::string& utf8, double size, bool vertical)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string codes = "<";
    // Decodes UTF-8 of up to three bytes per character and writes each code point as four hex
    // digits. For "あ" (E3 81 82), n is 3 and cp goes 0x3, then 0xC1, then 0x3042, which is written
    // as 3042. A sequence cut short by the end of the string keeps the bits read so far, and i
    // still moves past the end, which ends the loop.
    for (size_t i = 0; i < utf8.size();) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        unsigned cp = n == 1 ? b : b & (n == 2 ? 0x1F : 0x0F);
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        for (int shift = 12; shift >= 0; shift -= 4)
            codes += hex[(cp >> shift) & 15];
        // Every code is appended to the writer's list, repeats included; str() turns the list into
        // the ToUnicode map and adds the CID fonts only when the list is non-empty.
        doc_->cid_codes_.push_back(cp);
    }
    codes += ">";
    // /CH and /CV are the Identity-H and Identity-V Type0 fonts that str() defines, so the same
    // hex codes are set horizontally or vertically.
    return raw(std::string("BT /") + (vertical ? "CV " : "CH ") + num(size) + " Tf " + num(x) + " " + num(y) +
               " Td " + codes + " Tj ET");
}

PdfPage& PdfPage::fill_rect(double x, double y, double w, double h, Rgb color)
{
    // q and Q save and restore the graphics state, so the fill colour does not carry over to later
    // operators.
    return raw("q " + rgb_ops(color, "rg") + " " + num(x) + " " + num(y) + " " + num(w) + " " +
               num(h) + " re f Q");
}

PdfPage& PdfPage::line(double x1, double y1, double x2, double y2, double width, Rgb color,
                       const std::vector<double>& dash)
{
    // An empty dash vector gives "[] 0 d", a solid line.
    std::string d = "[";
    for (size_t i = 0; i < dash.size(); ++i)
        d += (i ? " " : "") + num(dash[i]);
    d += "] 0 d";
    return raw("q " + rgb_ops(color, "RG") + " " + num(width) + " w " + d + " " + num(x1) + " " +
               num(y1) + " m " + num(x2) + " " + num(y2) + " l S Q");
}

PdfPage& PdfPage::image(double x, double y, double w, double h, int px_w, int px_h,
                        const std::vector<std::uint8_t>& rgb)
{
    if (px_w <= 0 || px_h <= 0 || rgb.size() != size_t(px_w) * size_t(px_h) * 3)
        throw std::invalid_argument("PdfPage::image: pixel data does not match the size");
    // Images are stored in the writer. The resource name /Im<index> is one-based, while the page
    // keeps the zero-based slot.
    doc_->images_.push_back({px_w, px_h, rgb});
    int index = int(doc_->images_.size());
    images_.push_back(index - 1);
    // The cm matrix scales the image's unit square to w by h and moves it to x, y.
    return raw("q " + num(w) + " 0 0 " + num(h) + " " + num(x) + " " + num(y) + " cm /Im" +
               std::to_string(index) + " Do Q");
}

PdfPage& PdfPage::link(double x1, double y1, double x2, double y2, const std::string& uri)
{
    // Links are not drawn; str() writes each one as a Link annotation object after the page's
    // content stream.
    links_.push_back({x1, y1, x2, y2, uri});
    return *this;
}

PdfPage& PdfPage::crop_box(double x1, double y1, double x2, double y2)
{
    crop_ = {x1, y1, x2, y2};
    return *this;
}

// ---- PdfWriter

int PdfWriter::font_index(const std::string& base_font)
{
    // A linear search keeps each base font once and returns its one-based number; a new name is
    // appended and gets the next number.
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == base_font)
            return int(i) + 1;
    fonts_.push_back(base_font);
    return int(fonts_.size());
}

std::string PdfWriter::object(const std::string& body)
{
    objects_.push_back(body);
    // Caller objects follow the catalog (1) and the pages tree (2), so the first call returns "3 0
    // R"; str() writes them at these same numbers.
    return std::to_string(2 + objects_.size()) + " 0 R";
}

void PdfWriter::resource(const std::string& kind, const std::string& name, const std::string& ref)
{
    // Entries of one kind are joined into a single dictionary body, which str() merges with the
    // font entries of the same kind.
    resources_[kind] += " /" + name + " " + ref;
}

std::string pdf_stream(const std::string& dict, const std::string& data)
{
    // Length counts only the data bytes, not the newline written before endstream; an empty dict
    // gives "<< /Length n >>".
    return "<< " + dict + (dict.empty() ? "" : " ") + "/Length " + std::to_string(data.size()) + " >>\nstream\n" +
           data + "\nendstream";
}

PdfPage& PdfWriter::add_page(double width, double height, int rotate)
{
    // Each page is allocated on its own, so the returned reference stays valid when pages_ grows.
    pages_.emplace_back(new PdfPage(this, width, height, rotate));
    return *pages_.back();
}

std::string PdfWriter::str() const
{
    // Object numbers: 1 catalog, 2 pages, the caller's own objects, then fonts, the CID fonts (when used: two Type0
    // fonts, their descendant, its descriptor, the ToUnicode map), images, and per page:
    // page, content, one per link annotation.
    const int first_font = 3 + int(objects_.size());
    const int cid_font = first_font + int(fonts_.size());
    // Example with one caller object, two fonts, CID text, one image and one page with one link:
    // first_font is 4, cid_font 6, first_image 11, the page 12, its content 13, the link 14, and
    // count 15.
    const int first_image = cid_font + (cid_codes_.empty() ? 0 : 5);
    int next = first_image + int(images_.size());
    std::vector<int> page_obj;
    for (const auto& p : pages_) {
        page_obj.push_back(next);
        next += 2 + int(p->links_.size());
    }
    const int count = next;  // objects 1 .. count-1

    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    // offset is indexed by object number; put records where each object starts so the xref table
    // can list it.
    std::vector<size_t> offset(count, 0);
    auto put = [&](int n, const std::string& body) {
        offset[n] = out.size();
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    };
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };

    put(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < page_obj.size(); ++i)
        kids += (i ? " " : "") + ref(page_obj[i]);
    put(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
    for (size_t i = 0; i < objects_.size(); ++i)
        put(3 + int(i), objects_[i]);
    for (size_t i = 0; i < fonts_.size(); ++i)
        put(first_font + int(i), "<< /Type /Font /Subtype /Type1 /BaseFont /" + fonts_[i] +
                                     (is_symbolic(fonts_[i]) ? "" : " /Encoding /WinAnsiEncoding") + " >>");

    if (!cid_codes_.empty()) {
        // Both Type0 fonts share one descendant font and one ToUnicode map; only the Identity
        // encoding differs.
        for (int v = 0; v < 2; ++v)
            put(cid_font + v, std::string("<< /Type /Font /Subtype /Type0 /BaseFont /MS-Mincho /Encoding /Identity-") +
                                  (v ? "V" : "H") + " /DescendantFonts [" + ref(cid_font + 2) + "] /ToUnicode " +
                                  ref(cid_font + 4) + " >>");
        put(cid_font + 2, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /MS-Mincho /CIDSystemInfo << /Registry (Adobe) "
                          "/Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                              ref(cid_font + 3) + " /DW 1000 /CIDToGIDMap /Identity >>");
        put(cid_font + 3, "<< /Type /FontDescriptor /FontName /MS-Mincho /Flags 6 /FontBBox [0 -141 1000 859] "
                          "/ItalicAngle 0 /Ascent 859 /Descent -141 /CapHeight 859 /StemV 80 >>");
        // Code n is U+n.
        std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                          "/CMapName /Adobe-Identity-UCS def /CMapType 2 def\n"
                          "1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
        // The map is written in bfchar blocks of at most 100 entries, the CMap limit per block, so
        // 250 codes give blocks of 100, 100 and 50.
        for (size_t i = 0; i < cid_codes_.size(); i += 100) {
            size_t n = std::min<size_t>(100, cid_codes_.size() - i);
            map += std::to_string(n) + " beginbfchar\n";
            for (size_t k = i; k < i + n; ++k) {
                char entry[32];
                std::snprintf(entry, sizeof entry, "<%04X> <%04X>\n", cid_codes_[k], cid_codes_[k]);
                map += entry;
            }
            map += "endbfchar\n";
        }
        map += "endcmap CMapName currentdict /CMap defineresource pop end end";
        put(cid_font + 4, pdf_stream("", map));
    }

    for (size_t i = 0; i < images_.size(); ++i) {
        const Image& im = images_[i];
        put(first_image + int(i), pdf_stream("/Type /XObject /Subtype /Image /Width " + std::to_string(im.w) + " /Height " +
                                                 std::to_string(im.h) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                                             std::string(im.rgb.begin(), im.rgb.end())));
    }

    // A single resource dictionary is built and given to every page, so any page can name every
    // font and image.
    std::string resources = "<< /ProcSet [/PDF /Text /ImageC]";
    // Working on a copy keeps str() const. The std::map orders kinds by name, and the writer's
    // fonts come after any Font entries added through resource().
    std::map<std::string, std::string> kinds = resources_;
    for (size_t i = 0; i < fonts_.size(); ++i)
        kinds["Font"] += " /F" + std::to_string(i + 1) + " " + ref(first_font + int(i));
    if (!cid_codes_.empty())
        kinds["Font"] += " /CH " + ref(cid_font) + " /CV " + ref(cid_font + 1);
    for (const auto& [kind, entries] : kinds)
        resources += " /" + kind + " <<" + entries + " >>";
    if (!images_.empty()) {
        resources += " /XObject <<";
        for (size_t i = 0; i < images_.size(); ++i)
            resources += " /Im" + std::to_string(i + 1) + " " + ref(first_image + int(i));
        resources += " >>";
    }
    resources += " >>";

    for (size_t i = 0; i < pages_.size(); ++i) {
        const PdfPage& p = *pages_[i];
        const int obj = page_obj[i];
        std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(p.width_) + " " + num(p.height_) + "]";
        if (!p.crop_.empty())
            page += " /CropBox [" + num(p.crop_[0]) + " " + num(p.crop_[1]) + " " + num(p.crop_[2]) + " " +
                    num(p.crop_[3]) + "]";
        if (p.rotate_ != 0)
            page += " /Rotate " + std::to_string(p.rotate_);
        page += " /Resources " + resources + " /Contents " + ref(obj + 1);
        for (size_t k = 0; k < p.links_.size(); ++k)
            page += (k ? " " : " /Annots [") + ref(obj + 2 + int(k)) + (k + 1 < p.links_.size() ? "" : "]");
        put(obj, page + " >>");
        put(obj + 1, pdf_stream("", p.content_));
        for (size_t k = 0; k < p.links_.size(); ++k) {
            const auto& l = p.links_[k];
            put(obj + 2 + int(k), "<< /Type /Annot /Subtype /Link /Rect [" + num(l.x1) + " " + num(l.y1) + " " +
                                      num(l.x2) + " " + num(l.y2) + "] /Border [0 0 0]" +
                                      (l.uri.empty() ? "" : " /A << /S /URI /URI " + literal(l.uri) + " >>") + " >>");
        }
    }

    const size_t xref = out.size();
    // Entry 0 is the head of the free list with generation 65535. Every entry is exactly 20 bytes,
    // as the xref format requires.
    out += "xref\n0 " + std::to_string(count) + "\n0000000000 65535 f \n";
    for (int n = 1; n < count; ++n) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset[n]);
        out += entry;
    }
    // Size is one more than the highest object number, and startxref holds the byte offset of the
    // xref keyword.
    out += "trailer\n<< /Size " + std::to_string(count) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

void PdfWriter::save(const std::string& path) const
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << str();
    f.close();
    // Checking after close catches errors flushed at close as well as a file that could not be
    // opened.
    if (!f)
        throw std::runtime_error("PdfWriter::save: cannot write " + path);
}

}  // namespace vlxtest
