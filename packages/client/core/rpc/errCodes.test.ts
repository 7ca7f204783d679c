import { readFileSync } from "node:fs";
import path from "node:path";
import { ErrCode } from "./errCodes";

// The server's list, read from its source: a code added on one side only fails here.
function serverCodes(): string[] {
  const header = path.resolve(__dirname, "../../../../server/src/errors/api_error.h");
  const source = readFileSync(header, "utf8");
  const block = source.slice(source.indexOf("namespace err {"), source.indexOf("}  // namespace err"));
  return [...block.matchAll(/inline const std::string k\w+ = "([A-Z_]+)";/g)].map((match) => match[1]);
}

describe("errCodes", () => {
  it("names exactly the codes the server can answer with", () => {
    const server = serverCodes();
    expect(server.length).toBeGreaterThan(0);
    expect([...Object.values(ErrCode)].sort()).toEqual([...server].sort());
  });
});
