#pragma once
// App user model registration: the Start-menu shortcut carrying System.AppUserModel.ID and the
// registry class "Software\Classes\AppUserModelId\<id>", for the current user or all users.
// COM must be initialised on the calling thread.

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "system/Handle_win.h"

namespace tvr {

// Three-state boolean of the Windows Runtime wrappers.
enum class TWinBoolean : uint8_t { WinDefault = 0, WinFalse = 1, WinTrue = 2 };

constexpr bool WinBooleanValue(TWinBoolean value, bool defaultValue) {
  return value == TWinBoolean::WinDefault ? defaultValue : value == TWinBoolean::WinTrue;
}

enum class TRegistrationOption : uint8_t { StartMenu = 0, Registry = 1 };

// Set of TRegistrationOption (bit 0 StartMenu, bit 1 Registry).
class TRegistrationOptions {
 public:
  constexpr TRegistrationOptions() = default;
  constexpr TRegistrationOptions(std::initializer_list<TRegistrationOption> options) {
    for (TRegistrationOption o : options) bits_ |= Bit(o);
  }
  constexpr bool Contains(TRegistrationOption o) const { return (bits_ & Bit(o)) != 0; }
  constexpr uint8_t Bits() const { return bits_; }
  friend constexpr bool operator==(TRegistrationOptions, TRegistrationOptions) = default;

 private:
  static constexpr uint8_t Bit(TRegistrationOption o) { return static_cast<uint8_t>(1u << static_cast<unsigned>(o)); }
  uint8_t bits_ = 0;
};

class TAppRegistration {
 public:
  TAppRegistration() = default;
  virtual ~TAppRegistration() = default;
  TAppRegistration(const TAppRegistration&) = delete;
  TAppRegistration& operator=(const TAppRegistration&) = delete;

  // The application's icon, or none.
  virtual UniqueIcon GetAppIcon();
  // FAppName, or the file name of AppExecutable when that is empty.
  virtual std::u16string AppName() const;
  virtual std::u16string AppUserModelID() const;
  virtual std::u16string AppExecutable() const;
  virtual void SetAppName(const std::u16string& value);
  virtual void SetAppUserModelID(const std::u16string& value);
  virtual void SetAppExecutable(const std::u16string& value);

  bool WantsAppIconPath() const { return FWantsAppIconPath; }
  void SetWantsAppIconPath(bool value) { FWantsAppIconPath = value; }
  // FAppIconPath when set or when no icon path is wanted; otherwise an icon file made from
  // GetAppIcon (empty text when there is no icon).
  std::u16string AppIconPath();
  void SetAppIconPath(const std::u16string& value) { FAppIconPath = value; }
  const std::u16string& AppStartingDirectory() const { return FAppStartingDirectory; }
  void SetAppStartingDirectory(const std::u16string& value) { FAppStartingDirectory = value; }
  const std::u16string& AppDescription() const { return FAppDescription; }
  void SetAppDescription(const std::u16string& value) { FAppDescription = value; }
  const std::u16string& AppLaunchArguments() const { return FAppLaunchArguments; }
  void SetAppLaunchArguments(const std::u16string& value) { FAppLaunchArguments = value; }
  TWinBoolean AppShowInSettings() const { return FAppShowInSettings; }
  void SetAppShowInSettings(TWinBoolean value) { FAppShowInSettings = value; }
  TRegistrationOptions RegistrationOptions() const { return FRegOptions; }
  void SetRegistrationOptions(TRegistrationOptions value) { FRegOptions = value; }

  // Global: all users (HKEY_LOCAL_MACHINE and the common Start menu). Raise on failure.
  void RegisterApp(bool global);
  void UnRegisterApp(bool global);
  // Removes whatever part of a registration exists, for the user and for all users.
  void UnRegisterAll();
  bool Registered(bool global) const;
  bool RegisteredAny() const;

  static std::u16string StartMenuShortcutPath(const std::u16string& appName, bool allUsers);
  static bool CreateStartMenuShortcut(const std::u16string& appName, const std::u16string& appUserModelId,
                                      const std::u16string& target, const std::u16string& workingDirectory,
                                      const std::u16string& description, const std::u16string& arguments,
                                      const std::u16string& iconPath, int32_t iconIndex, bool allUsers);
  static bool RemoveStartMenuShortcut(const std::u16string& appName, bool allUsers);
  static bool ExtractIconFromFile(const std::u16string& reference, UniqueIcon& icon);
  static std::u16string GetProcessAppUserModelID();
  static void SetProcessAppUserModelID(const std::u16string& id);

  // "%localappdata%\Microsoft\Windows\Notifications\ActionCenter\<id>.ico"; creates the folder.
  std::u16string GetIconCachePath() const;

 private:
  void SetStartMenuShortcut(bool add, bool global);
  void SetRegistryClass(bool add, bool global);
  bool ShortcutExists(bool global) const;
  bool RegistryClassExists(bool global) const;
  bool RegisteredPartly(bool global) const;
  std::u16string CreateIconFile();
  void DeleteIconFile();

  std::u16string FAppUserModelID;
  std::u16string FAppName;
  bool FWantsAppIconPath = true;
  std::u16string FAppIconPath;
  std::u16string FAppStartingDirectory;
  std::u16string FAppDescription;
  std::u16string FAppLaunchArguments;
  std::u16string FAppExecutable;
  TWinBoolean FAppShowInSettings = TWinBoolean::WinDefault;
  TRegistrationOptions FRegOptions{TRegistrationOption::StartMenu, TRegistrationOption::Registry};
};

// The running process: its own icon, executable and explicit app user model id.
class TCurrentAppRegistration : public TAppRegistration {
 public:
  UniqueIcon GetAppIcon() override;
  std::u16string AppUserModelID() const override;
  std::u16string AppExecutable() const override;
  // Sets the process's explicit id, not the field.
  void SetAppUserModelID(const std::u16string& value) override;
  // The executable of the running process cannot be changed.
  void SetAppExecutable(const std::u16string&) override {}
};

// The process-wide registration of the running program.
TCurrentAppRegistration& CurrentApp();

}  // namespace tvr
