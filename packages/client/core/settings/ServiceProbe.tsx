import { useState } from "react";
import { useT } from "../i18n/useT";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { listModels, testConnection, type Settings } from "./settingsApi";

interface Outcome {
  ok: boolean;
  text: string;
}

// An outcome speaks of the values it was asked with: after an edit it is stale.
interface Shown extends Outcome {
  asked: string;
}

const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

// "Test connection" and "Load models": ask the service named by the fields
// as typed, before they are saved, and say plainly what happened. A list
// that cannot be loaded leaves the built-in one (`onModels(undefined)`).
export function ServiceProbe({
  fields,
  hasPresets,
  onModels,
}: {
  fields: Partial<Settings>;
  hasPresets: boolean;
  onModels: (models: string[] | undefined) => void;
}) {
  const t = useT();
  const [busy, setBusy] = useState<"test" | "models">();
  const [shown, setShown] = useState<Shown>();
  const asked = JSON.stringify(fields);
  const outcome = shown?.asked === asked ? shown : undefined;

  const run = async (kind: "test" | "models", work: () => Promise<Outcome>) => {
    if (busy) return;
    setBusy(kind);
    setShown(undefined);
    try {
      setShown({ ...(await work()), asked });
    } finally {
      setBusy(undefined);
    }
  };

  const test = () =>
    run("test", async () => {
      try {
        const check = await testConnection(fields);
        const time =
          check.elapsedMs < 1000
            ? t("apiConfig.milliseconds", { n: check.elapsedMs })
            : t("apiConfig.seconds", { n: (check.elapsedMs / 1000).toFixed(1) });
        return { ok: true, text: t("apiConfig.testWorks", { model: check.model, time }) };
      } catch (error) {
        return { ok: false, text: t("apiConfig.testFailed", { reason: reasonOf(error) }) };
      }
    });

  const load = () =>
    run("models", async () => {
      try {
        const models = await listModels(fields);
        if (models.length === 0) throw new Error(t("apiConfig.modelsNone"));
        onModels(models);
        return { ok: true, text: t("apiConfig.modelsLoaded", { count: models.length }) };
      } catch (error) {
        onModels(undefined);
        const key = hasPresets ? "apiConfig.modelsFallback" : "apiConfig.modelsFallbackManual";
        return { ok: false, text: t(key, { reason: reasonOf(error) }) };
      }
    });

  const buttons = [
    ["test", "apiConfig.testConnection", "apiConfig.testing", test],
    ["models", "apiConfig.loadModels", "apiConfig.loadingModels", load],
  ] as const;

  return (
    <div className="settings-probe">
      <div className="settings-actions">
        {buttons.map(([kind, label, busyLabel, action]) => (
          <Button
            key={kind}
            variant="outline"
            disabled={busy !== undefined}
            aria-busy={busy === kind}
            onClick={() => void action()}
          >
            {t(busy === kind ? busyLabel : label)}
          </Button>
        ))}
      </div>
      <div
        className={cn("settings-probe-result", outcome && (outcome.ok ? "is-ok" : "is-failed"))}
        role="status"
        aria-live="polite"
      >
        {outcome?.text ?? ""}
      </div>
    </div>
  );
}
