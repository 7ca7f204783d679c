import { useT } from "../../../core/i18n/useT";
import { Dialog } from "../../../core/ui/Dialog";

interface PickedVersion {
  id: string;
  timeCreated: string;
}

interface VersionPickerProps<V extends PickedVersion> {
  // The versions to choose among, in the order of the tabs.
  versions: readonly V[];
  labels: ReadonlyMap<string, string>;
  currentId: string;
  onPick: (version: V) => void;
  onClose: () => void;
}

// "Compare with…": the other version, chosen from a list.
export function VersionPicker<V extends PickedVersion>({
  versions,
  labels,
  currentId,
  onPick,
  onClose,
}: VersionPickerProps<V>) {
  const t = useT();

  return (
    <Dialog open title={t("compare.pickTitle")} onClose={onClose}>
      {/* The dialog starts on the first version and closes on Escape. */}
      <div className="version-picker flex flex-col gap-1">
        {versions.map((version) => (
          <button
            key={version.id}
            type="button"
            className="version-picker-item flex items-center gap-2"
            onClick={() => onPick(version)}
          >
            <span>{labels.get(version.id)}</span>
            {version.id === currentId ? (
              <span className="version-current-mark">{t("drafts.current")}</span>
            ) : null}
          </button>
        ))}
      </div>
    </Dialog>
  );
}
