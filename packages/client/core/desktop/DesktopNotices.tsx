import { useStore } from "zustand";
import type { t as translate } from "../i18n/t";
import { useT } from "../i18n/useT";
import { Icon } from "../ui/Icon";
import { dismissShellNotice, shellNoticeStore, type ShellNotice } from "./shellNotices";
import "./desktop.css";

function noticeText(notice: ShellNotice, t: typeof translate): string {
  switch (notice.kind) {
    case "serverRestarted":
      return t("desktop.serverRestarted");
    case "pageReloaded":
      return t("desktop.pageReloaded");
    case "downloadSaved":
      return t("desktop.downloadSaved", { path: notice.path });
    case "downloadFailed":
      return t("desktop.downloadFailed", { name: notice.name });
  }
}

// The shell's notices, over every page until the writer closes them.
export function DesktopNotices() {
  const t = useT();
  const notices = useStore(shellNoticeStore, (state) => state.notices);
  if (notices.length === 0) return null;
  return (
    <div className="shell-notices">
      {notices.map(({ id, notice }) => (
        <div
          key={id}
          className={notice.kind === "downloadFailed" ? "shell-notice shell-notice-error" : "shell-notice"}
        >
          {/* The words alone are read out, not the close button beside them. */}
          <span
            role={notice.kind === "downloadFailed" ? "alert" : "status"}
            className="shell-notice-text"
            data-notice={notice.kind}
          >
            {noticeText(notice, t)}
          </span>
          <button
            type="button"
            className="notice-close"
            aria-label={t("common.close")}
            onClick={() => dismissShellNotice(id)}
          >
            <Icon name="close" size={12} />
          </button>
        </div>
      ))}
    </div>
  );
}
