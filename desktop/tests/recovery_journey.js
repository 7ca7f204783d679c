// The writer's unsaved text against everything that can go wrong on a real
// desktop: the shell killed, the server killed, the page's web process
// crashed, the window closed. The recovery test (recovery_test.cpp) puts
// `const journeyConfig = {...}` and journey_helpers.js in front of this file;
// the page test hook runs it after every load (`journeyLoad`).
//
// Phases (journeyConfig.phase):
//   "type"   make a work with one paragraph, type into it without saving,
//            wait until the text is kept on this computer, report it, then
//            "wait <journeyConfig.then>" while the test does it:
//              kill          the test kills the shell (no answer comes)
//              kill-server   the test kills the server; the page hears of the
//                            restart, saves, and reports the version
//              crash         the test kills the web process; the reload
//                            (load 2) finds the text again
//              close         the test closes the window: cancel keeps it,
//                            the second close saves and quits ("wait quit":
//                            the test sees the shell end)
//   "find"   after a restart: the paragraph shows the text typed before
//   "saved"  after a restart: reports the paragraph's saved versions
/* global journeyConfig, journeyHelpers, journeyLoad */
(function () {
  "use strict";
  const { say, $, $$, shown, withText, exactly, until, step, shot, value, click, type, run } =
    journeyHelpers;
  const config = journeyConfig;

  const editor = () => $(".shell-root[data-variant=editor]");
  const textArea = () => {
    const field = $(".editor-textarea textarea", editor());
    return field && !field.disabled ? field : undefined;
  };
  const versionTabs = () => $$("[data-version-tab]", editor());
  const notice = (kind) => $(`.shell-notice [data-notice=${kind}]`);

  async function api(action, body) {
    const response = await fetch(`/api/${action}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    const envelope = await response.json();
    if (!envelope.success) throw new Error(`${action}: ${envelope.error}`);
    return envelope.data;
  }

  // Shows the paragraph in the editor, through the sidebar as a writer would.
  async function openParagraph(work) {
    window.location.hash = `#/pages/edit/index?docId=${encodeURIComponent(work.docId)}`;
    const chapterRow = await until(
      "the chapter",
      () => shown(editor()) && withText(".chapter-row", config.chapter),
    );
    // A reload comes back to the paragraph it showed (its last view).
    await until("the view shown", () => textArea() || $(".editor-readonly", editor()));
    if (withText(".paragraph-row.active-node", config.paragraph) && textArea())
      return textArea();
    if (!withText(".paragraph-row", config.paragraph))
      click($(".chapter-title", chapterRow));
    const row = await until("the paragraph", () =>
      withText(".paragraph-row", config.paragraph),
    );
    click($(".paragraph-label", row));
    return until("the paragraph's text", () => textArea());
  }

  async function typeUnsaved() {
    await until("the home page", () =>
      shown($(".shell-root[data-variant=home] .create-card")),
    );
    await step("a work with one paragraph");
    const doc = await api("documents.create", {
      title: config.title,
      templateId: "novel",
    });
    const chapter = await api("chapters.create", {
      docId: doc.id,
      title: config.chapter,
    });
    const paragraph = await api("paragraphs.create", {
      docId: doc.id,
      chapterId: chapter.id,
      name: config.paragraph,
    });
    const work = {
      docId: doc.id,
      chapterId: chapter.id,
      paragraphId: paragraph.id,
      origin: location.origin,
    };

    await step("text typed and not saved");
    await type(await openParagraph(work), config.text);
    await until("the text kept on this computer", () =>
      (localStorage.getItem("lectorin:unsaved-drafts") ?? "").includes(
        config.text,
      ),
    );
    await value("typed", work);
    await shot(`${config.then}-1-typed`);
    return work;
  }

  async function afterServerKilled(work) {
    await until("the notice of the restarted server", () =>
      notice("serverRestarted"),
    );
    if (textArea()?.value !== config.text)
      throw new Error("the unsaved text left the editor");
    await shot("kill-server-2-notice");
    click(
      await until("the save button", () =>
        exactly(".editor-foot button:not([aria-disabled])", config.save),
      ),
    );
    await until("the saved version", () => versionTabs().length === 1);
    const { docId, chapterId, paragraphId } = work;
    const versions = await api("paragraphDrafts.list", { docId, chapterId, paragraphId });
    await value("saved", versions.map((version) => version.content));
  }

  async function closeTwice() {
    const question = () => withText(".dialog-panel", config.quitQuestion);
    await until("the question before quitting", question);
    await shot("close-2-asked");
    click(exactly("button", config.cancel, question()));
    await until("the question gone", () => !question());
    await value("stayed", { text: textArea()?.value });
    await say("wait close");
    await until("the question again", question);
    await value("askedAgain", true);
    // The window closes once the text is saved: the test sees the shell end.
    click(exactly("button", config.saveAndQuit, question()));
    await say("wait quit");
  }

  async function typePhase() {
    const work = await typeUnsaved();
    const answer = await say(`wait ${config.then}`);
    if (answer !== "ok") throw new Error(answer);
    if (config.then === "kill-server") await afterServerKilled(work);
    if (config.then === "close") await closeTwice();
  }

  // After a restart, or the reload after a crash: the text typed before.
  async function findPhase() {
    // A restart opens on the home page; a reload on the page it was showing.
    await until("the first page", () =>
      shown($(".shell-root[data-variant=home] .create-card")) || shown(editor()),
    );
    if (journeyLoad > 1) {
      await until("the notice of the reload", () => notice("pageReloaded"));
    }
    const docs = await api("documents.list", {});
    const doc = docs.find((entry) => entry.title === config.title);
    if (!doc) throw new Error("the work is gone");
    const field = await openParagraph({ docId: doc.id });
    await until("the text typed before", () => field.value === config.text);
    await value("found", { text: field.value, origin: location.origin });
    await shot(journeyLoad > 1 ? "crash-2-found" : "kill-2-found");
  }

  async function savedPhase() {
    const docs = await api("documents.list", {});
    const doc = docs.find((entry) => entry.title === config.title);
    const chapters = await api("chapters.list", { docId: doc.id });
    const paragraphs = await api("paragraphs.list", {
      docId: doc.id,
      chapterId: chapters[0].id,
    });
    const versions = await api("paragraphDrafts.list", {
      docId: doc.id,
      chapterId: chapters[0].id,
      paragraphId: paragraphs[0].id,
    });
    await value("saved", versions.map((version) => version.content));
  }

  const phases = { type: typePhase, find: findPhase, saved: savedPhase };
  // A crashed page comes back as a second load of the same shell, and finds its text.
  const phase = journeyLoad > 1 && config.phase === "type" ? "find" : config.phase;
  void run(phases[phase]);
})();
