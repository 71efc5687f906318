/*
 * Paints a page with poppler's Splash device, except that fills and strokes that look like rules
 * go to the shared underline processor instead of the bitmap. Each fill or stroke runs inside the
 * guard: it sets the processor's single_subpath flag, then tries capture_fill or capture_stroke,
 * and paints through the base class only if capture declines. Capture needs drawing to go to the
 * page bitmap recorded at startPage, no soft mask, a marking colour space that is not a pattern,
 * and a device box that the clip accepts. in_shading is set by each shaded-fill entry point and
 * cleared by restoreState and startPage; while it is set, fills are painted and not captured.
 */
#include "raster_output_dev.h"

#include "pdf_color.h"
#include "pdf_ulin.h"
#include "rule_shape.h"
#include "tk_log.h"

#include <GfxState.h>
#include <splash/Splash.h>
#include <splash/SplashPath.h>
#include <splash/SplashPattern.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Paper colour for the base constructor; in RGB8 mode only the first three bytes are colour.
SplashColor white = {255, 255, 255, 0};

// Every vertex of every polyline, mapped through the CTM into device space and joined into one
// flat list. Polyline boundaries are dropped, because the list only feeds a bounding box.
std::vector<rule_pt> device_points(const std::vector<rule_poly>& polys, const double* ctm)
{
    std::vector<rule_pt> pts;
    for (const rule_poly& poly : polys)
        for (const rule_pt& p : poly.pts)
            pts.push_back(rule_apply(ctm, p));
    return pts;
}

// Converts the GfxRGB to 8-bit channels and wraps them in a solid-colour pattern. Callers pass
// noClip as true only when the shape's box lies wholly inside the clip.
uline_attr* make_attr(const GfxRGB& rgb, double alpha, bool noClip)
{
    pdf_rgb8 c = pdf_rgb_to_bytes(rgb);
    SplashColor sc = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g), static_cast<unsigned char>(c.b), 0};
    return new uline_attr(new SplashSolidColor(sc), alpha, noClip);
}

// The outline a wide stroke of these polylines fills, in user space. The library dashes the path
// with the current dash pattern first, so a dashed stroke gives the outline of all its dashes.
std::unique_ptr<SplashPath> stroke_outline(Splash& splash, const std::vector<rule_poly>& polys, double width)
{
    // Each polyline needs at least one point, because front() is taken without a check.
    SplashPath path;
    for (const rule_poly& poly : polys) {
        path.moveTo(poly.pts.front().x, poly.pts.front().y);
        for (std::size_t i = 1; i < poly.pts.size(); ++i)
            path.lineTo(poly.pts[i].x, poly.pts[i].y);
        if (poly.closed)
            path.close();
    }
    return std::unique_ptr<SplashPath>(splash.makeStrokePath(&path, width, true));
}

// Walks the stroke outline point by point; the per-point flag is read and ignored, so curve and
// subpath markers do not affect the box.
std::vector<rule_pt> device_points(SplashPath& path, const double* ctm)
{
    std::vector<rule_pt> pts;
    for (int i = 0; i < path.getLength(); ++i) {
        double x, y;
        unsigned char f;
        path.getPoint(i, &x, &y, &f);
        pts.push_back(rule_apply(ctm, {x, y}));
    }
    return pts;
}

} // namespace

RasterOutputDev::RasterOutputDev() : SplashOutputDev(splashModeRGB8, 1, false, white, true)
{
    tk_log(2, "RasterOutputDev::RasterOutputDev");
    setVectorAntialias(false);
}

void RasterOutputDev::startPage(int pageNum, GfxState* state, XRef* xref)
{
    tk_log(1, "RasterOutputDev::startPage(%d)", pageNum);
    SplashOutputDev::startPage(pageNum, state, xref);
    // Tiles, transparency groups and soft masks paint into other bitmaps: only this one holds rules.
    page_bitmap = getBitmap();
    // Resets the flag so that a shading left open on the previous page cannot block capture on
    // this one.
    in_shading = false;
}

bool RasterOutputDev::beginType3Char(GfxState* state, double, double, double, double, CharCode code, const Unicode*, int)
{
    tk_log(1, "RasterOutputDev::beginType3Char(%u)", code);
    // Render modes 3 and 7 paint nothing; true skips the glyph procedure.
    return (state->getRender() & 3) == 3;
}

void RasterOutputDev::rethrowPending()
{
    // Rethrows whatever guard.run caught in fill, eoFill or stroke; call this after the library's
    // display routine has returned.
    guard.rethrow();
}

void RasterOutputDev::fill(GfxState* state)
{
    tk_log(1, "RasterOutputDev::fill");
    // The lambda runs inside the guard, so an exception from capture or from base painting is held
    // rather than unwinding through the interpreter.
    guard.run([&] { fill_with(state, false); });
}

void RasterOutputDev::eoFill(GfxState* state)
{
    tk_log(1, "RasterOutputDev::eoFill");
    guard.run([&] { fill_with(state, true); });
}

void RasterOutputDev::fill_with(GfxState* state, bool eo)
{
    pdf_uline_processor& proc = pdf_uline_processor::instance();
    // Inside a shading the flag is forced false and capture is skipped, so every small fill the
    // shading makes is painted. Outside a shading, a one-subpath path sets the flag, which
    // rule_fill_candidate then weighs.
    proc.single_subpath = !in_shading && state->getPath()->getNumSubpaths() == 1;
    if (!in_shading && capture_fill(state, proc))
        return;
    if (eo)
        SplashOutputDev::eoFill(state);
    else
        SplashOutputDev::fill(state);
}

void RasterOutputDev::stroke(GfxState* state)
{
    tk_log(1, "RasterOutputDev::stroke");
    guard.run([&] {
        pdf_uline_processor& proc = pdf_uline_processor::instance();
        const GfxPath* path = state->getPath();
        // For strokes the flag means one subpath of exactly two points, a single straight segment;
        // capture_stroke rejects hairlines without it.
        proc.single_subpath = path->getNumSubpaths() == 1 && path->getSubpath(0)->getNumPoints() == 2;
        if (!capture_stroke(state, proc))
            SplashOutputDev::stroke(state);
    });
}

bool RasterOutputDev::useShadedFills(int type)
{
    // Asking for types 6 and 7 routes patch meshes through patchMeshShadedFill below, where
    // in_shading is set. Other types are left to the base class.
    return type == 6 || type == 7 || SplashOutputDev::useShadedFills(type);
}

bool RasterOutputDev::functionShadedFill(GfxState* state, GfxFunctionShading* shading)
{
    tk_log(1, "RasterOutputDev::functionShadedFill");
    // The flag stays set until the next restoreState, so fills issued while the shading is drawn
    // are painted rather than captured.
    in_shading = true;
    return SplashOutputDev::functionShadedFill(state, shading);
}

bool RasterOutputDev::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax)
{
    tk_log(1, "RasterOutputDev::axialShadedFill");
    in_shading = true;
    return SplashOutputDev::axialShadedFill(state, shading, tMin, tMax);
}

bool RasterOutputDev::radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax)
{
    tk_log(1, "RasterOutputDev::radialShadedFill");
    in_shading = true;
    return SplashOutputDev::radialShadedFill(state, shading, tMin, tMax);
}

bool RasterOutputDev::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading)
{
    tk_log(1, "RasterOutputDev::gouraudTriangleShadedFill");
    in_shading = true;
    return SplashOutputDev::gouraudTriangleShadedFill(state, shading);
}

bool RasterOutputDev::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading)
{
    tk_log(1, "RasterOutputDev::patchMeshShadedFill");
    in_shading = true;
    return SplashOutputDev::patchMeshShadedFill(state, shading);
}

void RasterOutputDev::restoreState(GfxState* state)
{
    in_shading = false;
    SplashOutputDev::restoreState(state);
}

bool RasterOutputDev::capture_allowed(GfxState* state, bool stroking)
{
    Splash* splash = getSplash();
    // No Splash, a bitmap other than the page's (a tile, group or mask), or an active soft mask
    // each send the shape to the painter.
    if (!splash || !page_bitmap || getBitmap() != page_bitmap || splash->getSoftMask())
        return false;
    GfxColorSpace* cs = stroking ? state->getStrokeColorSpace() : state->getFillColorSpace();
    // Non-marking spaces paint nothing, and a pattern has no single fill colour for make_attr, so
    // both stay with the base class.
    if (!cs || cs->isNonMarking() || cs->getMode() == csPattern)
        return false;
    const GfxPath* path = state->getPath();
    return path && path->getNumSubpaths() > 0;
}

bool RasterOutputDev::capture_fill(GfxState* state, pdf_uline_processor& proc)
{
    if (!capture_allowed(state, false))
        return false;
    rule_box box;
    // Box of all flattened vertices in device space; if rule_box_of fails, the fill is painted.
    if (!rule_box_of(device_points(rule_flatten(*state->getPath()), state->getCTM()), &box))
        return false;
    tk_log(1, "xmin=%d, ymin=%d, xmax=%d, ymax=%d", box.xMin, box.yMin, box.xMax, box.yMax);
    Splash* splash = getSplash();
    // Only a fill lying wholly inside the clip and accepted by rule_fill_candidate is taken. A
    // partly clipped fill is painted, because the captured box would not carry the clip.
    if (rule_test_clip(*splash->getClip(), box) != rule_clip::inside || !rule_fill_candidate(box, proc.tables_mode, proc.single_subpath))
        return false;
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    // Passes the integer device box as x range, then y range; noClip is true because the box was
    // found inside the clip.
    proc.set_line(box.xMin, box.xMax, box.yMin, box.yMax, make_attr(rgb, splash->getFillAlpha(), true));
    proc.single_subpath = false;
    return true;
}

bool RasterOutputDev::capture_stroke(GfxState* state, pdf_uline_processor& proc)
{
    // Width after the CTM, in device pixels; at most one pixel counts as a hairline. A hairline is
    // captured only on a one-segment path, a wide stroke in table mode on any path, and a wide
    // stroke outside table mode only on a one-segment path.
    bool narrow = state->getTransformedLineWidth() <= 1;
    // A hairline is captured only as the one segment of a one-segment path; without table mode a
    // wide stroke needs that too.
    if (!proc.single_subpath && (narrow || !proc.tables_mode))
        return false;
    if (!capture_allowed(state, true))
        return false;
    Splash* splash = getSplash();
    const double* ctm = state->getCTM();
    std::vector<rule_poly> polys = rule_flatten(*state->getPath());
    double phase = 0;
    // getLineDash also fills phase; an empty array means a solid line.
    const std::vector<double>& dash = state->getLineDash(&phase);
    bool dashed = !dash.empty();
    GfxRGB rgb;
    state->getStrokeRGB(&rgb);
    double alpha = splash->getStrokeAlpha();

    if (!narrow) {
        // One shape, dashes and all, judged once.
        std::unique_ptr<SplashPath> outline = stroke_outline(*splash, polys, state->getLineWidth());
        rule_box box;
        if (!outline || !rule_box_of(device_points(*outline, ctm), &box))
            return false;
        tk_log(1, "xmin=%d, ymin=%d, xmax=%d, ymax=%d", box.xMin, box.yMin, box.xMax, box.yMax);
        if (rule_test_clip(*splash->getClip(), box) != rule_clip::inside || !rule_fill_candidate(box, proc.tables_mode, proc.single_subpath))
            return false;
        uline_attr* attr = make_attr(rgb, alpha, true);
        // A dashed stroke hands its outline and the CTM to the attribute together with the box; a
        // solid one goes as the box alone.
        if (dashed)
            attr->set_shape(outline.release(), ctm);
        proc.set_line(box.xMin, box.xMax, box.yMin, box.yMax, attr);
        proc.single_subpath = false;
        return true;
    }

    // Hairlines are dashed here into separate pieces so that each dash is judged as a segment of
    // its own; without a dash the polylines are used as they are.
    std::vector<rule_poly> pieces = dashed ? rule_dash(polys, dash, phase) : polys;
    if (pieces.empty())
        return false;
    bool any = false;
    std::vector<rule_poly> rest;
    for (rule_poly& piece : pieces) {
        bool taken = false;
        std::vector<rule_pt> ends;
        // Only the first and last points of a piece count, in device space; any middle points are
        // ignored.
        if (proc.single_subpath && piece.pts.size() >= 2) {
            ends.push_back(rule_apply(ctm, piece.pts.front()));
            ends.push_back(rule_apply(ctm, piece.pts.back()));
        }
        rule_box whole;
        if (!ends.empty() && rule_box_of(ends, &whole)) {
            rule_pt a = ends[0], b = ends[1];
            // Pixel rows and columns come from flooring. For example, ends at y 100.2 and 100.9
            // both floor to 100, so the piece counts as horizontal.
            int x0 = static_cast<int>(std::floor(a.x)), y0 = static_cast<int>(std::floor(a.y));
            int x1 = static_cast<int>(std::floor(b.x)), y1 = static_cast<int>(std::floor(b.y));
            // A hairline may be partly clipped: only a box wholly outside the clip is refused, and
            // a box wholly inside becomes the noClip flag.
            rule_clip where = rule_test_clip(*splash->getClip(), whole);
            if (where != rule_clip::outside) {
                if (y0 == y1) {
                    // Horizontal: both table modes, even partly clipped.
                    proc.set_line(whole.xMin, whole.xMax, y0, y0, make_attr(rgb, alpha, where == rule_clip::inside));
                    taken = true;
                } else if (std::fabs(b.x - a.x) <= std::fabs(b.y - a.y) && proc.tables_mode && std::abs(x1 - x0) < 5 &&
                           std::abs(y1 - y0) > 10) {
                    proc.set_line(whole.xMin, whole.xMax, whole.yMin, whole.yMax, make_attr(rgb, alpha, where == rule_clip::inside));
                    taken = true;
                }
            }
        }
        if (taken) {
            proc.single_subpath = false;
            any = true;
        } else {
            rest.push_back(piece);
        }
    }
    // Nothing was taken, so the caller paints the whole stroke with its own dash.
    if (!any)
        return false;
    if (rest.empty())
        return true;

    // Paint what was not captured: the remaining pieces, undashed, then restore the state.
    auto* restPath = new GfxPath();
    for (const rule_poly& piece : rest) {
        restPath->moveTo(piece.pts.front().x, piece.pts.front().y);
        for (std::size_t i = 1; i < piece.pts.size(); ++i)
            restPath->lineTo(piece.pts[i].x, piece.pts[i].y);
        if (piece.closed)
            restPath->close();
    }
    // The copy is made before setPath replaces the current path and is put back afterwards, so the
    // caller finds the state as it was.
    GfxPath* saved = state->getPath()->copy();
    std::vector<double> savedDash = dash;
    state->setPath(restPath);
    // The leftover pieces are already dashed, so painting them with the dash again would dash them
    // twice. updateLineDash pushes each change to Splash, both before and after the paint.
    state->setLineDash({}, 0);
    updateLineDash(state);
    SplashOutputDev::stroke(state);
    state->setLineDash(std::move(savedDash), phase);
    updateLineDash(state);
    state->setPath(saved);
    return true;
}
