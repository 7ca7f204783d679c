import { useEffect, useState } from "react";
import { useT } from "../../core/i18n/useT";
import { Dialog } from "../../core/ui/Dialog";
import { formatCount, loadAiContext, type AiContext, type ContextBlock } from "./aiContext";

interface AiContextDialogProps {
  docId: string;
  // The conversation whose context is shown; the dialog is closed without one.
  convId: string | null;
  onClose: () => void;
}

type Loaded = { context: AiContext } | { error: string } | null;

function CutMark({ cut }: { cut: ContextBlock["cut"] }) {
  const t = useT();
  if (!cut) return <span className="ai-context-whole">{t("aiContext.whole")}</span>;
  const count = formatCount(cut.omitted);
  return (
    <span className="ai-context-cut">
      {cut.at === "start" ? t("aiContext.cutStart", { count }) : t("aiContext.cutEnd", { count })}
    </span>
  );
}

// "What the AI reads": the blocks of the work every request of the
// conversation carries, each with its size and whether the budget cut it.
// Each block's text is folded until the writer opens it. Every opening
// reads the context afresh.
export function AiContextDialog({ docId, convId, onClose }: AiContextDialogProps) {
  if (!convId) return null;
  return <ContextReader key={convId} docId={docId} convId={convId} onClose={onClose} />;
}

function ContextReader({ docId, convId, onClose }: { docId: string; convId: string; onClose: () => void }) {
  const t = useT();
  const [loaded, setLoaded] = useState<Loaded>(null);

  useEffect(() => {
    let current = true;
    loadAiContext(docId, convId).then(
      (context) => current && setLoaded({ context }),
      (error: unknown) =>
        current && setLoaded({ error: error instanceof Error ? error.message : String(error) }),
    );
    return () => {
      current = false;
    };
  }, [docId, convId]);

  return (
    <Dialog open title={t("aiContext.title")} onClose={onClose} className="ai-context-dialog">
      <div className="ai-context-body" aria-busy={loaded === null}>
        {loaded === null && <p className="text-sm text-muted">{t("aiContext.loading")}</p>}
        {loaded && "error" in loaded && (
          <p className="text-sm text-destructive" role="alert">
            {loaded.error}
          </p>
        )}
        {loaded && "context" in loaded && <ContextView context={loaded.context} />}
      </div>
    </Dialog>
  );
}

function ContextView({ context }: { context: AiContext }) {
  const t = useT();
  return (
    <>
      <p className="ai-context-summary text-sm">
        {t("aiContext.summary", {
          total: formatCount(context.totalChars),
          budget: formatCount(context.budget),
          tokens: formatCount(context.estimatedTokens),
        })}
      </p>
      {context.blocks.length === 0 ? (
        <p className="text-sm text-muted">{t("aiContext.empty")}</p>
      ) : (
        <ul className="ai-context-blocks">
          {context.blocks.map((block, index) => (
            <li key={index}>
              <details className="ai-context-block">
                <summary>
                  <span className="ai-context-label">{block.label}</span>
                  <span className="text-xs text-muted">
                    {t("aiContext.chars", { count: formatCount(block.chars) })}
                  </span>
                  <span className="text-xs">
                    <CutMark cut={block.cut} />
                  </span>
                </summary>
                <pre className="ai-context-text">{block.text}</pre>
              </details>
            </li>
          ))}
        </ul>
      )}
      <p className="ai-context-note text-xs text-muted">{t("aiContext.note")}</p>
    </>
  );
}
