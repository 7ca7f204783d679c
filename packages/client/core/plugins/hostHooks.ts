// Places where the desktop plugin hands its abilities to the rest of the
// front end. All are empty until it has started; readers cope with that.

type SettingsLauncher = () => void;
type DirectoryPicker = () => Promise<string | undefined>;
type LinkOpener = (url: string) => void | Promise<void>;

let settingsLauncher: SettingsLauncher | undefined;
let directoryPicker: DirectoryPicker | undefined;
let linkOpener: LinkOpener | undefined;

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

export function registerLinkOpener(opener: LinkOpener): void {
  linkOpener = opener;
}

export function getLinkOpener(): LinkOpener | undefined {
  return linkOpener;
}
