// A writer's journey through the real page in the desktop shell's web view.
// The journey test (journey_test.cpp) puts `const journeyConfig = {...}` and
// journey_helpers.js in front of this file; the journey shell's page test
// hook runs it once the page has loaded. Its waits:
//   "wait shot <name>"    the test takes a screenshot, then answers
//   "wait press <keys>"   the test presses the keys in the window, then answers
//   "wait file <name>"    the test saves the export in the shell's save dialog and waits
//                         for the file, then answers "ok" or why not
//   "wait title <title>"  the test waits for the window to bear the title, then answers "ok" or why not
/* global journeyConfig, journeyHelpers */
(function () {
  "use strict";
  const {
    say,
    $,
    $$,
    shown,
    withText,
    exactly,
    until,
    painted,
    step,
    shot,
    press,
    value,
    click,
    type,
    pressEnter,
    windowTitled,
    answered,
    run,
  } = journeyHelpers;

  const editor = () => $(".shell-root[data-variant=editor]");
  const home = () => $(".shell-root[data-variant=home]");
  const textArea = () => {
    const field = $(".editor-textarea textarea", editor());
    return field && !field.disabled ? field : undefined;
  };
  const versionTabs = () => $$("[data-version-tab]", editor());

  // Opens the settings dialog with `open`, once both its sections (the AI
  // service and the data folder) have their settings: typed before, a text
  // would be replaced by what arrives.
  async function openSettings(open) {
    const since = performance.now();
    await open();
    const dialog = await until("the settings dialog", () =>
      $(".settings-dialog [data-section=api]"),
    );
    await until("the settings", () => answered("settings.get", since) >= 2);
    await painted();
    return dialog.closest(".settings-dialog");
  }

  async function closeSettings(dialog) {
    click($("[data-dialog-close]", dialog));
    await until("the settings dialog to close", () => !$(".settings-dialog"));
  }

  async function saveApiSettings(api) {
    click(exactly("button", config.text.saveSettings, api));
    // The mark's live region is always there; it says "saved" once the save answered.
    await until("the saved mark", () =>
      $(".settings-saved", api)?.textContent.trim(),
    );
  }

  async function saveText(expectedVersions) {
    click(
      await until("the save button", () =>
        exactly(".editor-foot button:not([aria-disabled])", config.text.save),
      ),
    );
    await until(
      `${expectedVersions} version(s)`,
      () => versionTabs().length === expectedVersions,
    );
  }

  async function writeParagraph(name, text) {
    const row = await until(`paragraph ${name}`, () =>
      withText(".paragraph-row", name),
    );
    click($(".paragraph-label", row));
    await until(
      `paragraph ${name} opened`,
      () => withText(".paragraph-row.active-node", name) && textArea(),
    );
    await type(textArea(), text);
    await saveText(1);
  }

  async function addParagraph(chapter, name) {
    const block = withText(".chapter-block", chapter);
    click(
      await until("new paragraph", () =>
        withText(".create-row", config.text.newParagraph, block),
      ),
    );
    const field = await until("the paragraph name field", () =>
      $(".create-input input", block),
    );
    await type(field, name);
    click(
      await until("the plus button", () =>
        $(".create-input button:not([aria-disabled])", block),
      ),
    );
    await until(`paragraph ${name}`, () => withText(".paragraph-row", name));
  }

  // Text lengths of the streaming answer each time it changed.
  function watchStream() {
    const lengths = [];
    const observer = new MutationObserver(() => {
      const bubble = $(".ai-panel .ai-streaming");
      const length = bubble ? bubble.textContent.length : 0;
      if (length > 0 && length !== lengths[lengths.length - 1])
        lengths.push(length);
    });
    observer.observe($(".ai-panel"), {
      subtree: true,
      childList: true,
      characterData: true,
    });
    return { lengths, stop: () => observer.disconnect() };
  }

  const config = journeyConfig;

  async function firstRun() {
    await until("the home page", () => shown($(".create-card", home())));
    await value("start", {
      language: navigator.language,
      title: document.title,
      origin: location.origin,
    });
    await windowTitled();
    await shot("01-home");

    await step("the AI service, through the menu's settings key");
    let dialog = await openSettings(() => press("Control_L comma"));
    let api = $("[data-section=api]", dialog);
    click($(".sel-trigger", api));
    click(
      await until("the custom provider", () =>
        withText(".sel-opt", config.text.customProvider, api),
      ),
    );
    const fields = () => $$(".settings-field", api);
    const model = await until("the model field", () => $("input", fields()[1]));
    await type(model, config.streamModel);
    await type($("input[type=password]", fields()[2]), config.apiKey);
    await type($("input", fields()[3]), config.aiBase);
    await saveApiSettings(api);
    await shot("02-settings");
    await closeSettings(dialog);

    await step("a document from the novel template");
    click($(".template-picker"));
    click(
      await until("the novel template", () =>
        withText(".template-option", config.text.novel),
      ),
    );
    await until("the template's description", () => $(".template-desc-line"));
    await type($(".create-title input"), config.title);
    click(
      await until("the create button", () =>
        exactly(".create-row button:not([aria-disabled])", config.text.create),
      ),
    );
    await until(
      "the editor",
      () =>
        shown(editor()) && $(".sidebar [data-attachment=outline]", editor()),
    );
    await until("the editor's title", () =>
      document.title.startsWith(config.title),
    );
    await windowTitled();

    await step("the outline");
    click($("[data-attachment=outline]", editor()));
    await until("the outline's text", () =>
      textArea()?.placeholder.includes(config.text.outline),
    );
    await type(textArea(), config.outline);
    await saveText(1);
    await until("the outline's count", () =>
      $("[data-attachment=outline] .row-count", editor()),
    );

    await step("a chapter and two paragraphs");
    click(
      await until("new chapter", () =>
        withText(".sidebar-chapters > .create-row", config.text.newChapter),
      ),
    );
    const chapterField = await until("the chapter name field", () =>
      $(".sidebar-chapters > .create-input input"),
    );
    await type(chapterField, config.chapter);
    await pressEnter(chapterField);
    const chapterRow = await until("the chapter", () =>
      withText(".chapter-row", config.chapter),
    );
    click($(".chapter-title", chapterRow));
    await addParagraph(config.chapter, config.paragraphs[0].name);
    await addParagraph(config.chapter, config.paragraphs[1].name);
    for (const paragraph of config.paragraphs)
      await writeParagraph(paragraph.name, paragraph.text);
    await until("the chapter's count", () =>
      $(".row-count", withText(".chapter-row", config.chapter)),
    );
    await shot("03-paragraphs");

    await step("the review of the second paragraph, streamed");
    const stream = watchStream();
    click(exactly(".editor-foot button", config.text.review));
    await until("the review note", () => $(".ai-panel .bubble-note"));
    await until("the answer streaming in", () =>
      withText(".ai-panel .ai-streaming", "piece"),
    );
    await shot("04-streaming");
    const last = `piece${config.streamPieces - 1}`;
    await until("the whole answer kept", () =>
      withText(".ai-panel .bubble-ai[data-answer-id]", last),
    );
    stream.stop();
    await value("streamLengths", stream.lengths);
    if (stream.lengths.length < 3)
      throw new Error(
        `the answer came in ${stream.lengths.length} piece(s), not streamed`,
      );
    await shot("05-answer");

    await step(
      "the quick model for the follow-up; the saved settings show again",
    );
    dialog = await openSettings(async () =>
      click($(".shell-head .shell-gear", editor())),
    );
    api = $("[data-section=api]", dialog);
    const shownSettings = {
      provider: $(".sel-trigger > span", api).textContent,
      model: $("input", fields()[1]).value,
      key: $("input[type=password]", api).value,
      base: $("input", fields()[3]).value,
    };
    await value("settingsShown", shownSettings);
    await type($("input", fields()[1]), config.quickModel);
    await saveApiSettings(api);
    await closeSettings(dialog);

    await step("a follow-up question");
    const input = await until("the question field", () => {
      const field =
        $(".ai-panel-input textarea", editor()) ??
        $(".ai-panel textarea", editor());
      return field && !field.disabled ? field : undefined;
    });
    await type(input, config.question);
    await pressEnter(input);
    await until("the question shown", () =>
      withText(".ai-panel .bubble-user", config.question),
    );
    await until("the follow-up's answer", () => {
      const turns = $$(".ai-panel .turn-row");
      return (
        turns.length === 2 &&
        withText(".md-content li", config.quickAnswer, turns[1])
      );
    });
    await until("the send button back", () =>
      $(".ai-panel .ai-send[aria-keyshortcuts]"),
    );
    await shot("06-follow-up");

    await step("English and the dark theme");
    dialog = await openSettings(async () =>
      click($(".shell-head .shell-gear", editor())),
    );
    click(exactly(".dlg-pref-chip", "English", dialog));
    await until("the page in English", () =>
      withText(".fulltext-row", "Full Text"),
    );
    click(
      await until("the dark chip", () =>
        exactly(".dlg-pref-chip", "Dark", dialog),
      ),
    );
    await until("the dark theme", () => editor().classList.contains("dark"));
    await shot("07-english-dark-settings");
    await closeSettings(dialog);
    // The work's own name, in the head bar and the window's title.
    await until(
      "the editor's breadcrumb",
      () => $(".shell-breadcrumb", editor())?.textContent === document.title,
    );
    await windowTitled();
    await shot("08-english-dark-editor");

    await step("home through the menu's key, and the export");
    await press("Control_L Shift_L h");
    const card = await until(
      "the work's card",
      () => shown(home()) && withText(".doc-card", config.title),
    );
    click($(".doc-more", card));
    click(
      await until("the export entry", () =>
        exactly(".doc-menu-item", "Export"),
      ),
    );
    click(
      await until("the dialog's Markdown choice", () =>
        $(".export-dialog input[value=markdown]"),
      ),
    );
    click(
      await until("the export dialog's button", () =>
        exactly(".export-dialog .dialog-actions button", "Export"),
      ),
    );
    const exported = await say(`wait file ${config.title}.md`);
    if (exported !== "ok") throw new Error(`the export: ${exported}`);
    // The page says where the file went.
    await until("the export's notice", () =>
      withText("[data-notice=downloadSaved]", `${config.title}.md`),
    );
    await shot("09-home-exported");
  }

  async function secondRun() {
    await until("the home page", () => shown($(".create-card", home())));
    await value("restart", {
      origin: location.origin,
      language: navigator.language,
      english: $(".create-card h2").textContent.trim() === "Create Work",
      dark: home().classList.contains("dark"),
    });
    const card = await until("the work's card", () =>
      withText(".doc-card", config.title),
    );
    await shot("10-restart-home");

    await step("the work as it was left");
    click(card);
    const chapterRow = await until(
      "the chapter",
      () => shown(editor()) && withText(".chapter-row", config.chapter),
    );
    if (!withText(".paragraph-row", config.paragraphs[1].name))
      click($(".chapter-title", chapterRow));
    for (const paragraph of config.paragraphs) {
      const row = await until(`paragraph ${paragraph.name}`, () =>
        withText(".paragraph-row", paragraph.name),
      );
      click($(".paragraph-label", row));
      await until(
        `the text of ${paragraph.name}`,
        () => textArea()?.value === paragraph.text,
      );
      await until(
        `one version of ${paragraph.name}`,
        () => versionTabs().length === 1,
      );
    }
    await step("the conversation of the second paragraph");
    await until("both turns", () => $$(".ai-panel .turn-row").length === 2);
    const last = `piece${config.streamPieces - 1}`;
    await until("the streamed answer", () =>
      withText(".ai-panel .bubble-ai[data-answer-id]", last),
    );
    await until("the follow-up", () =>
      withText(".ai-panel .bubble-user", config.question),
    );
    await until("the follow-up's answer", () =>
      withText(".ai-panel .md-content li", config.quickAnswer),
    );
    await shot("11-restart-paragraph");

    await step("the outline");
    click($("[data-attachment=outline]", editor()));
    await until(
      "the outline's text",
      () => textArea()?.value === config.outline,
    );
    await shot("12-restart-outline");
  }

  void run(() => (config.phase === "first" ? firstRun() : secondRun()));
})();
