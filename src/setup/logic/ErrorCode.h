#pragma once
// The error codes a failed step leaves: what the console prints after "ERROR: ", the error page
// shows and the log records, so scripts and support read them. Each program's list is in the
// error-code table of docs/command-line.md; a host test holds the table against these lists, and
// the shipped translations must have an error page sentence for each.

#include <string_view>

namespace setup {
namespace errors {

// The installer's.
inline constexpr char16_t kCreateDir[] = u"CREATE_DIR";
inline constexpr char16_t kDiskSpace[] = u"DISK_SPACE";
inline constexpr char16_t kUnzipInstallDir[] = u"UNZIP_INSTALLDIR";
inline constexpr char16_t kSaveInstallDir[] = u"SAVE_INSTALLDIR";
inline constexpr char16_t kSaveResMap[] = u"SAVE_RES_MAP";
inline constexpr char16_t kUnzipResMapDir[] = u"UNZIP_RES_MAP_DIR";
inline constexpr char16_t kUnzipResMap[] = u"UNZIP_RES_MAP";
inline constexpr char16_t kExtractUninstaller[] = u"EXTRACT_UNINSTALLER";
inline constexpr char16_t kCreateManifest[] = u"CREATE_MANIFEST";
inline constexpr char16_t kModelIdReg[] = u"MODEL_ID_REG";
inline constexpr char16_t kCreateRegistry[] = u"CREATE_REGISTRY";
inline constexpr char16_t kFinalNotFound[] = u"FINAL_NOT_FOUND";
inline constexpr char16_t kSaveEula[] = u"SAVE_EULA";
// An update installer found not exactly the version it was made from in the install folder.
inline constexpr char16_t kUpdateBase[] = u"UPDATE_BASE";

// The uninstaller's.
inline constexpr char16_t kDeleteShortcut[] = u"DELETE_SHORTCUT";
inline constexpr char16_t kModelIdUnreg[] = u"MODEL_ID_UNREG";
inline constexpr char16_t kDeleteFiles[] = u"DELETE_FILES";
inline constexpr char16_t kDeleteData[] = u"DELETE_DATA";
inline constexpr char16_t kRemoveRegistry[] = u"REMOVE_REGISTRY";

// Both programs': the configuration's hooks. A hook's own text follows the prefix; one that
// raises leaves kHookRaised.
inline constexpr char16_t kHookPrefix[] = u"CPI_";
inline constexpr char16_t kHookRaised[] = u"CPI_EXEPT";

inline constexpr std::u16string_view kInstallerCodes[] = {
    kCreateDir,          kDiskSpace,      kUnzipInstallDir, kSaveInstallDir, kSaveResMap,
    kUnzipResMapDir,     kUnzipResMap,    kExtractUninstaller, kCreateManifest, kModelIdReg,
    kCreateRegistry,     kFinalNotFound,  kSaveEula,        kUpdateBase,     kHookRaised,
};
inline constexpr std::u16string_view kUninstallerCodes[] = {
    kDeleteShortcut, kModelIdUnreg, kDeleteFiles, kDeleteData, kRemoveRegistry, kHookRaised,
};

}  // namespace errors
}  // namespace setup
