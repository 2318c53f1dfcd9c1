#include "imaging/negative_film.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/film_settings.h"
#include "imaging/library_state.h"
#include "imaging/lut_chain.h"
#include "imaging/preview_commands.h"
#include "imaging/raw_preview.h"
#include "imaging/strip_pipeline.h"
#include "imaging_fixture.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "platform/win/registry.h"
#include "platform/win/temp_system_folder.h"

namespace {

using namespace imaging;
using imaging_test::reset_job;

std::string key_path(const std::string& tail) { return std::string(kFilmRoot) + "\\" + tail; }

std::vector<uint8_t> query(const std::string& key, const char* value) {
    HKEY k = nullptr;
    if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
        return {};
    BYTE data[256];
    DWORD size = sizeof data;
    DWORD type = 0;
    const LONG r = platform::RegQueryValueExA(k, value, nullptr, &type, data, &size);
    platform::RegCloseKey(k);
    if (r != ERROR_SUCCESS || type != REG_BINARY)
        return {};
    return std::vector<uint8_t>(data, data + size);
}

void set_value(const std::string& key, const char* value, std::vector<uint8_t> bytes) {
    HKEY k = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                        nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(platform::RegSetValueExA(k, value, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    platform::RegCloseKey(k);
}

std::vector<uint8_t> le32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

class NegativeFilm : public testing::Test {
protected:
    void SetUp() override {
        reset_library_for_tests();
        set_scan_in_progress(false);
        init_lut_block(m_block);
    }
    void TearDown() override { set_scan_in_progress(false); }
    bool registry_exists() const {
        struct stat info {};
        return ::stat((m_folder.path() + "registry.ini").c_str(), &info) == 0;
    }
    // Makes the tree as the first film job on an empty machine does.
    void make_tree() {
        auto job = reset_job();
        job->FilmType = 2;
        ASSERT_EQ(ApplyFilmSettings(*job, m_block, 3), status::kOk);
    }
    platform::TempSystemFolder m_folder;
    uint8_t m_block[QV_LUT_BLOCK_SIZE];
};

TEST_F(NegativeFilm, FilmCodeZeroTouchesNothing) {
    auto job = reset_job();
    job->FilmType = 0;
    m_block[5] = 77;
    EXPECT_EQ(ApplyFilmSettings(*job, m_block, 3), status::kOk);
    EXPECT_FALSE(registry_exists());
    EXPECT_EQ(m_block[5], 77);
}

TEST_F(NegativeFilm, EmptyMachineGetsTheWholeTree) {
    make_tree();
    const char* models[13] = {"AutoSetting",       "ScannerLUMORA520", "ScannerLUMORA900", "ScannerLUMORAB",
                              "ScannerLUMORAC",    "ScannerLUMORA810XL", "ScannerLUMORA510", "ScannerLUMORA525",
                              "ScannerQUORIN",     "ScannerLUMORA760XL", "ScannerLUMORA",    "ScannerLUMORA800",
                              "ScannerDOVRIN"};
    const std::vector<uint8_t> points = {2, 0, 0, 0, 0, 0, 255, 0, 255, 0, 2, 0, 0, 0, 70, 0, 255, 0, 255, 0,
                                         2, 0, 0, 0, 70, 0, 255, 0, 255, 0, 2, 0, 0, 0, 70, 0, 255, 0, 255, 0,
                                         4, 0, 0, 0, 28, 0, 28, 0, 136, 0, 184, 0, 224, 0, 255, 0, 242, 0};
    for (const char* model : models) {
        SCOPED_TRACE(model);
        const std::string auto_key = key_path(std::string(model) + "\\DefaultFilm");
        EXPECT_EQ(query(auto_key, "RedHighlight"), (std::vector<uint8_t>{0xA0, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(query(auto_key, "GreenHighlight"), le32(-9));
        EXPECT_EQ(query(auto_key, "BlueHighlight"), le32(-93));
        EXPECT_EQ(query(auto_key, "RedShadow"), le32(6));
        EXPECT_EQ(query(auto_key, "GreenShadow"), le32(-50));
        EXPECT_EQ(query(auto_key, "BlueShadow"), le32(-52));
        EXPECT_EQ(query(auto_key, "RedMidtone"), le32(43));
        EXPECT_EQ(query(auto_key, "GreenMidtone"), le32(-92));
        EXPECT_EQ(query(auto_key, "BlueMidtone"), le32(-88));
        for (const char* gamma : {"RedGamma", "GreenGamma", "BlueGamma"})
            EXPECT_EQ(query(auto_key, gamma), le32(90));
        EXPECT_EQ(query(auto_key, "TotalArrayElements"), le32(29));
        EXPECT_EQ(query(auto_key, "PointsArray"), points);
        for (const char* make : {"AgfaFilm", "FujiFilm", "KodakFilm", "KonicaFilm"})
            for (const char* speed : {"100", "200", "400"})
                EXPECT_EQ(query(key_path(std::string(model) + "\\" + make + "\\" + speed), "BlueGamma").size(), 4u)
                    << make << " " << speed;
    }
    // Value sets of a few models, makes and speeds: highlights, shadows,
    // gammas as stored.
    struct SetCase {
        const char* key;
        int values[9];
    };
    const SetCase sets[] = {
        {"AutoSetting\\FujiFilm\\400", {163, 83, 41, 20, 2, 0, 14, 14, 14}},
        {"ScannerLUMORA520\\AgfaFilm\\100", {150, 73, 44, 11, 2, 1, 10, 10, 10}},
        {"ScannerLUMORA520\\AgfaFilm\\200", {154, 61, 33, 15, 5, 2, 14, 14, 14}},
        {"ScannerLUMORA900\\FujiFilm\\200", {79, 37, 26, 7, 1, 1, 12, 13, 11}},
        {"ScannerLUMORAB\\AgfaFilm\\400", {120, 61, 35, 10, 5, 1, 12, 14, 11}},
        {"ScannerLUMORA810XL\\KonicaFilm\\400", {138, 75, 60, 24, 11, 8, 18, 17, 18}},
        {"ScannerLUMORA510\\KodakFilm\\200", {147, 72, 53, 21, 8, 6, 19, 20, 16}},
        {"ScannerQUORIN\\KodakFilm\\100", {130, 74, 54, 20, 8, 6, 170, 200, 200}},
        {"ScannerLUMORA\\AgfaFilm\\100", {210, 106, 70, 23, 6, 6, 15, 16, 17}},
        {"ScannerLUMORA\\KonicaFilm\\100", {138, 75, 60, 24, 11, 6, 19, 18, 16}},
        {"ScannerLUMORA800\\KonicaFilm\\200", {61, 34, 21, 9, 3, 1, 110, 130, 110}},
        {"ScannerDOVRIN\\AgfaFilm\\100", {210, 106, 70, 23, 8, 6, 15, 16, 17}},
        {"ScannerDOVRIN\\KonicaFilm\\400", {138, 75, 60, 24, 11, 8, 15, 18, 18}},
    };
    const char* names[9] = {"RedHighlight", "GreenHighlight", "BlueHighlight", "RedShadow", "GreenShadow",
                            "BlueShadow",   "RedGamma",       "GreenGamma",    "BlueGamma"};
    for (const auto& c : sets)
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(query(key_path(c.key), names[i]), le32(c.values[i])) << c.key << " " << names[i];
}

struct ReadCase {
    const char* name;
    int32_t model;
    uint32_t code;
    int16_t highlight[3];
    int16_t shadow[3];
    int16_t gamma[3];
};

TEST_F(NegativeFilm, MakeRecordsGoIntoTheRecord) {
    const ReadCase cases[] = {
        {"model 4, code 2", 4, 2, {154, 61, 33}, {15, 5, 2}, {140, 140, 140}},
        {"model 8, code 3", 8, 3, {195, 95, 65}, {30, 11, 7}, {1900, 2000, 1500}},
        {"model 13 is automatic", 13, 4, {138, 46, 31}, {23, 4, 2}, {160, 160, 180}},
        {"model 255 is automatic", 255, 5, {97, 53, 36}, {7, 1, 0}, {150, 190, 170}},
        {"a negative model is automatic", -1, 42, {138, 46, 31}, {23, 4, 2}, {160, 160, 180}},
        {"an unknown code is Agfa 100", 1, 99, {150, 73, 44}, {11, 2, 1}, {100, 100, 100}},
        {"Fuji 200 of model 2", 2, 31, {79, 37, 26}, {7, 1, 1}, {120, 130, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = reset_job();
        job->FilmType = c.code;
        FilmReadContext context;
        context.model_id = c.model;
        ASSERT_EQ(ReadFilmSettings(*job, context), status::kOk);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(job->Highlight[1 + k], c.highlight[k]) << k;
            EXPECT_EQ(job->Shadow[1 + k], c.shadow[k]) << k;
            EXPECT_EQ(job->Gamma[1 + k], c.gamma[k]) << k;
        }
    }
}

// The automatic key is the one models 13, 255 and negative ids read: a
// value changed there shows up for each of them.
TEST_F(NegativeFilm, OutOfRangeModelsReadTheAutomaticKey) {
    make_tree();
    set_value(key_path("AutoSetting\\KodakFilm\\100"), "GreenShadow", le32(44));
    for (int32_t model : {0, 13, 255, -1, -300}) {
        auto job = reset_job();
        job->FilmType = 4;
        FilmReadContext context;
        context.model_id = model;
        ASSERT_EQ(ReadFilmSettings(*job, context), status::kOk);
        EXPECT_EQ(job->Shadow[2], 44) << model;
    }
    auto job = reset_job();
    job->FilmType = 4;
    FilmReadContext context;
    context.model_id = 12;
    ASSERT_EQ(ReadFilmSettings(*job, context), status::kOk);
    EXPECT_EQ(job->Shadow[2], 8);
}

TEST_F(NegativeFilm, AutomaticRecordWithItsCurves) {
    auto job = reset_job();
    FilmReadContext context;
    ASSERT_EQ(ReadAutoFilmSettings(*job, context), status::kOk);
    const int16_t balance[9] = {6, -50, -52, -96, -9, -93, 43, -92, -88};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(job->Balance[i], balance[i]) << i;
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(job->Gamma[k], 90);
    EXPECT_EQ(job->CurvePoints[0], 2);
    EXPECT_EQ(job->Curve[0][0].x, 0);
    EXPECT_EQ(job->Curve[0][1].x, 255);
    EXPECT_EQ(job->Curve[0][1].y, 255);
    for (int tone = 1; tone <= 3; ++tone) {
        SCOPED_TRACE(tone);
        EXPECT_EQ(job->CurvePoints[tone], 2);
        EXPECT_EQ(job->Curve[tone][0].x, 70);
        EXPECT_EQ(job->Curve[tone][0].y, 0);
        EXPECT_EQ(job->Curve[tone][1].x, 255);
        EXPECT_EQ(job->Curve[tone][1].y, 255);
    }
}

TEST_F(NegativeFilm, DeepScansExchangeRedAndGreen) {
    make_tree();
    set_value(key_path("ScannerLUMORAB\\DefaultFilm"), "RedGamma", le32(120));
    set_scan_in_progress(true);
    auto job = reset_job();
    job->BitsPerSample = 16;
    FilmReadContext context;
    context.deep_scan = true;
    ASSERT_EQ(ReadAutoFilmSettings(*job, context), status::kOk);
    const int16_t balance[9] = {-50, 6, -52, -9, -96, -93, -92, 43, -88};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(job->Balance[i], balance[i]) << i;
    EXPECT_EQ(job->Gamma[1], 90);
    EXPECT_EQ(job->Gamma[2], 120);
    auto make = reset_job();
    make->FilmType = 2;
    context.model_id = 4;
    ASSERT_EQ(ReadFilmSettings(*make, context), status::kOk);
    EXPECT_EQ(make->Highlight[1], 61);
    EXPECT_EQ(make->Highlight[2], 154);
    EXPECT_EQ(make->Shadow[1], 5);
    EXPECT_EQ(make->Shadow[2], 15);
}

TEST_F(NegativeFilm, StoredBytesAreSignedAndUnreadableValuesAreBuiltIn) {
    make_tree();
    const std::string key = key_path("ScannerLUMORAB\\DefaultFilm");
    set_value(key, "RedHighlight", le32(160));       // reads as -96
    set_value(key, "GreenHighlight", {0x05, 0x00});  // too short: built-in -9
    set_value(key, "BlueShadow", le32(0x1234567F));  // low byte 127
    auto job = reset_job();
    ASSERT_EQ(ReadAutoFilmSettings(*job, FilmReadContext{}), status::kOk);
    EXPECT_EQ(job->Balance[3], -96);
    EXPECT_EQ(job->Balance[4], -9);
    EXPECT_EQ(job->Balance[2], 127);
    // A make value of 300 keeps its low byte; the red highlight 16 bits.
    const std::string speed = key_path("ScannerLUMORAB\\FujiFilm\\100");
    set_value(speed, "GreenShadow", le32(300));
    set_value(speed, "RedHighlight", le32(0x10123));
    auto make = reset_job();
    make->FilmType = 3;
    ASSERT_EQ(ReadFilmSettings(*make, FilmReadContext{}), status::kOk);
    EXPECT_EQ(make->Shadow[2], 300 & 0xFF);
    EXPECT_EQ(make->Highlight[1], 0x0123);
}

TEST_F(NegativeFilm, CurveDataIsBounded) {
    make_tree();
    const std::string key = key_path("ScannerLUMORAB\\DefaultFilm");
    std::vector<uint8_t> points(120, 0);
    points[0] = 200;  // a count far beyond a curve's 20 points
    set_value(key, "PointsArray", points);
    set_value(key, "TotalArrayElements", le32(1000));
    auto job = reset_job();
    ASSERT_EQ(ReadAutoFilmSettings(*job, FilmReadContext{}), status::kOk);
    EXPECT_LE(job->CurvePoints[0], QV_CURVE_MAX_POINTS);
}

bool non_increasing(const uint8_t* t) {
    for (int i = 1; i < 256; ++i)
        if (t[i] > t[i - 1])
            return false;
    return true;
}

TEST_F(NegativeFilm, EveryCodeMakesNonIncreasingTables) {
    const uint32_t codes[] = {1, 2, 3, 4, 5, 21, 22, 31, 32, 41, 42, 51, 52, 77};
    for (int32_t model = 0; model <= 13; ++model)
        for (uint32_t code : codes) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", code " << code);
            auto job = reset_job();
            job->FilmType = code;
            ASSERT_EQ(ApplyFilmSettings(*job, m_block, model), status::kOk);
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(non_increasing(m_block + 256 * k)) << k;
            EXPECT_GT(m_block[0], m_block[255]);
        }
}

// A negative grey ramp, bright to dark, as the preview and as strips:
// both come out dark to bright.
std::vector<uint8_t> negative_ramp(int width, int lines) {
    std::vector<uint8_t> ramp(static_cast<size_t>(width) * lines * 3);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                ramp[(static_cast<size_t>(y) * width + x) * 3 + k] = static_cast<uint8_t>(255 - x * 255 / (width - 1));
    return ramp;
}

void expect_rising(const uint8_t* line, int width, int samples) {
    for (int k = 0; k < samples; ++k) {
        for (int x = 1; x < width; ++x)
            ASSERT_GE(line[x * samples + k], line[(x - 1) * samples + k]) << "x " << x << ", sample " << k;
        EXPECT_GT(line[(width - 1) * samples + k], line[k]) << k;
    }
}

TEST_F(NegativeFilm, PreviewOfANegativeRampIsPositive) {
    const int width = 64, lines = 3;
    const auto ramp = negative_ramp(width, lines);
    std::vector<uint8_t> file(QV_RAW_HEADER_SIZE);
    RawImageHeader h{width, lines, 30, 24, 3, 8, 1, 0};
    write_raw_header(h, file.data());
    file.insert(file.end(), ramp.begin(), ramp.end());
    ASSERT_TRUE(m_folder.write_file("QVgPreview", std::string(file.begin(), file.end())));
    const std::string path = m_folder.path() + "QVgPreview";
    auto job = reset_job();
    job->RawFilePath = const_cast<char*>(path.c_str());
    PreviewState& preview = library().preview;
    ASSERT_EQ(OpenPreview(preview, *job), status::kOk);
    job->FilmType = 3;
    ASSERT_EQ(RefreshPreview(preview, *job), status::kOk);
    expect_rising(preview.pixels.data(), width, 3);
    ClosePreview(preview);
}

TEST_F(NegativeFilm, StripsOfANegativeRampArePositive) {
    for (uint32_t kind : {QV_IMAGE_COLOR, QV_IMAGE_GREY}) {
        SCOPED_TRACE(kind);
        const int width = 64, lines = 5;
        ScanSession session;
        auto job = reset_job();
        int32_t rect[4] = {0, 0, width, lines};
        job->ImageKind = kind;
        job->BitsPerSample = 8;
        job->RectUnit = 600;
        job->ScanResX = job->ScanResY = job->OutputResX = job->OutputResY = 600;
        job->FilmType = 2;
        job->Rect = rect;
        ASSERT_EQ(BeginScan(session, *job, 4), status::kOk);
        EXPECT_TRUE(scan_in_progress());
        const auto ramp = negative_ramp(width, lines);
        std::memcpy(job->Data, ramp.data(), ramp.size());
        ASSERT_EQ(ProcessStrip(session, *job), status::kOk);
        ASSERT_EQ(job->StripLines, lines);
        expect_rising(job->Data, width, kind == QV_IMAGE_COLOR ? 3 : 1);
        EndScan(session);
        EXPECT_FALSE(scan_in_progress());
    }
}

}  // namespace
