// What every journey script in the journey shell's page uses (the tests put
// this file between `const journeyConfig = {...}` and the script itself).
// Reports go through window.webkit.messageHandlers.lectorinTest:
//   "step <what>"         progress
//   "value <name> <json>" something the test checks on its side
//   "wait <verb> <arg>"   the test acts (a screenshot, keys, …), then answers
//   "fail <why>"          the journey stopped
//   "done"                the journey reached its end
// Typing goes through the fields' own value setters and input events, as
// React needs; clicks are mouse events on the elements.
// eslint-disable-next-line no-unused-vars
const journeyHelpers = (function () {
  "use strict";
  const channel = window.webkit.messageHandlers.lectorinTest;
  const say = (text) => channel.postMessage(text);
  const WAIT_MS = 30000;

  const $ = (selector, root = document) => root.querySelector(selector);
  const $$ = (selector, root = document) => [
    ...root.querySelectorAll(selector),
  ];
  const shown = (element) =>
    Boolean(element) && element.getClientRects().length > 0;
  const withText = (selector, text, root) =>
    $$(selector, root).find(
      (element) => shown(element) && element.textContent.includes(text),
    );
  const exactly = (selector, text, root) =>
    $$(selector, root).find(
      (element) => shown(element) && element.textContent.trim() === text,
    );

  // Polls until `probe` gives something, or fails naming `what`.
  async function until(what, probe, timeout = WAIT_MS) {
    const start = Date.now();
    for (;;) {
      let found;
      try {
        found = probe();
      } catch {
        found = undefined;
      }
      if (found) return found;
      if (Date.now() - start > timeout)
        throw new Error(`timed out waiting for ${what}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  // Two frames: what the DOM holds now has been painted.
  const painted = () =>
    new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve())),
    );

  async function step(what) {
    await say(`step ${what}`);
  }

  async function shot(name) {
    await painted();
    await say(`wait shot ${name}`);
  }

  async function press(keys) {
    await say(`wait press ${keys}`);
  }

  // The shell's window shows the page's title.
  async function windowTitled() {
    const seen = await say(`wait title ${document.title}`);
    if (seen !== "ok")
      throw new Error(`"${document.title}" is not the window's title: ${seen}`);
  }

  async function value(name, data) {
    await say(`value ${name} ${JSON.stringify(data)}`);
  }

  function click(element) {
    for (const type of ["mousedown", "mouseup", "click"]) {
      element.dispatchEvent(
        new MouseEvent(type, {
          bubbles: true,
          cancelable: true,
          view: window,
          button: 0,
        }),
      );
    }
  }

  // After the page has finished with the last step: React runs its effects
  // after a paint, and a text typed before them may be undone by them.
  async function type(field, text) {
    await painted();
    if (!field.isConnected)
      throw new Error("the field went away before typing");
    field.focus();
    const prototype =
      field instanceof HTMLTextAreaElement
        ? HTMLTextAreaElement.prototype
        : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(prototype, "value").set.call(field, text);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  }

  async function pressEnter(field) {
    await painted();
    field.dispatchEvent(
      new KeyboardEvent("keydown", {
        key: "Enter",
        code: "Enter",
        keyCode: 13,
        bubbles: true,
        cancelable: true,
      }),
    );
  }

  // How many calls of `action` that began after `since` have been answered.
  const answered = (action, since) =>
    performance
      .getEntriesByType("resource")
      .filter(
        (entry) =>
          entry.name.endsWith(`/api/${action}`) &&
          entry.startTime >= since &&
          entry.responseEnd > 0,
      ).length;

  // Runs the journey and says how it ended, with the page's calls so far
  // for whoever reads a failure.
  async function run(journey) {
    try {
      await journey();
      await say("done");
    } catch (error) {
      const calls = performance
        .getEntriesByType("resource")
        .filter((entry) => entry.name.includes("/api/"))
        .map(
          (entry) =>
            `${entry.name.split("/api/")[1]}@${Math.round(entry.startTime)}`,
        );
      await value("calls", calls);
      await say(
        `fail ${error instanceof Error ? error.message : String(error)}`,
      );
    }
  }

  return {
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
  };
})();
