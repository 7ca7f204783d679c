import { copyrightLines, sourceAddress } from "./third-party-notices";

describe("copyright lines of a licence text", () => {
  it.each([
    [
      "MIT",
      "MIT License\n\nCopyright (c) 2015 Ada Lovelace <ada@example.org>\n\nPermission is hereby granted",
      ["Copyright (c) 2015 Ada Lovelace <ada@example.org>"],
    ],
    [
      "ISC, whose sentence about notices starts a line",
      "Copyright (c) 2021, Ada\n\nPermission to use ... provided that the above\ncopyright notice and this permission notice appear in all copies.",
      ["Copyright (c) 2021, Ada"],
    ],
    [
      "BSD, with holders named twice and a wrapped clause",
      "Copyright 2010 Ada\nCopyright 2010 Ada\n(c) 2012 Grace\n© Alan\ncopyright holders and contributors",
      ["Copyright 2010 Ada", "(c) 2012 Grace", "© Alan"],
    ],
    ["no line at all", "Permission is hereby granted", []],
  ])("%s", (_, text, expected) => {
    expect(copyrightLines(text)).toEqual(expected);
  });
});

describe("source address of a package", () => {
  it.each([
    ["wooorm/bail", null, "https://github.com/wooorm/bail"],
    ["github:pmndrs/zustand", null, "https://github.com/pmndrs/zustand"],
    ["git+https://github.com/facebook/react.git", null, "https://github.com/facebook/react"],
    [
      "ssh://git@github.com/rexxars/eventsource-parser.git",
      null,
      "https://github.com/rexxars/eventsource-parser",
    ],
    ["git@github.com:justmoon/node-extend.git", null, "https://github.com/justmoon/node-extend"],
    ["git://example.org/lib.git", null, "https://example.org/lib"],
    [{ type: "git", url: "https://gitlab.com/a/b" }, null, "https://gitlab.com/a/b"],
    [null, "https://example.org/home", "https://example.org/home"],
    [null, null, ""],
  ])("%j", (repository, homepage, expected) => {
    expect(sourceAddress(repository, homepage)).toBe(expected);
  });
});
