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

// A document of one chapter, "第一章", with one paragraph, "开篇", holding the
// given versions, oldest first. Gives the paragraph's ids.
export async function createParagraph(server, title, versions = []) {
  const doc = await callApi(server, "documents.create", { title, description: "", templateId: "novel" });
  const chapter = await callApi(server, "chapters.create", { docId: doc.id, title: "第一章" });
  const paragraph = await callApi(server, "paragraphs.create", {
    docId: doc.id,
    chapterId: chapter.id,
    name: "开篇",
  });
  const ids = { docId: doc.id, chapterId: chapter.id, paragraphId: paragraph.id };
  for (const content of versions) await callApi(server, "paragraphDrafts.create", { ...ids, content });
  return ids;
}
