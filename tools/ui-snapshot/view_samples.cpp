/*
 * Builds small preview windows as children of a captioned frame and keeps them alive inside a
 * ViewSample object. Each constructor makes the frame, then its children, then sets their contents
 * and paints the whole tree. A constructor that fails part way just returns, and window() then
 * gives null, so callers have to check it. The destructors take down the children before the
 * frame.
 */
#include "view_samples.h"

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"
#include "source/views/wnd_micro.h"
#include "source/views/wnd_ruler.h"

namespace {

// WS_CLIPCHILDREN keeps the frame's background from being painted over the child windows.
constexpr DWORD kFrameStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_CLIPCHILDREN;

LPCSTR frame_class() { return platform::AfxRegisterWndClass(0, nullptr, reinterpret_cast<void*>(COLOR_BTNFACE + 1)); }

class MagnifierSample : public ViewSample {
public:
    MagnifierSample() {
        if (!m_frame.CreateEx(0, frame_class(), "Magnifier", kFrameStyle, platform::CRect(40, 40, 200, 170), nullptr, 0))
            return;
        if (!m_micro.Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, platform::CRect(8, 8, 148, 108),
                            &m_frame, 1))
            return;
        // A patch of a photograph: a warm edge crossing a blue field.
        COLORREF colours[35];
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 7; ++column) {
                // The edge runs diagonally: in row 0 columns 5 and 6 are warm, in row 4 columns 1
                // to 6 are.
                const bool edge = column + row > 4;
                colours[row * 7 + column] = edge ? RGB(220 - 10 * row, 120 + 12 * column, 40)
                                                 : RGB(30 + 8 * column, 70 + 10 * row, 190 - 6 * column);
            }
        // The colours are passed row by row, seven to a row, matching the index row * 7 + column
        // above.
        m_micro.SetPixels(colours, platform::CSize(7, 5));
        platform::paint_window_tree(m_frame.GetSafeHwnd());
    }
    ~MagnifierSample() override {
        m_micro.DestroyWindow();
        m_frame.DestroyWindow();
    }
    // The child is created last, so its handle shows that both windows were made.
    HWND window() const override { return m_micro.GetSafeHwnd() != nullptr ? m_frame.GetSafeHwnd() : nullptr; }

private:
    platform::CWnd m_frame;
    CWndMicro m_micro;
};

class RulersSample : public ViewSample {
public:
    explicit RulersSample(int unit) {
        const char* title = unit == 2 ? "Rulers (mm)" : "Rulers (inch)";
        if (!m_frame.CreateEx(0, frame_class(), title, kFrameStyle, platform::CRect(40, 40, 400, 380), nullptr, 0))
            return;
        constexpr int kThickness = 22;
        constexpr int kDpi = 36;
        const LPCSTR child = platform::AfxRegisterWndClass(0);
        // If either ruler fails, the constructor leaves with m_ok still false, and window()
        // reports no sample.
        if (!m_top.Create(child, "", WS_CHILD | WS_VISIBLE, platform::CRect(kThickness, 0, 352, kThickness), &m_frame, 1) ||
            !m_left.Create(child, "", WS_CHILD | WS_VISIBLE, platform::CRect(0, kThickness, kThickness, 310), &m_frame, 2))
            return;
        for (CWndRuler* ruler : {&m_top, &m_left}) {
            ruler->SetUnit(unit, 300);
            ruler->SetDisplayDpi(kDpi);
            ruler->SetOrigin(8);
        }
        // Lengths count 1200 units to the inch: 8 * 1200 + 600 = 10200 is 8.5 inches, and 11 *
        // 1200 = 13200 is 11.
        m_top.SetLength(8 * 1200 + 600);  // 8.5 inches
        m_left.SetLength(11 * 1200);
        platform::paint_window_tree(m_frame.GetSafeHwnd());
        // The edges of a frame being edited.
        m_top.SetMarkers(2400, 6600);
        m_left.SetMarkers(1800, 5400);
        m_ok = true;
    }
    ~RulersSample() override {
        m_top.DestroyWindow();
        m_left.DestroyWindow();
        m_frame.DestroyWindow();
    }
    HWND window() const override { return m_ok ? m_frame.GetSafeHwnd() : nullptr; }

private:
    platform::CWnd m_frame;
    CWndRuler m_top{0};
    CWndRuler m_left{1};
    bool m_ok = false;
};

}  // namespace

std::unique_ptr<ViewSample> make_magnifier_sample() { return std::make_unique<MagnifierSample>(); }

std::unique_ptr<ViewSample> make_rulers_sample(int unit) { return std::make_unique<RulersSample>(unit); }
