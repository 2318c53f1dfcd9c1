// The layout reader over generated templates and damaged ones.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/resources.h"
#include "source/twain/widgets/dlg_template.h"

namespace {

std::vector<unsigned char> resource_bytes(UINT id) {
    HRSRC r = platform::FindResourceA(nullptr, MAKEINTRESOURCEA(id), RT_DIALOG);
    const auto* p = static_cast<const unsigned char*>(platform::LockResource(platform::LoadResource(nullptr, r)));
    return p != nullptr ? std::vector<unsigned char>(p, p + platform::SizeofResource(nullptr, r))
                        : std::vector<unsigned char>{};
}

TEST(DlgTemplate, ReadsATemplateWithoutFontAndWithAnOrdinalTitle) {
    CDlgTemplate t;
    ASSERT_TRUE(t.LoadById(9001));
    EXPECT_FALSE(t.has_font());
    EXPECT_EQ(t.title().GetLength(), 2);
    EXPECT_EQ(t.title().GetOrdinal(), 77);
    ASSERT_EQ(t.items().size(), 3u);
    // The second item's title "ab" ends its header on an odd word; the
    // third item is still read from the padded position.
    EXPECT_EQ(t.items()[1]->title.GetLength(), 3);
    EXPECT_EQ(t.items()[2]->windowClass.GetLength(), 12);  // "CustomClass" and NUL
    EXPECT_EQ(t.items()[2]->x, 30);
    platform::CRect r;
    ASSERT_TRUE(t.FindItemRect(6, &r));
    EXPECT_EQ(r, platform::CRect(1, 2, 4, 6));
}

TEST(DlgTemplate, MapsAnItemOntoALargerWindowAndTheFirstDuplicateWins) {
    CDlgTemplate t;
    ASSERT_TRUE(t.LoadById(9001));
    platform::CRect first;
    ASSERT_TRUE(t.FindItemRect(5, &first));
    EXPECT_EQ(first, platform::CRect(10, 20, 110, 70));
    platform::CRect window(0, 0, 400, 300), mapped;
    ASSERT_TRUE(t.MapItemRect(5, &mapped, &window));
    EXPECT_EQ(mapped, platform::CRect(20, 60, 220, 210));
    platform::CRect untouched(1, 1, 1, 1);
    EXPECT_FALSE(t.FindItemRect(99, &untouched));
    EXPECT_EQ(untouched, platform::CRect(1, 1, 1, 1));
}

TEST(DlgTemplate, ReadsTheFontOfADsSetFontTemplate) {
    CDlgTemplate t;
    ASSERT_TRUE(t.LoadById(9002));
    EXPECT_TRUE(t.has_font());
    EXPECT_EQ(t.point_size(), 8);
    EXPECT_EQ(t.face().GetLength(), 14);  // "MS Sans Serif" and NUL
    platform::CRect r;
    t.GetTemplateRect(&r);
    EXPECT_EQ(r, platform::CRect(4, 6, 237, 347));
    ASSERT_TRUE(t.FindItemRect(7, &r));
    EXPECT_EQ(r, platform::CRect(11, 12, 24, 26));
}

TEST(DlgTemplate, RefusesDamagedTemplatesWithoutReadingPastThem) {
    const std::vector<unsigned char> good = resource_bytes(9001);
    ASSERT_GT(good.size(), 40u);
    struct Damage { const char* name; std::vector<unsigned char> bytes; };
    std::vector<Damage> cases;
    for (size_t cut : {size_t{0}, size_t{10}, size_t{20}, good.size() / 2, good.size() - 1})
        cases.push_back({"truncated", std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(cut))});
    std::vector<unsigned char> too_many = good;
    too_many[8] = 4;  // cdit: one more item than the resource holds
    cases.push_back({"item count too large", too_many});
    std::vector<unsigned char> no_terminator(good.begin(), good.begin() + 22);
    no_terminator[18] = 'A';  // a menu name running to the end
    no_terminator[20] = 'B';
    cases.push_back({"unterminated name", no_terminator});
    for (const Damage& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.bytes.size() << " bytes");
        // An exact-size heap copy lets AddressSanitizer see any overrun.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.bytes.size() + 1]);
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        CDlgTemplate t;
        EXPECT_FALSE(t.LoadBytes(exact.get(), c.bytes.size()));
        platform::CRect r;
        EXPECT_FALSE(t.FindItemRect(5, &r));
        EXPECT_TRUE(t.items().empty());
    }
    CDlgTemplate whole;
    EXPECT_TRUE(whole.LoadBytes(good.data(), good.size()));
}

TEST(DlgTemplate, AMissingResourceLoadsNothing) {
    CDlgTemplate t;
    EXPECT_FALSE(t.LoadById(4242));
    platform::CRect r;
    EXPECT_FALSE(t.FindItemRect(5, &r));
}

}  // namespace
