// The settings dialog's rules, carried by the desktop plugin's `styles`.
export const settingsDialogStyles = `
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
.dlg-pref-chip.on {
  border-color: var(--accent-warm);
  color: var(--fg);
  background: var(--muted);
}
`;
