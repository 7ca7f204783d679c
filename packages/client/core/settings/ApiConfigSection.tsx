import { useEffect, useRef, useState } from "react";
import { localize } from "../i18n/t";
import { useLanguage, useT } from "../i18n/useT";
import { Button } from "../ui/Button";
import { Input } from "../ui/Input";
import { Select } from "../ui/Select";
import { showErrorToast } from "../ui/toast";
import {
  CUSTOM_PROVIDER,
  DEEPSEEK_BASE_URL,
  MANUAL_MODEL,
  PROVIDERS,
  findProviderForModel,
  getProvider,
  pickProvider,
} from "./providers";
import { apiChanges, hasUnsavedChanges, mergeLoaded, type ApiField } from "./apiForm";
import { DEFAULT_SETTINGS, getSettings, updateSettings, type Settings } from "./settingsApi";
import { settingsDialogStore } from "./settingsDialogStore";
import { ServiceProbe } from "./ServiceProbe";
import { Field, Hint } from "./SettingsField";

const SAVED_MARK_MS = 2000;

// The AI service: provider, model, key and base address, sent only by Save.
export function ApiConfigSection() {
  const t = useT();
  const language = useLanguage();
  const [form, setForm] = useState<Settings>(DEFAULT_SETTINGS);
  // The record as last loaded or saved; until then Save stays disabled, so a
  // click cannot overwrite the stored service with the defaults.
  const [stored, setStored] = useState<Settings>();
  // The fields the writer typed or picked since the last load or save.
  const [typed, setTyped] = useState<ReadonlySet<ApiField>>(new Set());
  // The same, for the load's reply, which may arrive after any keystroke.
  const typedNow = useRef<ReadonlySet<ApiField>>(typed);
  const [pickedProvider, setPickedProvider] = useState<string>();
  const [keyTyped, setKeyTyped] = useState(false);
  // Once the writer typed an address, switching providers leaves it alone.
  const [baseUrlTyped, setBaseUrlTyped] = useState(false);
  const [manualModel, setManualModel] = useState(false);
  // The service's own list of models, once loaded; else the provider's presets.
  const [loadedModels, setLoadedModels] = useState<string[]>();
  const [loadFailed, setLoadFailed] = useState(false);
  const [saved, setSaved] = useState(false);
  const savedTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => {
    let current = true;
    getSettings().then(
      (settings) => {
        if (!current) return;
        setStored(settings);
        setForm((previous) => mergeLoaded(settings, previous, typedNow.current));
      },
      (error: unknown) => {
        console.error("[loadSettings]", error);
        if (current) setLoadFailed(true);
      },
    );
    return () => {
      current = false;
      clearTimeout(savedTimer.current);
    };
  }, []);

  const unsaved = hasUnsavedChanges(form, stored, typed, keyTyped);
  useEffect(() => {
    settingsDialogStore.getState().setUnsavedAi(unsaved);
  }, [unsaved]);
  useEffect(() => () => settingsDialogStore.getState().setUnsavedAi(false), []);

  const edit = (changes: Partial<Settings>) => {
    setForm((previous) => ({ ...previous, ...changes }));
    typedNow.current = new Set([...typedNow.current, ...(Object.keys(changes) as ApiField[])]);
    setTyped(typedNow.current);
  };

  const providerId = pickedProvider ?? findProviderForModel(form.model)?.id ?? CUSTOM_PROVIDER;
  const provider = getProvider(providerId);
  const presets = providerId === CUSTOM_PROVIDER ? [] : (provider?.models ?? []);
  const listedModels = loadedModels ?? presets;
  const freeModel = manualModel || listedModels.length === 0;

  const providerOptions = [
    ...PROVIDERS.map((entry) => ({ value: entry.id, label: localize(entry.label, language) })),
    { value: CUSTOM_PROVIDER, label: t("apiConfig.providerCustom") },
  ];
  const modelOptions = [
    { value: MANUAL_MODEL, label: t("apiConfig.modelManualOption") },
    ...listedModels.map((model) => ({ value: model, label: model })),
    ...(form.model && !listedModels.includes(form.model) ? [{ value: form.model, label: form.model }] : []),
  ];

  const onPickProvider = (id: string) => {
    setPickedProvider(id);
    setManualModel(false);
    setLoadedModels(undefined);
    const { model, apiBaseUrl } = form;
    const picked = pickProvider({ model, apiBaseUrl }, id, baseUrlTyped);
    edit({ model: picked.model, apiBaseUrl: picked.apiBaseUrl });
  };

  const onModels = (models: string[] | undefined) => {
    setLoadedModels(models);
    if (models) setManualModel(false);
  };

  const onPickModel = (value: string) => {
    if (value === MANUAL_MODEL) setManualModel(true);
    else edit({ model: value });
  };

  const save = async () => {
    try {
      const settings = await updateSettings(apiChanges(form, keyTyped));
      setForm(settings);
      setStored(settings);
      typedNow.current = new Set();
      setTyped(typedNow.current);
      setKeyTyped(false);
      setSaved(true);
      clearTimeout(savedTimer.current);
      savedTimer.current = setTimeout(() => setSaved(false), SAVED_MARK_MS);
    } catch (error) {
      console.error("[saveSettings]", error);
      showErrorToast(t("error.saveFailed"));
    }
  };

  return (
    <div className="settings-section" data-section="api">
      <div className="settings-section-title">{t("apiConfig.title")}</div>

      <Field label={t("apiConfig.provider")}>
        {(labelId) => (
          <>
            <Select
              labelledBy={labelId}
              value={providerId}
              options={providerOptions}
              onSelect={onPickProvider}
            />
            <Hint>{t("apiConfig.providerHint")}</Hint>
          </>
        )}
      </Field>

      <Field label={t("apiConfig.model")}>
        {(labelId) =>
          freeModel ? (
            <>
              <Input
                labelledBy={labelId}
                value={form.model}
                placeholder="deepseek-chat"
                onChange={(model) => edit({ model })}
              />
              <Hint>
                {t(providerId === CUSTOM_PROVIDER ? "apiConfig.modelManualHint" : "apiConfig.modelHint")}
              </Hint>
            </>
          ) : (
            <>
              <Select
                labelledBy={labelId}
                value={form.model}
                options={modelOptions}
                placeholder={t("apiConfig.chooseModel")}
                onSelect={onPickModel}
              />
              <Hint>{t(loadedModels ? "apiConfig.modelLoadedHint" : "apiConfig.modelHint")}</Hint>
            </>
          )
        }
      </Field>

      <Field label={t("apiConfig.apiKey")}>
        {(labelId) => (
          <>
            <Input
              labelledBy={labelId}
              type="password"
              value={form.apiKey}
              placeholder="sk-…"
              onChange={(apiKey) => {
                edit({ apiKey });
                setKeyTyped(true);
              }}
            />
            <Hint strong>{t("apiConfig.keyHint")}</Hint>
          </>
        )}
      </Field>

      <Field label={t("apiConfig.apiBaseUrl")}>
        {(labelId) => (
          <>
            <Input
              labelledBy={labelId}
              value={form.apiBaseUrl}
              placeholder={DEEPSEEK_BASE_URL}
              onChange={(apiBaseUrl) => {
                edit({ apiBaseUrl });
                setBaseUrlTyped(true);
                setLoadedModels(undefined);
              }}
            />
            <Hint>{t("apiConfig.baseUrlHint")}</Hint>
          </>
        )}
      </Field>

      <ServiceProbe fields={apiChanges(form, keyTyped)} hasPresets={presets.length > 0} onModels={onModels} />

      {loadFailed ? (
        <div className="settings-error" role="alert">
          {t("error.loadFailed")}
        </div>
      ) : null}
      <div className="settings-actions">
        <Button disabled={!stored || loadFailed} onClick={() => void save()}>
          {t("apiConfig.save")}
        </Button>
        <span className="settings-saved" role="status">
          {saved ? t("apiConfig.saved") : ""}
        </span>
      </div>
    </div>
  );
}
