import { useEffect, useState } from "react";
import { useT } from "../../core/i18n/useT";
import { Icon } from "../../core/ui/Icon";
import { loadSystemStatus, type PreviousDataDir } from "./systemStatus";

// After a restart into a new, empty data directory the list is empty: this
// says where the works are (the directory used before), so they never seem
// lost. Nothing is moved or deleted; the writer goes back through the settings.
export function PreviousDataDirNotice({ hasWorks }: { hasWorks: boolean }) {
  const t = useT();
  const [previous, setPrevious] = useState<PreviousDataDir | null>(null);
  const [dismissed, setDismissed] = useState(false);

  useEffect(() => {
    let current = true;
    void loadSystemStatus().then((status) => {
      if (current) setPrevious(status?.previousDataDir ?? null);
    });
    return () => {
      current = false;
    };
  }, []);

  if (!previous || dismissed || hasWorks) return null;
  return (
    <section className="home-notice" data-testid="previous-data-dir">
      <Icon name="warn" size={18} color="#a8823f" />
      <p className="home-notice-text" role="status">
        {t("home.previousDataDir", { n: previous.documents, path: previous.path })}
      </p>
      <button
        type="button"
        className="notice-close"
        aria-label={t("common.close")}
        onClick={() => setDismissed(true)}
      >
        <Icon name="close" size={12} />
      </button>
    </section>
  );
}
