// The text ids that the settings pages and the user dialogs show; the key
// names under them are in the program's string table (text_ids.cpp).
#pragma once

namespace netshare {

enum PageTextId : int {
    // General page
    kTextGeneralModel = 6041,
    kTextGeneralDriver = 6042,
    kTextGeneralFeatures = 6043,
    kTextGeneralManufacturer = 6044,
    kTextGeneralScannerId = 6045,
    kTextGeneralScanArea = 6046,
    kTextGeneralResolution = 6047,
    // Sharing page
    kTextShareScannerId = 6064,
    kTextShareNotShared = 6065,
    kTextShareShared = 6066,
    kTextSharePermissions = 6067,
    // Manage page
    kTextManageAdd = 6101,
    kTextManageRemove = 6102,
    kTextManageModify = 6103,
    kTextManagePermission = 6104,
    kTextManageAllow = 6105,
    kTextManageDeny = 6106,
    kTextManageScan = 6107,
    kTextManageManage = 6108,
    kTextManageOffline = 6109,
    kTextManageDuplicate = 6110,
    // Modify User dialog
    kTextModifyTitle = 6145,
    kTextModifyName = 6146,
    kTextModifyPassword = 6147,
    kTextModifyConfirm = 6148,
    kTextModifyModify = 6150,
    kTextModifyCancel = 6151,
    kTextModifyOldPassword = 6152,
    // Sharing users dialog
    kTextSharingUsersTitle = 6161,
    kTextSharingUsersName = 6162,
    kTextSharingUsersAdd = 6163,
    kTextSharingUsersRemove = 6164,
    kTextSharingUsersOk = 6165,
    kTextSharingUsersCancel = 6166,
    // Add User dialog
    kTextAddPassword = 6180,
    kTextAddName = 6181,
    kTextAddConfirm = 6182,
    kTextAddAdd = 6183,
    kTextAddCancel = 6184,
    // program-wide
    kTextTitle = 6200,
    kTextScannerBusy = 6202,
};

}  // namespace netshare
