#pragma once
// The page raster: poppler's splash device, except that thin ruled shapes go to the underline and
// rule processor instead of into the picture, and that no text is painted.
#include "callback_guard.h"

#include <SplashOutputDev.h>

class pdf_uline_processor;
class SplashBitmap;

class RasterOutputDev : public SplashOutputDev {
public:
    // RGB 8 bits, rows unpadded, white paper, top-down rows, vector anti-aliasing off
    // (rules stay hard-edged, and their pixels are what the capture box says).
    RasterOutputDev();

    void startPage(int pageNum, GfxState* state, XRef* xref) override;

    // A failure inside a painting callback is held here and rethrown once the library has returned,
    // instead of unwinding through the interpreter.
    void rethrowPending();

    // A fill or stroke needs the processor (assertion otherwise).
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    void stroke(GfxState* state) override;

    // What the library fills to draw a shading (a mesh becomes thousands of small triangles) is
    // painted, never taken for a rule: the shading's drawing starts in one of these and ends at
    // the state restore that closes it. Patch meshes are asked for too, to mark their start.
    bool useShadedFills(int type) override;
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;
    void restoreState(GfxState* state) override;

    // No text: fonts are never loaded, characters never drawn. Type 3 glyph procedures still run
    // as graphics, except for invisible text.
    void updateFont(GfxState*) override {}
    void drawChar(GfxState*, double, double, double, double, double, double, CharCode, int, const Unicode*, int) override {}
    bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code, const Unicode* u, int uLen) override;
    void endType3Char(GfxState*) override {}
    void type3D0(GfxState*, double, double) override {}
    void type3D1(GfxState*, double, double, double, double, double, double) override {}

private:
    bool capture_allowed(GfxState* state, bool stroking);
    bool capture_fill(GfxState* state, pdf_uline_processor& proc);
    bool capture_stroke(GfxState* state, pdf_uline_processor& proc);
    void fill_with(GfxState* state, bool eo);

    SplashBitmap* page_bitmap = nullptr;
    bool in_shading = false;
    callback_guard guard;
};
