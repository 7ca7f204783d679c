// The body of the settings page and dialog. Its sections (the AI service and
// the data directory) are still to come; until then the body stays empty.
export function SettingsPage() {
  return <div className="settings-page" />;
}
