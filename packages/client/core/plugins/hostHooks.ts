// Two places where the desktop plugin hands its abilities to the rest of the
// front end. Both are empty until it has started; readers cope with that.

type SettingsLauncher = () => void;
type DirectoryPicker = () => Promise<string | undefined>;

let settingsLauncher: SettingsLauncher | undefined;
let directoryPicker: DirectoryPicker | undefined;

export function registerSettingsLauncher(launcher: SettingsLauncher): void {
  settingsLauncher = launcher;
}

export function getSettingsLauncher(): SettingsLauncher | undefined {
  return settingsLauncher;
}

export function registerDirectoryPicker(picker: DirectoryPicker): void {
  directoryPicker = picker;
}

export function getDirectoryPicker(): DirectoryPicker | undefined {
  return directoryPicker;
}
