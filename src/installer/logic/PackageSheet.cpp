#include "installer/logic/PackageSheet.h"

#include "localization/AppLocalizationsGlobal.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/InstallerShared.h"
#include "system/CommandLine.h"
#include "system/Text.h"

namespace installer {
namespace {

class SheetWriter {
 public:
  explicit SheetWriter(const TPackLabelFn& label) : label_(label) {}

  void Section(std::u16string_view key) {
    if (!lines_.empty()) lines_.emplace_back();
    lines_.push_back(u"\U0001F882 " + label_(key));
  }
  void Item(std::u16string_view key, std::u16string_view value) {
    lines_.push_back(label_(key) + u": " + std::u16string(value));
  }
  void Flag(std::u16string_view key, bool value) { Item(key, tvr::BooleanToString(value)); }
  void Plain(std::u16string_view text) { lines_.emplace_back(text); }
  std::vector<std::u16string> Take() { return std::move(lines_); }

 private:
  const TPackLabelFn& label_;
  std::vector<std::u16string> lines_;
};

std::u16string Number(uint8_t value) { return tvr::IntToText(value); }

}  // namespace

std::u16string PackLabel(std::u16string_view key) { return tvr::languages::Translate(key, u"pack"); }

std::vector<std::u16string> PackageSheetLines(const TPackageSheetInput& in, const TPackLabelFn& label) {
  SheetWriter w(label);
  const TAppInfo& app = in.app;

  w.Section(u"t_programinfo");
  w.Item(u"program_name", setup::config::ProgramName);
  w.Item(u"complete_name", setup::config::CompleteName);
  w.Item(u"install_path", app.InstallPath);
  w.Item(u"version", setup::config::AppVersion.ToString());

  w.Section(u"t_pubinfo");
  w.Item(u"publisher", setup::config::PublisherName);
  w.Item(u"help_link", setup::config::HelpLink);
  w.Item(u"support_link", setup::config::SupportLink);
  w.Item(u"update_link", setup::config::UpdateLink);

  w.Section(u"t_appusermodelid");
  w.Item(u"app_user_model_id", setup::config::ModelID);
  w.Item(u"custom_icon", setup::config::ModelIcon);
  w.Flag(u"show_settings", setup::config::AppShowInSettings);
  w.Flag(u"unregister_on_uninstall", setup::config::UnregisterOnUninstall);

  w.Section(u"t_execinfo");
  w.Item(u"appdata_dir", app.AppDataPath);
  w.Item(u"exe_name", in.runUri);

  w.Section(u"t_instoption");
  w.Flag(u"add_uninstaller", app.EnableUninstaller);
  w.Flag(u"add_reg_record", app.EnableRegistry);

  if (in.previous.Exists) {
    w.Section(u"t_prevupdate");
    w.Item(u"prev_location", in.previous.InstallPath);
    w.Item(u"prev_version", in.previous.Version.ToString());
    w.Item(u"prev_kind", Number(static_cast<uint8_t>(in.previous.Kind)));
  }

  w.Section(u"t_inssettings");
  w.Flag(u"allow_shortcut", app.AllowCreateShortcut);
  w.Flag(u"allow_custompath", app.AllowCustomPath);
  w.Item(u"install_support", Number(static_cast<uint8_t>(app.InstallSupport)));

  w.Section(u"t_installerinfo");
  w.Item(u"installer_name", setup::InstallerName);
  w.Item(u"version", setup::InstallerVersion.ToString());
  w.Item(u"publisher", setup::config::PublisherName);
  w.Plain(u"");
  w.Item(u"installer_support", setup::InstallerSupportLink);
  w.Plain(u"");
  w.Plain(InstallerCopyright);
  return w.Take();
}

std::u16string PackageSheetText(const TPackageSheetInput& input, const TPackLabelFn& label) {
  std::u16string text;
  const std::vector<std::u16string> lines = PackageSheetLines(input, label);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += u"\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace installer
