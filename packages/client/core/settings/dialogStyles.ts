// The settings dialog's rules and the home page's gear, carried by the desktop plugin's `styles`.
export const settingsDialogStyles = `
.desktop-home-head {
  position: relative;
  height: 0;
  z-index: 10;
}
.desktop-home-head .shell-gear {
  position: absolute;
  top: 2px;
  right: 8px;
  padding: 2px;
}
.dialog-panel.settings-dialog {
  width: min(760px, 94vw);
  max-width: 760px;
}
.settings-dialog-body .settings-page {
  max-width: none;
  padding: 0 0 4px;
}
.settings-dialog-body .settings-section {
  margin-bottom: 12px;
}
.settings-dialog-body .settings-section:last-child,
.settings-dialog-body .settings-page > .settings-section:last-child {
  margin-bottom: 0;
}
.settings-dialog-body > .settings-section + .settings-page {
  margin-top: 0;
}
.dlg-prefs-row {
  display: flex;
  flex-wrap: wrap;
  gap: 8px;
}
.dlg-pref-chip {
  position: relative;
  padding: 6px 14px;
  border: 1px solid var(--border);
  border-radius: 999px;
  font-size: 13px;
  color: var(--muted-fg);
  cursor: pointer;
  user-select: none;
}
.dlg-pref-chip:active {
  opacity: 0.8;
}
/* The radio itself lies over its chip, unseen: a click on the chip is a click on it. */
.dlg-pref-chip input {
  position: absolute;
  inset: 0;
  width: 100%;
  height: 100%;
  margin: 0;
  opacity: 0;
  cursor: pointer;
}
.dlg-pref-chip:has(:focus-visible) {
  outline: 2px solid var(--ring);
  outline-offset: 2px;
}
.dlg-pref-chip.on {
  border-color: var(--accent-warm);
  color: var(--fg);
  background: var(--muted);
}
`;
