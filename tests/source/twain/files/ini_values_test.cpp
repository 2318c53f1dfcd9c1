#include "source/twain/files/ini_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/win/profile.h"
#include "platform/win/temp_system_folder.h"

namespace {

class IniValues : public testing::Test {
protected:
    // A file holding exactly these lines under [S].
    void write(const std::string& lines) { ASSERT_TRUE(m_folder.write_file("v.ini", "[S]\n" + lines)); }
    std::string raw(const char* key) {
        char buffer[256];
        platform::GetPrivateProfileStringA("S", key, "<none>", buffer, sizeof buffer, file());
        return buffer;
    }
    const char* file() {
        m_path = m_folder.path() + "v.ini";
        return m_path.c_str();
    }

    platform::TempSystemFolder m_folder;
    std::string m_path;
};

}  // namespace

TEST_F(IniValues, EveryTypeRoundTripsThroughAFile) {
    IniWriteInt(INT_MIN, file(), "S", "Int");
    IniWriteFloat(2.5f, file(), "S", "Float");
    IniWritePoint(-3, 77, file(), "S", "Pt");
    IniWriteRect(RECT{1, -2, 303, 404}, file(), "S", "Rc");
    IniWriteString("a text", file(), "S", "Str");
    CProfileInfo info;
    info.SetManufacturer("Maker");
    info.SetModel("Model 7");
    info.SetPrivateText("private");
    info.SetDescription("described");
    IniWriteDeviceInfo(info, file(), "S", "Dev");
    IniWriteChannels(QChannel(11, 22, 33, 44, 55), file(), "S", "Ch");
    IniWriteCustom(CCustomValues(-1, 600, 1200), file(), "S", "Res");
    CHslAdjust hsl;
    hsl.Set(240, 30, 60);
    IniWriteHsl(hsl, file(), "S", "Adj");
    CColorBalance balance;
    for (int range = 0; range < 3; ++range) {
        balance.SetCyan(range, 10 + range);
        balance.SetMagenta(range, -20 - range);
        balance.SetYellow(range, 30 + range);
    }
    IniWriteColorBalance(balance, file(), "S", "Bal");
    CDlgCurve curve;
    curve.SetLowEnd(5, 9);
    curve.SetHighEnd(250, 240);
    curve.AddPoint(64, 128, TRUE);
    curve.AddPoint(130, 150, TRUE);
    IniWriteCurve(curve, file(), "S", "Cur");
    CScaleInfo scale;
    scale.SetLocked(0).SetWidth(4.25f).SetHeight(3.5f).SetUnit(1).SetYMaster(1);
    IniWriteOutputSize(scale, file(), "S", "Out");

    int i = 0;
    EXPECT_EQ(IniReadInt(&i, file(), "S", "Int"), 1);
    EXPECT_EQ(i, INT_MIN);
    float f = 0;
    EXPECT_EQ(IniReadFloat(&f, file(), "S", "Float"), 1);
    EXPECT_FLOAT_EQ(f, 2.5f);
    POINT p{};
    EXPECT_EQ(IniReadPoint(&p, file(), "S", "Pt"), 1);
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 77);
    RECT r{};
    EXPECT_EQ(IniReadRect(&r, file(), "S", "Rc"), 1);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 303);
    EXPECT_EQ(r.bottom, 404);
    std::string s;
    EXPECT_EQ(IniReadString(&s, file(), "S", "Str"), 1);
    EXPECT_EQ(s, "a text");
    CProfileInfo read_info;
    EXPECT_EQ(IniReadDeviceInfo(&read_info, file(), "S", "Dev"), 1);
    EXPECT_TRUE(read_info.IsSameProfile(info));
    QChannel ch(0, 0, 0, 0, 0);
    EXPECT_EQ(IniReadChannels(&ch, file(), "S", "Ch"), 1);
    EXPECT_EQ(ch, QChannel(11, 22, 33, 44, 55));
    CCustomValues custom(0, 0, 0);
    EXPECT_EQ(IniReadCustom(&custom, file(), "S", "Res"), 1);
    EXPECT_EQ(custom, CCustomValues(-1, 600, 1200));
    CHslAdjust read_hsl;
    EXPECT_EQ(IniReadHsl(&read_hsl, file(), "S", "Adj"), 1);
    EXPECT_EQ(read_hsl, hsl);
    CColorBalance read_balance;
    EXPECT_EQ(IniReadColorBalance(&read_balance, file(), "S", "Bal"), 1);
    EXPECT_EQ(read_balance, balance);
    CDlgCurve read_curve;
    EXPECT_EQ(IniReadCurve(&read_curve, file(), "S", "Cur"), 1);
    EXPECT_TRUE(read_curve.IsEqual(curve));
    EXPECT_EQ(read_curve.GetCount(), 4);
    CScaleInfo read_scale;
    EXPECT_EQ(IniReadOutputSize(&read_scale, file(), "S", "Out"), 1);
    EXPECT_EQ(read_scale, scale);
}

TEST_F(IniValues, KeysAndTextFormsAreThoseOfTheFileLayout) {
    IniWriteInt(INT_MIN, file(), "S", "Int");
    IniWriteFloat(1.0f, file(), "S", "Float");
    IniWritePoint(1, 2, file(), "S", "P");
    IniWriteRect(RECT{1, 2, 3, 4}, file(), "S", "R");
    IniWriteChannels(QChannel(1, 2, 3, 4, 5), file(), "S", "G");
    IniWriteCustom(CCustomValues(7, 8, 9), file(), "S", "C");
    CHslAdjust hsl;
    hsl.Set(1, 2, 3);
    IniWriteHsl(hsl, file(), "S", "H");
    CColorBalance balance;
    balance.SetYellow(2, -9);
    IniWriteColorBalance(balance, file(), "S", "B");
    CDlgCurve curve;
    curve.AddPoint(100, 120, TRUE);
    IniWriteCurve(curve, file(), "S", "K");
    IniWriteOutputSize(CScaleInfo(), file(), "S", "O");
    CProfileInfo info;
    info.SetDescription("d");
    IniWriteDeviceInfo(info, file(), "S", "D");

    struct Case { const char* key; const char* text; };
    const Case cases[] = {
        {"Int", "-2147483648"}, {"Float", "1.000000"},
        {"PX", "1"}, {"PY", "2"},
        {"RLeft", "1"}, {"RTop", "2"}, {"RRight", "3"}, {"RBottom", "4"},
        {"GRed", "1"}, {"GGreen", "2"}, {"GBlue", "3"}, {"GMaster", "4"}, {"GGray", "5"},
        {"CCustom1", "7"}, {"CCustom2", "8"}, {"CCustom3", "9"},
        {"HHue", "1"}, {"HSat", "2"}, {"HLight", "3"},
        {"BCyan0", "0"}, {"BMagenta1", "0"}, {"BYellow2", "-9"},
        {"KNum", "3"}, {"K0X", "0"}, {"K0Y", "0"}, {"K1X", "100"}, {"K1Y", "120"},
        {"K2X", "255"}, {"K2Y", "255"},
        {"OLocked", "1"}, {"OWidth", "100.000000"}, {"OHeight", "100.000000"},
        {"OUnit", "6"}, {"OXMaster", "1"},
        {"DManufacture", ""}, {"DModel", ""}, {"DSetting", ""}, {"DDescription", "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(raw(c.key), c.text);
    }
}

TEST_F(IniValues, MissingValuesLeaveTheOutputAlone) {
    write("Letters=abc\nMarked=-32766\nEmpty=\nRLeft=1\nRTop=2\nRRight=3\n"
          "OLocked=1\nOHeight=50\nOUnit=2\nOXMaster=0\n"
          "HHue=10\nHSat=20\n");
    int i = 99;
    EXPECT_EQ(IniReadInt(&i, file(), "S", "Letters"), 1);  // as the ini layer reads it
    EXPECT_EQ(i, 0);
    i = 99;
    EXPECT_EQ(IniReadInt(&i, file(), "S", "Marked"), 0);
    EXPECT_EQ(IniReadInt(&i, file(), "S", "Nowhere"), 0);
    EXPECT_EQ(i, 99);
    std::string s = "kept";
    EXPECT_EQ(IniReadString(&s, file(), "S", "Empty"), 0);
    EXPECT_EQ(s, "kept");
    float f = 7.5f;
    EXPECT_EQ(IniReadFloat(&f, file(), "S", "Empty"), 0);
    EXPECT_FLOAT_EQ(f, 7.5f);
    RECT r{9, 9, 9, 9};
    EXPECT_EQ(IniReadRect(&r, file(), "S", "R"), 0);  // no bottom
    EXPECT_EQ(r.left, 9);
    EXPECT_EQ(r.right, 9);
    CScaleInfo scale;
    scale.SetWidth(12.0f);
    EXPECT_EQ(IniReadOutputSize(&scale, file(), "S", "O"), 0);  // no width
    EXPECT_FLOAT_EQ(scale.GetWidth(), 12.0f);
    EXPECT_FLOAT_EQ(scale.GetHeight(), 100.0f);
    CHslAdjust hsl;
    hsl.Set(5, 6, 7);
    EXPECT_EQ(IniReadHsl(&hsl, file(), "S", "H"), 0);
    EXPECT_EQ(hsl.GetHue(), 5);
    QChannel ch(1, 2, 3, 4, 5);
    EXPECT_EQ(IniReadChannels(&ch, file(), "S", "Nothing"), 0);
    EXPECT_EQ(ch, QChannel(1, 2, 3, 4, 5));
    CProfileInfo info;
    info.SetModel("kept");
    EXPECT_EQ(IniReadDeviceInfo(&info, file(), "S", "Dev"), 0);
    EXPECT_EQ(info.GetModel(), "kept");
}

TEST_F(IniValues, ColourBalanceIsAllOrNothingAndStopsAtTheFirstGap) {
    std::string lines;
    for (int d = 0; d < 3; ++d) {
        for (const char* axis : {"Cyan", "Magenta", "Yellow"}) {
            if (d == 1 && std::string(axis) == "Cyan")
                continue;
            lines += std::string("B") + axis + std::to_string(d) + "=" + std::to_string(d + 1) + "\n";
        }
    }
    write(lines);
    CColorBalance balance;
    balance.SetYellow(2, 77);
    EXPECT_EQ(IniReadColorBalance(&balance, file(), "S", "B"), 0);
    EXPECT_EQ(balance.GetYellow(2), 77);
    EXPECT_EQ(balance.GetCyan(0), 0);
}

TEST_F(IniValues, CurvesNeedTwoRisingPoints) {
    struct Case { const char* lines; int found; int count; };
    const Case cases[] = {
        {"KNum=1\nK0X=0\nK0Y=0\n", 0, 0},
        {"KNum=3\nK0X=0\nK0Y=0\nK1X=128\nK1Y=140\nK2X=255\nK2Y=255\n", 1, 3},
        {"KNum=3\nK0X=0\nK0Y=0\nK1X=128\nK1Y=140\nK2X=128\nK2Y=255\n", 0, 0},
        // A missing point reads as (0, 0): only a missing first point passes.
        {"KNum=2\nK1X=200\nK1Y=190\n", 1, 2},
        {"KNum=3\nK0X=0\nK0Y=0\nK2X=255\nK2Y=255\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        write(c.lines);
        CDlgCurve curve;
        curve.AddPoint(50, 60, TRUE);
        EXPECT_EQ(IniReadCurve(&curve, file(), "S", "K"), c.found);
        EXPECT_EQ(curve.GetCount(), c.found ? c.count : 3);
    }
    write("KNum=3\nK0X=0\nK0Y=0\nK1X=128\nK1Y=140\nK2X=255\nK2Y=255\n");
    CDlgCurve curve;
    ASSERT_EQ(IniReadCurve(&curve, file(), "S", "K"), 1);
    EXPECT_EQ(curve.GetPoint(1).x, 128);
    EXPECT_EQ(curve.GetPoint(1).y, 140);
}

TEST_F(IniValues, HslAndOutputSizeReadTheirTextForms) {
    write("HHue=-12.9\nHSat=40.7\nHLight=150.2\n"
          "OLocked=2\nOWidth=3.250000\nOHeight=abc\nOUnit=5\nOXMaster=1\n");
    CHslAdjust hsl;
    ASSERT_EQ(IniReadHsl(&hsl, file(), "S", "H"), 1);
    EXPECT_EQ(hsl.GetHue(), -12);  // truncated toward zero
    EXPECT_EQ(hsl.GetSaturation(), 40);
    EXPECT_EQ(hsl.GetLightness(), 150);
    CScaleInfo scale;
    ASSERT_EQ(IniReadOutputSize(&scale, file(), "S", "O"), 1);
    EXPECT_EQ(scale.GetLocked(), 0);  // only 1 locks
    EXPECT_FLOAT_EQ(scale.GetWidth(), 3.25f);
    EXPECT_FLOAT_EQ(scale.GetHeight(), 0.0f);
    EXPECT_EQ(scale.GetUnit(), 5);
    EXPECT_EQ(scale.GetYMaster(), 0);  // XMaster 1: the width is the master
}

TEST(CCustomValues, SlotsOutsideTheThreeAddressTheFirst) {
    CCustomValues v(4, 5, 6);
    EXPECT_EQ(v.At(5), v.At(0));
    EXPECT_EQ(v.At(-1), v.At(0));
    EXPECT_EQ(*v.At(2), 6);
    CCustomValues copy;
    copy = v;
    EXPECT_EQ(copy, v);
    EXPECT_EQ(*copy.Set(7, 8, 9).At(1), 8);
}

// A snapshot must answer every read as the file itself would: first of
// equal keys, names in any case, a section split in two, blanks trimmed,
// numbers parsed the profile's way, and text cut to the buffer.
TEST_F(IniValues, ASnapshotAnswersEveryReadAsTheFileDoes) {
    ASSERT_TRUE(m_folder.write_file("v.ini",
                                    "Stray=1\n[S]\nInt = 42x \nDup=1\ndup=2\nStr=  padded text  \nEmpty=\n"
                                    "[Other]\nInt=9\n[s]\nLate=-7\nRcLeft=1\nRcTop=2\nRcRight=3\nRcBottom=4\n"
                                    "[Keyless]\n; only a comment\n"));
    struct Read {
        int found;
        int value;
        std::string text;
        RECT rect;
        bool has_keys[3];
    };
    auto read_all = [&] {
        Read r{};
        r.value = -1;
        r.found = IniReadInt(&r.value, file(), "S", "Int") + IniReadInt(&r.value, file(), "s", "DUP") * 10 +
                  IniReadInt(&r.value, file(), "S", "Late") * 100 + IniReadInt(&r.value, file(), "S", "Empty") * 1000 +
                  IniReadInt(&r.value, file(), "S", "Stray") * 10000;
        r.text = IniReadText(file(), "S", "Str", 8) + "|" + IniReadText(file(), "OTHER", "int", 32);
        IniReadRect(&r.rect, file(), "S", "Rc");
        r.has_keys[0] = IniHasKeys(file(), "s");
        r.has_keys[1] = IniHasKeys(file(), "Keyless");
        r.has_keys[2] = IniHasKeys(file(), "Missing");
        return r;
    };
    const Read from_file = read_all();
    Read from_snapshot;
    {
        const IniSnapshot snapshot(file());
        from_snapshot = read_all();
        // Writes go to the file, unseen by the snapshot that serves the load.
        IniWriteInt(5, file(), "S", "Late");
        int late = 0;
        IniReadInt(&late, file(), "S", "Late");
        EXPECT_EQ(late, -7);
    }
    EXPECT_EQ(from_snapshot.found, from_file.found);
    EXPECT_EQ(from_snapshot.value, from_file.value);
    EXPECT_EQ(from_snapshot.text, from_file.text);
    EXPECT_EQ(from_snapshot.text, "padded |9");
    EXPECT_EQ(from_snapshot.rect.right, 3);
    EXPECT_EQ(from_file.rect.bottom, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(from_snapshot.has_keys[i], from_file.has_keys[i]) << i;
    EXPECT_TRUE(from_file.has_keys[0]);
    EXPECT_FALSE(from_file.has_keys[1]);
    int late = 0;
    IniReadInt(&late, file(), "S", "Late");
    EXPECT_EQ(late, 5);
}
