// CViewEasy: the image window and renderer through which every picture of
// the preview, proof, job and adjustment windows is drawn. It shows the part
// of one RGB image inside a document area (1/1200 inch) at a display
// resolution, converting the pixels for the screen by scan mode and screen
// depth; the zooming view (zoom_view.h) adds zoom, scroll bars and tools.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/win/types.h"
#include "source/views/error_diffusion.h"

class CImageBuffer;
class CJob;
class CLkTable;
namespace views {
class PixelSource;
}

class CViewEasy : public platform::CWnd {
public:
    CViewEasy();
    ~CViewEasy() override;

    // Set-up; each returns the view.
    CViewEasy* SetImage(CImageBuffer* image, int owned);
    CViewEasy* SetBackgroundColor(COLORREF colour);
    CViewEasy* SetScanMode(int id);
    CViewEasy* SetDisplayDpi(int dpi);
    CViewEasy* SetArea(int left, int top, int right, int bottom);
    void GetArea(platform::CRect* out) const;
    CImageBuffer* GetImage() const { return m_image; }
    COLORREF GetBackgroundColor() const { return m_background; }
    int GetScanMode() const { return m_scan_mode; }
    int GetBaseDisplayDpi() const { return m_display_dpi; }
    platform::CPoint GetScrollOrigin() const { return m_scroll_origin; }

    // Asks the screen (through the window, or the whole screen without
    // one) whether it has more than 7 bits per pixel; stores and returns it.
    int UpdateDisplayDepth();
    int IsTrueColorDisplay() const;
    int IsTrueColor() const { return m_true_colour; }

    BOOL IsColorMode() const;
    BOOL IsGrayMode() const;
    BOOL IsLineArtMode() const;
    int GetDisplayBits() const;
    void ToDisplayColors(unsigned* colours, int count) const;

    // Hooks for views that keep tone tables; nothing here.
    void SetLuts(const CLkTable* red, const CLkTable* green, const CLkTable* blue);
    void GetLuts(CLkTable* red, CLkTable* green, CLkTable* blue) const;

    // Conversions between document units, display pixels and client points.
    void DocToDevice(platform::CPoint* point) const;
    void DeviceToDoc(platform::CPoint* point) const;
    void GetDisplayAreaRect(platform::CRect* out) const;
    void DocToClient(platform::CPoint* point) const;
    void ClientToDoc(platform::CPoint* point) const;
    void ClientToArea(platform::CPoint* point) const;
    void DocRectToDevice(platform::CRect* rect) const;
    void DeviceRectToDoc(platform::CRect* rect) const;
    void DocRectToClient(platform::CRect* rect) const;
    void ClientRectToDoc(platform::CRect* rect) const;
    void ClientRectToArea(platform::CRect* rect) const;
    void GetScrolledViewRect(platform::CRect* out) const;

    // Drawing.
    int DrawImage(platform::CDC* dc, platform::CRect dest, platform::CPoint src, CImageBuffer* image);
    int RenderBits(void* bits, platform::CRect src, CImageBuffer* image);
    void PaintRect(platform::CDC* dc, platform::CRect rect);
    void Refresh(int force);
    void RedrawDocRect(platform::CRect docRect);
    void Redraw();
    int DrawProcessedImage(platform::CDC* dc, platform::CRect dest, platform::CPoint src);
    // A packed DIB (header, colour table, bits) the caller frees; null
    // without an image or memory.
    HGLOBAL BuildDisplayDib(platform::CRect dest, platform::CRect docRect, float angle, int orientation);
    void RenderToDc(platform::CDC* dc, CJob* job, platform::CRect dest, platform::CRect docRect, float angle,
                    int orientation);
    // bits: prepared by RenderBits for the whole image at display scale.
    int DrawPrepared(platform::CDC* dc, platform::CRect dest, platform::CPoint src, const void* bits);
    int DrawRotated(platform::CDC* dc, platform::CRect dest, platform::CPoint src, float angle);
    int RealizePalette(platform::CDC* dc);

    // Rebuilds the step table; the zooming view also sets its scroll bars.
    virtual void UpdateDisplayScale();
    // Dots per inch of the display; the zooming view multiplies by the zoom.
    virtual int GetDisplayDpi() const;
    // The part of the client area used for the image.
    virtual void GetViewRect(platform::CRect* out) const;

    // The step table as built, for the windows' own checks.
    const std::vector<int>& step_table() const { return m_steps; }
    bool is_dirty() const { return m_dirty != 0; }

    // Palette messages, also called by the control window when the screen
    // is not true colour: realise the view's palette; 1 when entries changed.
    LRESULT OnQueryNewPalette();
    void OnPaletteChanged(HWND changer);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Rebuilds when dirty; false while the display resolution is below 1.
    bool ensure_scale();
    // Copies the image into the display buffer and has the image library
    // apply job's settings to it (command 3); false when it could not.
    bool process_into_display_buffer(CImageBuffer& image, CJob* job, bool clear_frame);
    // The destination clipped to the image, the rest filled with the
    // background; false when nothing of the image is left to draw.
    bool clip_and_fill(platform::CDC* dc, platform::CRect* dest, platform::CRect* source, CImageBuffer& image);
    // The display rectangle that src (relative to the area) and dest's
    // size give, in absolute display pixels; area gets the display area.
    platform::CRect absolute_source(const platform::CRect& dest, platform::CPoint src, platform::CRect* area) const;
    // Header and colour table for a DIB of this view's depth.
    void fill_dib_header(std::vector<uint8_t>* info, int width, int height) const;
    void blit_dib(platform::CDC* dc, const platform::CRect& dest, const std::vector<uint8_t>& info,
                  const void* bits) const;
    void fill_background(platform::CDC* dc, const platform::CRect& rect) const;

    platform::CPoint m_scroll_origin;
    int m_true_colour = 1;
    COLORREF m_background = RGB(255, 0, 0);
    int m_dirty = 1;
    int m_scan_mode = 32826;
    platform::CRect m_area{1200, 1200, 2400, 2400};
    int m_display_dpi = 30;
    std::vector<int> m_steps;
    int m_image_owned = 0;
    CImageBuffer* m_image = nullptr;

private:
    // Fills m_columns with the source byte offset of each of width columns
    // from display column first at resolution; returns how many lie inside the source
    // and sets wide to how many of those may be read four bytes at a time.
    int plan_columns(const views::PixelSource& source, int resolution, int first, int width, int* wide);
    // DrawImage's 24-bit and error-diffused forms drawn straight into the
    // DC's pixels, the same pixels the DIB and its copy would give; false
    // (nothing drawn) where the DC gives no such rows.
    bool render_to_surface(platform::CDC* dc, const platform::CRect& dest, const platform::CRect& source,
                           CImageBuffer& image);

    views::ErrorDiffuser m_diffuser;
    std::vector<uint8_t> m_scratch_bits;
    std::vector<uint32_t> m_columns;  // source byte offset of each output column
    std::vector<uint8_t> m_scratch_info;
    enum class PaletteKind { kNone, kGrey, kBlackWhite, kCube };
    HPALETTE m_palette = nullptr;  // the last palette realised, deleted with the view
    PaletteKind m_palette_kind = PaletteKind::kNone;  // kNone: a thumbnail's own
};
