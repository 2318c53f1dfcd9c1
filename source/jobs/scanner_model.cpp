/*
 * Keeps what is known about the chosen scanner and answers questions about its model, scan area,
 * resolution, bit depth and defaults. The state is shared by all CScannerModel objects, so a
 * temporary one sees the same scanner as a long-lived one. An engine has to be bound and a scanner
 * chosen before OpenChosenScanner can fill the capabilities. Most answers are then read from those
 * capabilities, and the product text in them gives the model id that selects names and
 * model-specific behaviour. With the capabilities cleared, several answers fall back to fixed
 * values.
 */
#include "source/jobs/scanner_model.h"

#include <cstdio>
#include <cstring>

#include "interfaces/device_module.h"
#include "interfaces/status.h"
#include "platform/win/profile.h"

namespace {

ScannerModelState g_state{};
// Borrowed, not owned: nothing here deletes it. It sits outside g_state, so reset_state does not
// undo the binding.
ScannerEngine* g_engine = nullptr;

// The left edge a scan area must have before the saved lens offset may replace it, and the middle
// of the range IsLensOffsetValid accepts.
constexpr int kLensAreaLeft = 3060;
constexpr char kLensSection[] = "NELO";
constexpr char kLensKey[] = "LM900HiLensOffset";

// The area used while no scanner has reported one: 8.5 x 11.7 inches.
constexpr RECT kFixedArea{0, 0, 10200, 14040};

struct ModelRule {
    int id;
    const char* texts[5];
};

// Searched in order; a text that contains another of the list comes first.
const ModelRule kModelRules[] = {
    {0, {"NC230"}},
    {1, {"NC340"}},
    {3, {"NC430"}},
    {2, {"NC436"}},
    {7, {"NELO R-2E", "Sorell-R2E"}},
    {6, {"NELO R-2", "Sorell-R2"}},
    {8, {"NELO R-4", "Sorell-R4"}},
    {5, {"NELO W230", "Sorell-W230"}},
    {9, {"NELO R-9", "SuperSorell R-9"}},
    {10, {"Brimel 210P"}},
    {11, {"Brimel 210S"}},
    {12, {"Brimel 215U"}},
    {13, {"Brimel 215P"}},
    {14, {"Brimel 215S"}},
    {15, {"Brimel 330S"}},
    {16, {"Brimel 335S"}},
    {17, {"Brimel 335P"}},
    {19, {"Brimel 480S+"}},
    {18, {"Brimel 480S"}},
    {24, {"Lumora 900", "TARN0900", "TARNEL HiRes", "Tarnel5", "RT7M2A"}},
    {22, {"Lumora C", "Lumora 844", "TARNEL4", "RT7N2A"}},
    {26, {"Lumora G9", "Lumora 520", "RT7P2F"}},
    {25, {"Lumora 530U"}},
    {27, {"Lumora 530"}},
    {23, {"Lumora 800", "TARNEL PLUS"}},
    {21, {"LM-B", "TARNEL2"}},
    {20, {"HS-480", "TARNEL"}},
    {33, {"Quorin Bse"}},
    {32, {"Quorin B", "Hallit", "ULVIN2"}},
    {31, {"Quorin K-40L", "ULVIN"}},
    {34, {"KX-300", "Lumora 760XL", "Lumora 810XL", "RT6Q2A", "Lumora 810X"}},
    {30, {"Dovrin K-40"}},
    {28, {"Lumora 510", "Y430"}},
    {29, {"Lumora 525"}},
};

struct ModelNames {
    int id;
    const char* display;  // null: the product name
    const char* ipm_text; // null: the default
    const char* ipm_code; // null: the default
};

constexpr char kDefaultIpmText[] = "Lumora 800";
constexpr char kDefaultIpmCode[] = "LM80";

const ModelNames kModelNames[] = {
    {0, nullptr, nullptr, "230"},
    {1, nullptr, nullptr, "340"},
    {2, nullptr, nullptr, "0436"},
    {3, nullptr, nullptr, "0430"},
    {5, "NELO W230", nullptr, "R2"},
    {6, "NELO R-2", "Sorell-R2", "SR2"},
    {7, "NELO R-2E", "Sorell-R2E", nullptr},
    {8, "NELO R-4", "Sorell-R4", "R4"},
    {9, "NELO R-9", "SuperSorell R-9", "R09"},
    {10, nullptr, "Brimel 210P", "B2P"},
    {11, nullptr, "Brimel 210S", "B2S"},
    {12, nullptr, nullptr, "B21U"},
    {13, nullptr, "Brimel 215P", "B21P"},
    {14, nullptr, "Brimel 215S", "B21S"},
    {15, nullptr, "Brimel 330S", "B33S"},
    {16, nullptr, "Brimel 335S", "B35S"},
    {17, nullptr, "Brimel 335P", "B35P"},
    {18, nullptr, "Brimel 480S", "B48S"},
    {19, nullptr, "Brimel 480S+", "B48A"},
    {20, "Lumora", nullptr, nullptr},
    {21, "Lumora B", "LM-B", "LMB"},
    {22, "Lumora C", "Lumora C", "LMC"},
    {23, "Lumora 800", "Lumora 800", "LM80"},
    {24, "Lumora 900", "Lumora 900", "LM9K"},
    {25, "Lumora 530U", "Lumora 530U", "L53U"},
    {26, "Lumora 520", "Lumora 520", "LM52"},
    {27, "Lumora 530", "Lumora 530", "LM53"},
    {28, "Lumora 510", nullptr, "LM51"},
    {29, "Lumora 525", nullptr, "LM525"},
    {30, "Dovrin K-40", nullptr, nullptr},
    {31, "Quorin K-40L", "Quorin K-40L", "QRB"},
    {32, "Quorin B", "Quorin B", "QRB2"},
    {33, "Quorin Bse", "Quorin Bse", "QBSE"},
    {34, "Lumora 810XL", "Lumora 810XL", "LM81"},
};

const ModelNames* names_of(int id) {
    for (const ModelNames& names : kModelNames)
        if (names.id == id)
            return &names;
    return nullptr;
}

// A fixed-width text field: its characters up to the first zero byte.
std::string field_text(const char* field, size_t width) {
    // The width check comes first, so a field filled to its last character with no zero byte is
    // taken whole and nothing beyond it is read.
    size_t n = 0;
    while (n < width && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

bool bit(uint8_t byte, unsigned mask) { return (byte & mask) != 0; }

}  // namespace

int GetMaxStripBytes() { return 65535; }

// Looks for each text anywhere in the product string, case-sensitively, and the first hit wins.
// That is why id 19 stands before id 18: its text is the other's with a plus sign added, and in
// the reverse order it would be reported as 18. An empty product matches nothing.
int ModelIdOfProduct(const std::string& product) {
    for (const ModelRule& rule : kModelRules)
        for (const char* text : rule.texts)
            if (text != nullptr && product.find(text) != std::string::npos)
                return rule.id;
    return CScannerModel::kNoMatch;
}

CScannerModel::CScannerModel() { ++g_state.object_count; }

// The last object to go saves the lens offset, and only while the scanner is still open; after
// CloseScanner nothing is written. Temporaries count as objects too, so a short-lived one can
// trigger the save. An offset equal to the nominal edge is not stored.
CScannerModel::~CScannerModel() {
    --g_state.object_count;
    if (g_state.object_count == 0 && g_state.open && GetModelId() == kLumora900 &&
        IsLensOffsetValid(g_state.lens_offset) && g_state.lens_offset != kLensAreaLeft)
        WriteLensOffset();
}

void CScannerModel::set_engine_binding(ScannerEngine* engine) { g_engine = engine; }

ScannerModelState& CScannerModel::state() { return g_state; }

// The object count survives the reset because the live objects will still subtract from it;
// starting again at 0 would take it below zero and the test for the last object would miss.
void CScannerModel::reset_state() {
    const int count = g_state.object_count;
    g_state = ScannerModelState{};
    g_state.object_count = count;
}

bool UsbRecordGoesAsFireWire(const ScannerListRecord& record) {
    return record.ConnectionType == QV_CONNECTION_USB && record.VendorId == QV_MAKER_USB_VENDOR_ID &&
           record.ProductId == kBridgeProductId;
}

// Only the pointer is kept, so the record must outlive its use here. The caller's own record is
// changed when it is a USB entry that goes as FireWire. OpenChosenScanner tests the separate flag
// set by SetScannerChosen, not this pointer.
void CScannerModel::SetChosenScanner(ScannerListRecord* record) {
    g_state.chosen_record = record;
    if (record != nullptr && UsbRecordGoesAsFireWire(*record))
        record->ConnectionType = QV_CONNECTION_IEEE1394;
}

void CScannerModel::SetScannerChosen(BOOL chosen) { g_state.chosen = chosen; }

BOOL CScannerModel::IsOpen() const { return g_state.open; }
BOOL CScannerModel::IsReady() const { return g_state.ready; }
void CScannerModel::SetReady(BOOL ready) { g_state.ready = ready; }

int CScannerModel::OpenChosenScanner(int* failure) {
    *failure = status::kOk;
    // An open scanner is released and its capabilities dropped before anything else, so a failed
    // attempt leaves no scanner open, not even the earlier one.
    if (g_state.open) {
        if (g_engine != nullptr)
            (void)g_engine->ReleaseScanner();
        g_state.capabilities = ScannerCapabilities{};
        g_state.open = FALSE;
        g_state.ready = FALSE;
    }
    // With nothing chosen the result is 0 while *failure stays kOk, which lets a caller tell this
    // case from a real failure.
    if (!g_state.chosen)
        return g_state.open;

    // Without an engine binding nothing can be opened; that is reported like
    // an engine that is not loaded rather than left unexplained.
    int result = g_engine != nullptr ? g_engine->ChooseScanner(g_state.chosen_record)
                                     : status::kLibraryNotLoaded;
    if (result != status::kOk) {
        g_state.capabilities = ScannerCapabilities{};
        *failure = result;
        return 0;
    }
    result = QueryCapabilities(&g_state.capabilities);
    if (result != status::kOk) {
        // A general error at this stage is reported as a wrong device type. The scanner was
        // already chosen successfully, so it has to be released again on this path.
        if (result == status::kError)
            result = status::kDeviceWrongType;
        g_state.ready = FALSE;
        (void)g_engine->ReleaseScanner();
        g_state.capabilities = ScannerCapabilities{};
        *failure = result;
        return 0;
    }
    g_state.ready = TRUE;
    // Has to wait for the capabilities, because the model id is found from the product text in
    // them.
    if (GetModelId() == kLumora900)
        ReadLensOffset();
    g_state.open = TRUE;
    return 1;
}

// Also works when nothing is open or no engine is bound, and returns 1 in every case.
int CScannerModel::CloseScanner() {
    g_state.open = FALSE;
    g_state.ready = FALSE;
    if (g_engine != nullptr)
        (void)g_engine->ReleaseScanner();
    g_state.capabilities = ScannerCapabilities{};
    return 1;
}

int CScannerModel::QueryCapabilities(ScannerCapabilities* capabilities) {
    if (g_engine == nullptr)
        return status::kLibraryNotLoaded;
    return g_engine->GetScannerCapabilities(capabilities);
}

int CScannerModel::GetModelId() const { return ModelIdOfProduct(GetProduct()); }

std::string CScannerModel::GetProduct() const {
    return field_text(g_state.capabilities.ProductId, sizeof g_state.capabilities.ProductId);
}

std::string CScannerModel::GetVendor() const {
    return field_text(g_state.capabilities.VendorId, sizeof g_state.capabilities.VendorId);
}

std::string CScannerModel::GetRevision() const {
    return field_text(g_state.capabilities.ProductRevision,
                      sizeof g_state.capabilities.ProductRevision);
}

std::string CScannerModel::GetProductName() const {
    const std::string product = GetProduct();
    if (product == "HS-480")
        return "Lumora";
    if (product == "LM-B")
        return "Lumora B";
    return product;
}

// The longer product text has to be checked before the table, whose row for id 9 would otherwise
// give the shorter name. Models without a display name fall back to the product name.
std::string CScannerModel::GetDisplayName() const {
    const int id = GetModelId();
    if (id == 9 && GetProductName().find("SuperSorell R-9(SONY CCD)") != std::string::npos)
        return "NELO R-9 (SONY CCD)";
    const ModelNames* names = names_of(id);
    if (names != nullptr && names->display != nullptr)
        return names->display;
    return GetProductName();
}

std::string CScannerModel::GetIpmText() const {
    const ModelNames* names = names_of(GetModelId());
    return names != nullptr && names->ipm_text != nullptr ? names->ipm_text : kDefaultIpmText;
}

std::string CScannerModel::GetIpmCode() const {
    const ModelNames* names = names_of(GetModelId());
    return names != nullptr && names->ipm_code != nullptr ? names->ipm_code : kDefaultIpmCode;
}

// The identifier is written in upper-case hexadecimal without leading zeros, so 255 gives FF.
// Without a record the text is emptied and 0 returned.
int CScannerModel::GetUniqueIdHex(std::string& out) const {
    // Without a chosen record there is no identifier to give.
    if (g_state.chosen_record == nullptr) {
        out.clear();
        return 0;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%llX",
                  static_cast<unsigned long long>(g_state.chosen_record->UniqueId));
    out = text;
    return 1;
}

RECT CScannerModel::GetScanArea(int kind, BOOL high_res_lens) const {
    const ScannerCapabilities& caps = g_state.capabilities;
    // A flatbed length of 0 means no scanner has reported an area, so every kind gets the fixed
    // one, even an unknown kind. Otherwise an unknown kind gives an empty rectangle.
    if (caps.FlatbedLength == 0)
        return kFixedArea;
    RECT area{0, 0, 0, 0};
    switch (kind) {
    case kKindFlatbed:
        area = RECT{0, 0, caps.FlatbedWidth * 12, caps.FlatbedLength * 12};
        break;
    case kKindFeeder:
        area = RECT{0, 0, static_cast<LONG>(caps.FlatbedWidthCopy) * 12,
                    static_cast<LONG>(caps.FlatbedLengthCopy) * 12};
        break;
    case kKindTransparency:
        // The left and top are used as reported, while the width and length are multiplied by 12:
        // a width of 400 adds 4800 to the left edge.
        area.left = caps.TransparencyLeft;
        area.top = caps.TransparencyTop;
        area.right = area.left + caps.TransparencyWidth * 12;
        area.bottom = area.top + caps.TransparencyLength * 12;
        break;
    default:
        return area;
    }
    if (high_res_lens && GetModelId() == kLumora900 && area.left == kLensAreaLeft &&
        IsLensOffsetValid(g_state.lens_offset)) {
        // Moves the area without resizing it: with an offset of 3100, edges of 3060 and 8160
        // become 3100 and 8200.
        const LONG width = area.right - area.left;
        area.left = g_state.lens_offset;
        area.right = area.left + width;
    }
    return area;
}

// Multiplies before dividing, so whole-number division loses less: with a base of 2400, an edge of
// 3060 becomes 1530, where dividing first would give 1200.
RECT CScannerModel::GetScanArea1200(int kind, BOOL high_res_lens) const {
    RECT area = GetScanArea(kind, high_res_lens);
    const int base = GetBaseResolution();
    area.left = area.left * 1200 / base;
    area.top = area.top * 1200 / base;
    area.right = area.right * 1200 / base;
    area.bottom = area.bottom * 1200 / base;
    return area;
}

int CScannerModel::GetOpticalResolution(BOOL) const {
    const int hundreds = g_state.capabilities.MaxOpticalResX;
    return hundreds == 0 ? 1200 : hundreds * 100;
}

int CScannerModel::GetOpticalResolutionY(BOOL) const {
    return g_state.capabilities.MaxOpticalResY * 100;
}

// The factor is a whole number of at least 4: 1200 gives 8 and so 9600, while 3000 would give 3,
// is raised to 4 and ends at 12000. The optical resolution is 1200 when none is reported, which
// keeps the divisor from being zero.
int CScannerModel::GetMaxResolution(BOOL high_res_lens) const {
    const int optical = GetOpticalResolution(high_res_lens);
    int factor = 10000 / optical;
    if (factor < 4)
        factor = 4;
    return optical * factor;
}

// The order of the tests decides the result: 1200 divides by both 300 and 400 and gives 600, while
// 3200 fails the first and gives 800. A value that fits none of them is halved, so 1700 gives 850.
int CScannerModel::GetMinBatchResolution() const {
    const int r = GetOpticalResolution(FALSE);
    if (r <= 400)
        return r;
    if (r % 300 == 0)
        return 600;
    if (r % 400 == 0)
        return 800;
    if (r % 500 == 0)
        return 500;
    if (r % 700 == 0)
        return 700;
    if (r % 1100 == 0)
        return 550;
    if (r % 1300 == 0)
        return 650;
    if (r % 1220 == 0 || r % 3048 == 0)
        return 762;
    return r / 2;
}

// Tests the deepest setting first, so a scanner that reports several depths gets the highest; with
// none of the four bits set the answer is 8.
int CScannerModel::GetMaxBitDepth() const {
    const uint8_t depth = g_state.capabilities.InquiryByte104;
    if (bit(depth, 0x20))
        return 16;
    if (bit(depth, 0x10))
        return 14;
    if (bit(depth, 0x08))
        return 12;
    if (bit(depth, 0x04))
        return 10;
    return 8;
}

// Each output may be null, which GetDefaultGammaValue uses to fetch the gamma alone. Within the
// listed ids only the highlight depends on the kind: 175 for transparency and 210 otherwise.
void CScannerModel::GetDefaultLevels(int* highlight, int* shadow, int* gamma, int kind) const {
    const int id = GetModelId();
    const bool lumora_family = (id >= 20 && id <= 27) || (id >= 30 && id <= 35);
    int h = 210;
    int g = 100;
    if (lumora_family) {
        h = kind == kKindTransparency ? 175 : 210;
        g = 150;
    }
    if (highlight != nullptr)
        *highlight = h;
    if (shadow != nullptr)
        *shadow = 0;
    if (gamma != nullptr)
        *gamma = g;
}

float CScannerModel::GetDefaultGammaValue(int kind) const {
    int gamma = 100;
    GetDefaultLevels(nullptr, nullptr, &gamma, kind);
    return gamma / 100.0f;
}

int CScannerModel::GetDefaultBrightness(int) const {
    switch (GetModelId()) {
    case 22:
    case 24:
    case 26:
    case 27:
        return 20;
    default:
        return 0;
    }
}

BOOL CScannerModel::SupportsNegativeHolder() const {
    switch (GetModelId()) {
    case 22:
    case 24:
    case 26:
    case 28:
    case 29:
    case 32:
    case 34:
        return TRUE;
    default:
        return FALSE;
    }
}

// Byte 96 tells whether a unit is there and byte 1 whether it is ready, so the two questions can
// have different answers. Once the capabilities are cleared, these flags all read as FALSE.
BOOL CScannerModel::HasAdf() const { return bit(g_state.capabilities.InquiryByte96, 0x80); }
BOOL CScannerModel::IsTransparencyUnitPresent() const {
    return bit(g_state.capabilities.InquiryByte96, 0x40);
}
BOOL CScannerModel::IsSinglePass() const { return bit(g_state.capabilities.InquiryByte96, 0x02); }
BOOL CScannerModel::IsAdfReady() const { return bit(g_state.capabilities.InquiryByte1, 0x01); }
BOOL CScannerModel::IsTransparencyReady() const {
    return bit(g_state.capabilities.InquiryByte1, 0x02);
}
BOOL CScannerModel::SupportsMultiFrameScan() const {
    return bit(g_state.capabilities.InquiryByte36, 0x20);
}

// A missing entry gives 0. With a base resolution of 1200 that lies outside the accepted range, so
// GetScanArea keeps the reported edge.
int CScannerModel::ReadLensOffset() {
    g_state.lens_offset = static_cast<int>(platform::GetProfileIntA(kLensSection, kLensKey, 0));
    return 1;
}

int CScannerModel::WriteLensOffset() {
    char text[16];
    std::snprintf(text, sizeof text, "%d", g_state.lens_offset);
    platform::WriteProfileStringA(kLensSection, kLensKey, text);
    return 1;
}

BOOL CScannerModel::IsLensOffsetValid(int offset) const {
    if (GetModelId() != kLumora900)
        return TRUE;
    // Three millimetres either side of the nominal edge, in base units.
    const int tolerance = static_cast<int>(GetBaseResolution() * 0.11811023622047244) + 1;
    // Both ends are included. With a base resolution of 1200 the tolerance is 141.7, cut to 141
    // plus 1, so offsets from 2918 to 3202 pass.
    return offset >= kLensAreaLeft - tolerance && offset <= kLensAreaLeft + tolerance;
}

int CScannerModel::GetLensOffset() const { return g_state.lens_offset; }
