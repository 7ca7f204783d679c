// Calls of the local server's interface from a test, outside any page.
import assert from "node:assert/strict";

export async function callApi(server, action, fields = {}) {
  const response = await fetch(`${server.url}/api/${action}`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(fields),
  });
  const reply = await response.json();
  assert.equal(reply.success, true, `${action}: ${reply.error}`);
  return reply.data;
}
