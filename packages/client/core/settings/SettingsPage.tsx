import { ApiConfigSection } from "./ApiConfigSection";
import { DataDirSection } from "./DataDirSection";
import "./settings.css";

// The body of the settings page and of the settings dialog.
export function SettingsPage() {
  return (
    <div className="settings-page">
      <ApiConfigSection />
      <DataDirSection />
    </div>
  );
}
