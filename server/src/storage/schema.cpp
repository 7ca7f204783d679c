#include "storage/schema.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace lectorin {
namespace {

// Never edit a step once released: add a new one at the end.
constexpr std::array<std::string_view, 4> kMigrations = {
    R"sql(
CREATE TABLE documents (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  template_id TEXT NOT NULL,
  time_created TEXT NOT NULL,
  time_updated TEXT NOT NULL
);
CREATE INDEX documents_by_update ON documents(time_updated);

CREATE TABLE chapters (
  id TEXT PRIMARY KEY,
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  position INTEGER NOT NULL,
  time_created TEXT NOT NULL
);
CREATE INDEX chapters_by_document ON chapters(document_id, position);

CREATE TABLE paragraphs (
  id TEXT PRIMARY KEY,
  chapter_id TEXT NOT NULL REFERENCES chapters(id) ON DELETE CASCADE,
  name TEXT NOT NULL DEFAULT '',
  position INTEGER NOT NULL,
  current_draft_id TEXT NOT NULL DEFAULT '',
  time_created TEXT NOT NULL
);
CREATE INDEX paragraphs_by_chapter ON paragraphs(chapter_id, position);

CREATE TABLE paragraph_drafts (
  id TEXT PRIMARY KEY,
  paragraph_id TEXT NOT NULL REFERENCES paragraphs(id) ON DELETE CASCADE,
  content TEXT NOT NULL,
  time_created TEXT NOT NULL
);
CREATE INDEX paragraph_drafts_by_paragraph ON paragraph_drafts(paragraph_id, time_created);

CREATE TABLE attachments (
  id TEXT PRIMARY KEY,
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  current_draft_id TEXT NOT NULL DEFAULT '',
  time_created TEXT NOT NULL,
  UNIQUE (document_id, type)
);

CREATE TABLE attachment_drafts (
  id TEXT PRIMARY KEY,
  attachment_id TEXT NOT NULL REFERENCES attachments(id) ON DELETE CASCADE,
  content TEXT NOT NULL,
  time_created TEXT NOT NULL
);
CREATE INDEX attachment_drafts_by_attachment ON attachment_drafts(attachment_id, time_created);

CREATE TABLE conversations (
  id TEXT PRIMARY KEY,
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  parent_id TEXT NOT NULL,
  draft_id TEXT NOT NULL DEFAULT '',
  chapter_id TEXT NOT NULL DEFAULT '',
  time_created TEXT NOT NULL
);
CREATE INDEX conversations_by_target ON conversations(document_id, parent_id, type, draft_id);

CREATE TABLE turns (
  id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  question TEXT NOT NULL,
  question_visible INTEGER NOT NULL DEFAULT 1,
  current_answer_index INTEGER NOT NULL DEFAULT 0,
  time_created TEXT NOT NULL
);
CREATE INDEX turns_by_conversation ON turns(conversation_id, position);

CREATE TABLE answers (
  id TEXT PRIMARY KEY,
  turn_id TEXT NOT NULL REFERENCES turns(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  content TEXT NOT NULL,
  thinking TEXT NOT NULL DEFAULT '',
  time_created TEXT NOT NULL
);
CREATE INDEX answers_by_turn ON answers(turn_id, position);
)sql",
    // Writing goals, and how much each save or deletion changed the count of
    // a document's text. Each paragraph version keeps its count. The history
    // the versions already hold is filled in by comparing each version with
    // the one saved before it.
    R"sql(
ALTER TABLE documents ADD COLUMN target INTEGER;
ALTER TABLE documents ADD COLUMN deadline TEXT;

CREATE TABLE word_changes (
  id INTEGER PRIMARY KEY,
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  added INTEGER NOT NULL,
  removed INTEGER NOT NULL,
  time_created TEXT NOT NULL
);
CREATE INDEX word_changes_by_document ON word_changes(document_id, time_created);

ALTER TABLE paragraph_drafts ADD COLUMN words INTEGER;
UPDATE paragraph_drafts SET words = word_count(content);

INSERT INTO word_changes (document_id, added, removed, time_created)
SELECT document_id, max(words - previous, 0), max(previous - words, 0), time_created FROM (
  SELECT c.document_id, d.time_created, d.words,
         LAG(d.words, 1, 0) OVER (PARTITION BY d.paragraph_id ORDER BY d.time_created, d.rowid) AS previous
  FROM paragraph_drafts d JOIN paragraphs p ON p.id = d.paragraph_id JOIN chapters c ON c.id = p.chapter_id)
WHERE words <> previous;
)sql",
    // An answer the writer stopped before the model finished says so.
    R"sql(
ALTER TABLE answers ADD COLUMN stopped INTEGER NOT NULL DEFAULT 0;
)sql",
    // A turn that asks whether a revision answered the review: its answers
    // are shown as revision checks, and another answer to it checks again.
    R"sql(
ALTER TABLE turns ADD COLUMN revision_check INTEGER NOT NULL DEFAULT 0;
)sql",
};

}  // namespace

int64_t schema_version() { return static_cast<int64_t>(kMigrations.size()); }

void migrate(Database& db) { migrate_to(db, schema_version()); }

void migrate_to(Database& db, int64_t last) {
  for (int64_t version = db.user_version(); version < std::min(last, schema_version()); ++version) {
    Transaction tx(db);
    db.exec(kMigrations[static_cast<size_t>(version)]);
    db.set_user_version(version + 1);
    tx.commit();
  }
}

}  // namespace lectorin
